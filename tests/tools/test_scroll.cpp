// SPDX-License-Identifier: GPL-3.0-or-later
// Scroll text scrambling, the plain source form, the shipped scroll texts and the help text.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "scroll.h"
#include "shared/help_text.h"

namespace {

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  EXPECT_TRUE(in) << path;
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

std::string bytes(std::initializer_list<int> codes) {
  std::string s;
  for (int c : codes) s += char(uint8_t(c));
  return s;
}

std::string withoutComments(const std::string& source) {
  std::istringstream in(source);
  std::string line, out;
  while (std::getline(in, line))
    if (line.empty() || line[0] != '#') out += line + "\n";
  return out;
}

std::string expectRefused(const std::string& source) {
  try {
    tools::encodeScrollText(source);
  } catch (const std::runtime_error& e) {
    return e.what();
  }
  ADD_FAILURE() << "accepted: " << source;
  return "";
}

}  // namespace

TEST(Scramble, StoredFormOfAKnownItem) {
  // colour 4, "AB": s = code - K1 + floor(K2 sin i) = code + 77 + 19, 20, 3 for i = 1, 2, 3.
  EXPECT_EQ(tools::scrambleItem(bytes({4, 'A', 'B'})), bytes({100, 162, 146}));
  EXPECT_EQ(shared::unscrambleScrollItem(bytes({100, 162, 146})), bytes({4, 'A', 'B'}));
}

TEST(Scramble, EveryPrintableCharacterAtEveryPositionRoundTrips) {
  for (int colour : {0, 1, 4, 15, 16, 66, 100}) {
    std::string item(1, char(colour));
    for (int i = 0; i < 254; ++i) item += char(32 + (i * 37) % 95);
    const std::string stored = tools::scrambleItem(item);
    EXPECT_EQ(shared::unscrambleScrollItem(stored), item) << colour;
    // Nothing in the stored form that the item reader would split or trim.
    EXPECT_EQ(stored.find_first_of(bytes({',', '"', 13, 10, 26})), std::string::npos);
    EXPECT_NE(stored[0], ' ');
    EXPECT_EQ(shared::readScrollItems(stored + "\r\n"), std::vector<std::string>{stored});
  }
}

TEST(Scramble, RefusesBytesTheReaderWouldNotKeep) {
  // With K1 = K2 = 0 the stored form is the item itself.
  const struct {
    std::string item;
    const char* why;
  } cases[] = {
      {"a,b", "byte 44"},
      {"a\"b", "byte 34"},
      {"a\rb", "byte 13"},
      {"a\nb", "byte 10"},
      {bytes({'a', 26}), "byte 26"},
      {" ab", "byte 32"},
      {std::string(256, 'a'), "255"},
  };
  for (const auto& c : cases) {
    try {
      tools::scrambleItem(c.item, 0, 0);
      ADD_FAILURE() << "accepted " << c.item;
    } catch (const std::runtime_error& e) {
      EXPECT_NE(std::string(e.what()).find(c.why), std::string::npos) << e.what();
    }
  }
  EXPECT_EQ(tools::scrambleItem("a b", 0, 0), "a b");  // a blank inside is kept
}

TEST(ScrollSource, EncodeDecodeRoundTripWithTheClosingItem) {
  const std::string source = "# comment\n4 TITLE\n\n16   centred\n1\n";
  const std::string file = tools::encodeScrollText(source);
  const std::vector<std::string> items = shared::readScrollItems(file);
  ASSERT_EQ(items.size(), 5u);  // four lines and the closing item
  EXPECT_EQ(shared::unscrambleScrollItem(items[0]), "\x04TITLE");
  EXPECT_EQ(shared::unscrambleScrollItem(items[1]), std::string(1, '\0'));
  EXPECT_EQ(shared::unscrambleScrollItem(items[2]), "\x10  centred");
  EXPECT_EQ(shared::unscrambleScrollItem(items[4]), std::string(1, '\0'));
  EXPECT_EQ(file.substr(file.size() - 2), "\r\n");
  EXPECT_EQ(tools::decodeScrollText(file), withoutComments(source));
}

TEST(ScrollSource, RefusesABadLineWithItsNumber) {
  const struct {
    std::string source;
    const char* line;
  } cases[] = {
      {"4 ok\n16 " + std::string(255, 'x') + "\n", "line 2"},  // 256 characters with colour
      {"4 ok\n# c\n16 caf" + bytes({250}) + "\n", "line 3"},   // scrambles above 255
      {"hello\n", "line 1"},                                   // no colour
      {"4 ok\n300 x\n", "line 2"},                             // colour above 255
      {"4 ok\n4\tx\n", "line 2"},                              // no blank after the colour
  };
  for (const auto& c : cases) {
    const std::string what = expectRefused(c.source);
    EXPECT_NE(what.find(c.line), std::string::npos) << what;
  }
  EXPECT_NO_THROW(tools::encodeScrollText("16 " + std::string(254, 'x') + "\n"));
}

TEST(ScrollItems, ReadAsThePlayerReadsThem) {
  const std::vector<std::string> items =
      shared::readScrollItems("  ab,cd\r\n\"e,f\" , g\r\n" + std::string(300, 'z') + "\r\n");
  const std::vector<std::string> expected = {
      "ab", "cd", "e,f", "g", std::string(255, 'z'), std::string(45, 'z')};
  EXPECT_EQ(items, expected);
}

TEST(ShippedScrollTexts, DecodeToTheirSourcesAndFitTheParchment) {
  for (const char* name : {"story", "titel"}) {
    SCOPED_TRACE(name);
    const std::string source =
        readFile(std::string(KRET_SOURCE_DIR) + "/data/texts/" + name + ".txt");
    const std::string file = readFile(std::string(KRET_DATA_DIR) + "/" + name + ".kmv");
    EXPECT_EQ(tools::decodeScrollText(file), withoutComments(source));
    const std::vector<tools::ScrollLine> lines = tools::parseScrollSource(source);
    // Every line of the source reaches the parchment: the file holds one more item.
    EXPECT_EQ(shared::readScrollItems(file).size(), lines.size() + 1);
    int shown = 0;
    for (const tools::ScrollLine& line : lines) {
      EXPECT_LE(line.text.size(), tools::scrollVisibleChars) << line.text;
      if (line.text.empty()) continue;
      ++shown;
      // Dark colours of the default palette, readable on the parchment (60, 45, 30).
      const int readable[] = {0, 1, 2, 4, 5, 16};
      EXPECT_TRUE(std::count(std::begin(readable), std::end(readable), line.colour))
          << line.colour << " " << line.text;
    }
    EXPECT_GT(shown, 10);
  }
}

TEST(ShippedHelpText, PagesFitTheTextScreen) {
  const std::string text = readFile(std::string(KRET_DATA_DIR) + "/help.txt");
  ASSERT_FALSE(text.empty());
  ASSERT_EQ(text.substr(text.size() - 2), "\r\n");
  for (size_t at = 0; at < text.size();) {
    const size_t end = text.find("\r\n", at);
    ASSERT_NE(end, std::string::npos) << "every line ends in CR LF";
    const std::string line = text.substr(at, end - at);
    EXPECT_EQ(line.find_first_of(bytes({10, 13, 26})), std::string::npos) << line;
    for (size_t i = 1; i < line.size(); ++i) EXPECT_GE(uint8_t(line[i]), 32) << line;
    at = end + 2;
  }
  // Pages as the viewer shows them.
  using Kind = shared::HelpLineKind;
  int pageLines = 0, pages = 1, headings = 0, highlights = 0;
  bool afterBreak = false;
  const std::vector<shared::HelpLine> lines = shared::readHelpText(text);
  for (size_t n = 0; n < lines.size(); ++n) {
    const shared::HelpLine& line = lines[n];
    SCOPED_TRACE("line " + std::to_string(n + 1));
    if (line.kind == Kind::pageBreak) {
      EXPECT_FALSE(afterBreak) << "an empty page";
      EXPECT_LE(pageLines, 24);  // the prompt takes row 25
      pageLines = 0;
      ++pages;
      afterBreak = true;
      continue;
    }
    afterBreak = false;
    if (line.kind == Kind::ordinary) {
      EXPECT_TRUE(line.text.empty() || uint8_t(line.text[0]) >= 32) << "an unknown code";
    }
    headings += !line.text.empty() && line.kind == Kind::heading;
    highlights += !line.text.empty() && line.kind == Kind::highlighted;
    EXPECT_LE(line.text.size(), 79u) << "must not wrap";
    ++pageLines;
  }
  EXPECT_LE(pageLines, 24);
  EXPECT_GE(pages, 4);
  EXPECT_GE(headings, pages);
  EXPECT_GT(highlights, 0);

  std::string lower = text;
  for (char& c : lower) c = char(std::tolower(uint8_t(c)));
  for (const char* needed : {"cursor", "esc", "restart", "sound", "competition", "playerfile",
                             "highscore", "graphics set", "gridpad"})
    EXPECT_NE(lower.find(needed), std::string::npos) << needed;
  for (const char* secret :
       {"cheat", "blimp", "give up!", "stopwatch", "fifty", "credits now", "worst record"})
    EXPECT_EQ(lower.find(secret), std::string::npos) << secret;
}
