// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <set>
#include <string>
#include <vector>

#include "platform/pc/font.h"

namespace {

using plat::font::glyph16;
using plat::font::glyph8;
using plat::font::toUnicode;
using plat::font::toUtf8;

// Rows of one glyph in either size, so that checks can run over both.
std::vector<uint8_t> rows(uint8_t ch, int height) {
  // A height of 16 selects the larger glyph and any other value falls through to the 8-row one, so
  // callers must pass only 16 or 8. Copying into a vector gives both sizes one type.
  if (height == 16) return {glyph16(ch).begin(), glyph16(ch).end()};
  return {glyph8(ch).begin(), glyph8(ch).end()};
}

bool blank(const std::vector<uint8_t>& g) {
  return std::all_of(g.begin(), g.end(), [](uint8_t r) { return r == 0; });
}

// The parameter is the glyph height in rows, so each TEST_P below runs once for 16 and once for 8.
class FontSize : public testing::TestWithParam<int> {};
INSTANTIATE_TEST_SUITE_P(Heights, FontSize, testing::Values(16, 8));

TEST_P(FontSize, OnlyNulSpaceAndFFAreBlank) {
  for (int c = 0; c < 256; ++c) {
    // The comparison works both ways: a stray pixel in one of these three bytes fails, and so does
    // an empty glyph at any other byte.
    const bool expectBlank = c == 0x00 || c == 0x20 || c == 0xFF;
    EXPECT_EQ(blank(rows(static_cast<uint8_t>(c), GetParam())), expectBlank) << "byte " << c;
  }
}

TEST_P(FontSize, PrintableAsciiGlyphsAreAllDifferent) {
  std::set<std::vector<uint8_t>> seen;
  for (int c = 0x21; c <= 0x7E; ++c) {
    // The set compares whole glyphs row by row, and the insertion reports false when an identical
    // shape is already there.
    EXPECT_TRUE(seen.insert(rows(static_cast<uint8_t>(c), GetParam())).second)
        << "'" << static_cast<char>(c) << "' looks like an earlier character";
  }
}

TEST_P(FontSize, BlockCharactersFillTheirPartOfTheCell) {
  const int h = GetParam();
  for (int y = 0; y < h; ++y) {
    // At height 16 rows 0 to 7 are the upper half, at height 8 rows 0 to 3.
    const bool upper = y < h / 2;
    EXPECT_EQ(rows(0xDB, h)[y], 0xFF) << "full block, row " << y;
    EXPECT_EQ(rows(0xDC, h)[y], upper ? 0x00 : 0xFF) << "lower half, row " << y;
    EXPECT_EQ(rows(0xDF, h)[y], upper ? 0xFF : 0x00) << "upper half, row " << y;
    // Bit 7 is the leftmost pixel, so 0xF0 lights the left four columns and 0x0F the right four.
    EXPECT_EQ(rows(0xDD, h)[y], 0xF0) << "left half, row " << y;
    EXPECT_EQ(rows(0xDE, h)[y], 0x0F) << "right half, row " << y;
  }
  // The shades get darker from 0xB0 to 0xB2.
  auto ink = [h](uint8_t ch) {
    // Counts lit pixels over the whole cell. A full block gives 8 x h, 128 or 64, which even the
    // darkest shade must stay below.
    int n = 0;
    for (uint8_t r : rows(ch, h)) n += std::popcount(static_cast<unsigned>(r));
    return n;
  };
  EXPECT_LT(ink(0xB0), ink(0xB1));
  EXPECT_LT(ink(0xB1), ink(0xB2));
  EXPECT_LT(ink(0xB2), ink(0xDB));
}

// Line characters: the style (0 none, 1 single, 2 double) of the arms up, down, left, right.
struct LineChar {
  uint8_t ch;
  // Four digits, each used as an index into the three reference edges, so only 0, 1 and 2 are
  // valid. For example, "1120" has single arms up and down, a double arm to the left and nothing
  // to the right.
  const char* arms;
};
constexpr LineChar kLineChars[] = {
    {0xB3, "1100"}, {0xB4, "1110"}, {0xB5, "1120"}, {0xB6, "2210"}, {0xB7, "0210"}, {0xB8, "0120"},
    {0xB9, "2220"}, {0xBA, "2200"}, {0xBB, "0220"}, {0xBC, "2020"}, {0xBD, "2010"}, {0xBE, "1020"},
    {0xBF, "0110"}, {0xC0, "1001"}, {0xC1, "1011"}, {0xC2, "0111"}, {0xC3, "1101"}, {0xC4, "0011"},
    {0xC5, "1111"}, {0xC6, "1102"}, {0xC7, "2201"}, {0xC8, "2002"}, {0xC9, "0202"}, {0xCA, "2022"},
    {0xCB, "0222"}, {0xCC, "2202"}, {0xCD, "0022"}, {0xCE, "2222"}, {0xCF, "1022"}, {0xD0, "2011"},
    {0xD1, "0122"}, {0xD2, "0211"}, {0xD3, "2001"}, {0xD4, "1002"}, {0xD5, "0102"}, {0xD6, "0201"},
    {0xD7, "2211"}, {0xD8, "1122"}, {0xD9, "1010"}, {0xDA, "0101"},
};

// What a glyph shows at one edge of its cell: the top or bottom pixel row, or the left or right
// pixel column read top to bottom.
std::vector<bool> edge(uint8_t ch, int h, int side) {
  // Sides are numbered 0 top, 1 bottom, 2 left, 3 right, the order of the arms. The result has 8
  // entries for top and bottom but h for left and right.
  const std::vector<uint8_t> g = rows(ch, h);
  std::vector<bool> out;
  if (side < 2) {
    const uint8_t r = g[side == 0 ? 0 : h - 1];
    for (int x = 0; x < 8; ++x) out.push_back(r & (0x80 >> x));
  } else {
    for (int y = 0; y < h; ++y) out.push_back(g[y] & (side == 2 ? 0x80 : 0x01));
  }
  return out;
}

TEST_P(FontSize, LineCharactersJoinTheirNeighbours) {
  const int h = GetParam();
  // A straight single or double line is the reference for each edge.
  const std::vector<bool> none(8, false), noneV(h, false);
  // Indexed by arm style. The top edge of the straight line also serves as the reference for
  // bottom edges, so a line must leave a cell in the same columns in which it enters the next.
  const std::vector<bool> vertical[3] = {none, edge(0xB3, h, 0), edge(0xBA, h, 0)};
  // Likewise the left edge stands for both sides. The empty entry needs h values here, since
  // vectors of different length never compare equal.
  const std::vector<bool> horizontal[3] = {noneV, edge(0xC4, h, 2), edge(0xCD, h, 2)};
  // Without these counts, blank reference glyphs would let equally blank line characters pass the
  // loop below.
  EXPECT_EQ(std::count(vertical[1].begin(), vertical[1].end(), true), 1);
  EXPECT_EQ(std::count(vertical[2].begin(), vertical[2].end(), true), 2);
  EXPECT_EQ(std::count(horizontal[1].begin(), horizontal[1].end(), true), 1);
  EXPECT_EQ(std::count(horizontal[2].begin(), horizontal[2].end(), true), 2);
  for (const LineChar& c : kLineChars) {
    // For 0xC6, "1102" gives up 1, down 1, left 0, right 2: single line at top and bottom, empty
    // left edge, double line at the right edge.
    const int up = c.arms[0] - '0', down = c.arms[1] - '0';
    const int left = c.arms[2] - '0', right = c.arms[3] - '0';
    EXPECT_EQ(edge(c.ch, h, 0), vertical[up]) << "top of byte " << int{c.ch};
    EXPECT_EQ(edge(c.ch, h, 1), vertical[down]) << "bottom of byte " << int{c.ch};
    EXPECT_EQ(edge(c.ch, h, 2), horizontal[left]) << "left of byte " << int{c.ch};
    EXPECT_EQ(edge(c.ch, h, 3), horizontal[right]) << "right of byte " << int{c.ch};
  }
  // The single horizontal line is one full pixel row.
  const std::vector<uint8_t> dash = rows(0xC4, h);
  // One full row and h - 1 empty ones account for every row, so no row may be partly lit.
  EXPECT_EQ(std::count(dash.begin(), dash.end(), 0xFF), 1);
  EXPECT_EQ(std::count(dash.begin(), dash.end(), 0x00), h - 1);
}

TEST(Font, LettersHaveTheirShape) {
  // 'A' has a crossbar; 'B' differs from it; 'g' reaches below 'a' in both sizes.
  EXPECT_NE(glyph16('A'), glyph16('B'));
  EXPECT_NE(glyph8('A'), glyph8('B'));
  // Index of the last row with any pixel, counted from the top, or -1 for a blank glyph. A larger
  // result means the glyph reaches further down.
  auto lowest = [](const std::vector<uint8_t>& g) {
    int y = -1;
    for (int i = 0; i < static_cast<int>(g.size()); ++i) {
      if (g[i]) y = i;
    }
    return y;
  };
  for (int h : {16, 8}) {
    EXPECT_GT(lowest(rows('g', h)), lowest(rows('a', h))) << h;
    EXPECT_EQ(lowest(rows('a', h)), lowest(rows('A', h))) << "baseline, height " << h;
    const std::vector<uint8_t> a = rows('A', h);
    EXPECT_TRUE(std::any_of(a.begin(), a.end(), [](uint8_t r) { return std::popcount(r) >= 4; }))
        << "crossbar of 'A', height " << h;
  }
}

TEST(Font, UnicodeOfCodePage437) {
  const struct {
    uint8_t ch;
    char32_t unicode;
    const char* utf8;
  } cases[] = {
      {0x00, U' ', " "}, {0x20, U' ', " "}, {0x41, U'A', "A"},           {0x7E, U'~', "~"},
      {0x01, U'☺', "☺"}, {0x0F, U'☼', "☼"}, {0x1F, U'▼', "▼"},           {0x7F, U'⌂', "⌂"},
      {0x80, U'Ç', "Ç"}, {0x82, U'é', "é"}, {0x9E, U'₧', "₧"},           {0xA8, U'¿', "¿"},
      {0xB0, U'░', "░"}, {0xB3, U'│', "│"}, {0xC4, U'─', "─"},           {0xC9, U'╔', "╔"},
      {0xCD, U'═', "═"}, {0xDB, U'█', "█"}, {0xE1, U'ß', "ß"},           {0xE3, U'π', "π"},
      {0xFA, U'·', "·"}, {0xFE, U'■', "■"}, {0xFF, U'\u00A0', "\u00A0"},
  };
  for (const auto& c : cases) {
    // The code point and the UTF-8 text are checked separately against the table, so an error in
    // one is not hidden by the same error in the other.
    EXPECT_EQ(toUnicode(c.ch), c.unicode) << "byte " << int{c.ch};
    EXPECT_EQ(toUtf8(c.ch), c.utf8) << "byte " << int{c.ch};
  }
}

TEST(Font, EveryByteHasItsOwnCharacter) {
  // Apart from byte 0, which shows as a space, no two bytes share a character, and the UTF-8
  // text decodes back to that character.
  std::set<char32_t> seen;
  // Starts at 1 because bytes 0x00 and 0x20 both give a space, which would count as a duplicate.
  for (int c = 1; c < 256; ++c) {
    const char32_t u = toUnicode(static_cast<uint8_t>(c));
    EXPECT_TRUE(seen.insert(u).second) << "byte " << c;
    EXPECT_NE(u, 0u);
    const std::string s = toUtf8(static_cast<uint8_t>(c));
    char32_t decoded = 0;
    if (s.size() == 1) {
      decoded = static_cast<unsigned char>(s[0]);
    } else {
      // A two-byte lead carries 5 payload bits and a three-byte lead 4. Byte 0x82 (U+00E9) is C3
      // A9: 0xC3 & 0x1F is 3, shifted by 6 is 0xC0, and with 0x29 from the second byte makes 0xE9.
      const int lead = s.size() == 2 ? 0x1F : 0x0F;
      // The cast to unsigned char keeps bytes above 0x7F from turning negative where char is
      // signed.
      decoded = static_cast<unsigned char>(s[0]) & lead;
      for (std::size_t i = 1; i < s.size(); ++i) {
        EXPECT_EQ(static_cast<unsigned char>(s[i]) & 0xC0, 0x80) << "byte " << c;
        decoded = (decoded << 6) | (static_cast<unsigned char>(s[i]) & 0x3F);
      }
    }
    EXPECT_EQ(decoded, u) << "byte " << c;
    // Requires the shortest encoding, as an overlong one could decode to the right character and
    // still be invalid UTF-8.
    EXPECT_EQ(s.size(), u < 0x80 ? 1u : u < 0x800 ? 2u : 3u) << "byte " << c;
  }
}

}  // namespace
