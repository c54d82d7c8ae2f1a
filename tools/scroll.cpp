// SPDX-License-Identifier: GPL-3.0-or-later
// Scroll text files: scrambling, the plain source form and the commands encode-scroll and
// decode-scroll.
#include "scroll.h"

#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "commands.h"
#include "file_io.h"

namespace tools {

namespace {

std::string plainItem(const ScrollLine& line) {
  return std::string(1, char(uint8_t(line.colour))) + line.text;
}

}  // namespace

std::string scrambleItem(const std::string& plain, int k1, int k2) {
  if (plain.empty()) throw std::runtime_error("an item needs at least its colour character");
  if (plain.size() > 255)
    throw std::runtime_error("longer than 255 characters (" + std::to_string(plain.size()) + ")");
  std::string stored;
  for (size_t i = 1; i <= plain.size(); ++i) {
    const int code = uint8_t(plain[i - 1]);
    const int s = code - k1 + shared::scrollWobble(i, k2);
    const std::string where = i == 1 ? "the colour" : "character " + std::to_string(i - 1);
    if (s < 0 || s > 255)
      throw std::runtime_error(where + " (code " + std::to_string(code) + ") scrambles to " +
                               std::to_string(s) + ", outside 0..255");
    if (s == ',' || s == '"' || s == 13 || s == 10 || s == 26 || (i == 1 && (s == ' ' || s == 9)))
      throw std::runtime_error(where + " (code " + std::to_string(code) + ") scrambles to byte " +
                               std::to_string(s) + ", which the item reader would not keep");
    stored += char(uint8_t(s));
  }
  return stored;
}

std::vector<ScrollLine> parseScrollSource(const std::string& source) {
  std::vector<ScrollLine> lines;
  std::istringstream in(source);
  std::string raw;
  for (int n = 1; std::getline(in, raw); ++n) {
    if (!raw.empty() && raw.back() == '\r') raw.pop_back();
    if (!raw.empty() && raw[0] == '#') continue;
    ScrollLine line;
    line.sourceLine = n;
    if (!raw.empty()) {
      size_t digits = 0;
      while (digits < raw.size() && digits < 4 &&
             std::isdigit(static_cast<unsigned char>(raw[digits])))
        ++digits;
      if (digits == 0 || digits > 3 || (digits < raw.size() && raw[digits] != ' '))
        throw std::runtime_error("line " + std::to_string(n) +
                                 ": begin with the colour (0 to 255) and one blank");
      line.colour = std::stoi(raw.substr(0, digits));
      if (line.colour > 255)
        throw std::runtime_error("line " + std::to_string(n) + ": colour " +
                                 std::to_string(line.colour) + " is above 255");
      if (digits < raw.size()) line.text = raw.substr(digits + 1);
    }
    try {
      scrambleItem(plainItem(line));
    } catch (const std::runtime_error& e) {
      throw std::runtime_error("line " + std::to_string(n) + ": cannot be stored: " + e.what());
    }
    lines.push_back(line);
  }
  return lines;
}

std::string scrollSourceText(const std::vector<ScrollLine>& lines) {
  std::string out;
  for (const ScrollLine& line : lines) {
    if (line.colour != 0 || !line.text.empty()) out += std::to_string(line.colour);
    if (!line.text.empty()) out += " " + line.text;
    out += '\n';
  }
  return out;
}

std::string encodeScrollText(const std::string& source) {
  std::vector<ScrollLine> lines = parseScrollSource(source);
  lines.push_back(ScrollLine{});  // the closing item, never shown
  std::string out;
  for (const ScrollLine& line : lines) out += scrambleItem(plainItem(line)) + "\r\n";
  return out;
}

std::string decodeScrollText(const std::string& fileBytes) {
  const std::vector<std::string> items = shared::readScrollItems(fileBytes);
  std::vector<ScrollLine> lines;
  for (size_t k = 0; k + 1 < items.size(); ++k) {
    const std::string plain = shared::unscrambleScrollItem(items[k]);
    if (plain.empty()) throw std::runtime_error("item " + std::to_string(k + 1) + " is empty");
    lines.push_back({uint8_t(plain[0]), plain.substr(1), 0});
  }
  return scrollSourceText(lines);
}

int encodeScroll(const Args& args) {
  if (args.size() != 2 || args[0] == "--help") {
    std::fputs(
        "Usage: kretdata encode-scroll SOURCE.txt OUTPUT.kmv\n"
        "  SOURCE lines: COLOUR TEXT (colour 0-255, one blank, the text); COLOUR alone or an\n"
        "  empty line for a line without text; '#' in the first column starts a comment.\n"
        "  At most 14 characters of a text show on the parchment.\n",
        args.size() == 1 && args[0] == "--help" ? stdout : stderr);
    return args.size() == 1 && args[0] == "--help" ? 0 : 2;
  }
  std::string bytes;
  const std::string source = readFile(args[0]);
  try {
    bytes = encodeScrollText(source);
    for (const ScrollLine& line : parseScrollSource(source))
      if (line.text.size() > scrollVisibleChars)
        std::fprintf(stderr, "%s: line %d: only the first %zu characters show\n", args[0].c_str(),
                     line.sourceLine, scrollVisibleChars);
  } catch (const std::runtime_error& e) {
    throw std::runtime_error(args[0] + ": " + e.what());
  }
  writeFile(args[1], bytes);
  return 0;
}

int decodeScroll(const Args& args) {
  if (args.empty() || args.size() > 2 || args[0] == "--help") {
    std::fputs(
        "Usage: kretdata decode-scroll INPUT.kmv [OUTPUT.txt]  (standard output without "
        "OUTPUT; the last item, never shown, is left out)\n",
        args.size() == 1 && args[0] == "--help" ? stdout : stderr);
    return args.size() == 1 && args[0] == "--help" ? 0 : 2;
  }
  std::string text;
  try {
    text = decodeScrollText(readFile(args[0]));
  } catch (const std::runtime_error& e) {
    throw std::runtime_error(args[0] + ": " + e.what());
  }
  writeFile(args.size() == 2 ? args[1] : "-", text);
  return 0;
}

}  // namespace tools
