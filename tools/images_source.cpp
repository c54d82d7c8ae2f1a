// SPDX-License-Identifier: GPL-3.0-or-later
// The text pixel-grid source format of the game's pictures.
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "images.h"
#include "text.h"

namespace tools {

namespace {

// Reads and writes pictures as text with one hex digit per pixel. parseImageSource first reduces
// the text to its non-empty lines, then takes them as a bare grid or as keyword lines. After a
// header, readRows consumes the pixel rows and moves the shared index next past them, so that the
// main loop resumes at the following keyword. Faults go through fail, which names the line, and
// readImageSource puts the path in front. pictureToSource writes the "block" form that the parser
// reads.
struct Line {
  // Counted from 1 in the original text; dropped blank and comment lines make it differ from the
  // index in the list.
  int number;
  std::string text;  // without comment and surrounding blanks
};

[[noreturn]] void fail(int line, const std::string& what) {
  throw std::runtime_error("line " + std::to_string(line) + ": " + what);
}

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// None of the keywords consists of hex digits alone, so a keyword line is not mistaken for pixels.
bool isPixelRow(const std::string& s) {
  for (char c : s)
    if (c != ' ' && c != '\t' && hexValue(c) < 0) return false;
  return !s.empty();
}

std::vector<uint8_t> pixelRow(const Line& line) {
  std::vector<uint8_t> row;
  for (char c : line.text) {
    if (c == ' ' || c == '\t') continue;
    const int v = hexValue(c);
    if (v < 0) fail(line.number, std::string("'") + c + "' is not a hex digit 0-F");
    row.push_back(uint8_t(v));
  }
  return row;
}

// Reads h rows of w pixels from lines[next] on.
Picture readRows(const std::vector<Line>& lines, size_t& next, int w, int h, int headerLine) {
  Picture p(w, h);
  for (int y = 0; y < h; ++y, ++next) {
    // Also reached when a keyword interrupts the rows. At the end of the text there is no line to
    // name, so the header's number is reported.
    if (next >= lines.size() || !isPixelRow(lines[next].text))
      fail(next < lines.size() ? lines[next].number : headerLine,
           "expected pixel row " + std::to_string(y + 1) + " of " + std::to_string(h));
    const std::vector<uint8_t> row = pixelRow(lines[next]);
    if (int(row.size()) != w)
      fail(lines[next].number,
           "row has " + std::to_string(row.size()) + " pixels, expected " + std::to_string(w));
    for (int x = 0; x < w; ++x) p.at(x, y) = row[size_t(x)];
  }
  return p;
}

int number(std::istringstream& in, int line, const char* what, int low, int high) {
  long v = 0;
  // A word that is not a number fails the extraction just as an absent one does, so both are
  // reported as missing.
  if (!(in >> v)) fail(line, std::string("missing ") + what);
  if (v < low || v > high)
    fail(line, std::string(what) + " " + std::to_string(v) + " is not within " +
                   std::to_string(low) + ".." + std::to_string(high));
  return int(v);
}

}  // namespace

ImageSource parseImageSource(const std::string& text) {
  std::vector<Line> lines;
  {
    std::istringstream in(text);
    std::string raw;
    for (int n = 1; std::getline(in, raw); ++n) {
      // The comment is cut before trimming, so a line holding only a comment becomes empty and is
      // dropped, while n still counts it.
      const size_t hash = raw.find('#');
      if (hash != std::string::npos) raw.erase(hash);
      std::string t = trim(raw);
      if (!t.empty()) lines.push_back({n, t});
    }
  }
  ImageSource source;
  if (lines.empty()) throw std::runtime_error("no pixels in the source");

  // A bare grid: one block of all rows.
  if (isPixelRow(lines[0].text)) {
    // The first line sets the width and every remaining line must be a row of that width. The 640
    // x 480 limit is not applied here; encodeBlock checks it.
    const int w = int(pixelRow(lines[0]).size());
    const int h = int(lines.size());
    size_t next = 0;
    source.blocks.push_back(readRows(lines, next, w, h, lines[0].number));
    source.names.push_back("");
    return source;
  }

  bool canvas = false;
  for (size_t next = 0; next < lines.size();) {
    const Line& line = lines[next++];
    std::istringstream in(line.text);
    std::string keyword;
    in >> keyword;
    std::string name;
    if (keyword == "slot") {
      if (!source.blocks.empty()) fail(line.number, "'slot' must come before the first block");
      source.slotSize = size_t(number(in, line.number, "slot size", 4, 65535));
    } else if (keyword == "block") {
      if (canvas) fail(line.number, "'block' in a canvas file; use 'part'");
      const int w = number(in, line.number, "width", 1, 640);
      const int h = number(in, line.number, "height", 1, 480);
      in >> name;
      source.blocks.push_back(readRows(lines, next, w, h, line.number));
      source.names.push_back(name);
    } else if (keyword == "canvas") {
      // Refuses a second canvas as well as one after a block. Together with the check under
      // "block" this keeps the canvas as the one entry in blocks, which "part" relies on.
      if (!source.blocks.empty()) fail(line.number, "only one canvas, before any part or block");
      const int w = number(in, line.number, "width", 1, 640);
      const int h = number(in, line.number, "height", 1, 480);
      in >> name;
      source.blocks.emplace_back(w, h);
      source.names.push_back(name);
      canvas = true;
    } else if (keyword == "part") {
      if (!canvas) fail(line.number, "'part' before 'canvas'");
      Picture& c = source.blocks[0];
      const int x = number(in, line.number, "x", 0, c.width - 1);
      const int y = number(in, line.number, "y", 0, c.height - 1);
      // x is at most c.width - 1, so the upper limit is at least 1. On a canvas 140 wide, a part
      // at x = 120 may be 20 wide.
      const int w = number(in, line.number, "width", 1, c.width - x);
      const int h = number(in, line.number, "height", 1, c.height - y);
      const Picture part = readRows(lines, next, w, h, line.number);
      // Where parts overlap the later one wins; pixels that no part covers stay 0.
      for (int py = 0; py < h; ++py)
        for (int px = 0; px < w; ++px) c.at(x + px, y + py) = part.at(px, py);
    } else if (isPixelRow(line.text)) {
      // Rows beyond the stated height end up here, because readRows takes exactly h lines: a 21st
      // row after "block 20 20" is one.
      fail(line.number, "pixel row outside a block or part (check the block's height)");
    } else {
      fail(line.number, "unknown keyword '" + keyword + "'");
    }
  }
  if (source.blocks.empty()) throw std::runtime_error("no block in the source");
  // Tested at the end because "slot" may stand before "canvas".
  if (source.slotSize && canvas) throw std::runtime_error("'slot' does not go with 'canvas'");
  return source;
}

ImageSource readImageSource(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path);
  std::ostringstream text;
  text << in.rdbuf();
  try {
    return parseImageSource(text.str());
  } catch (const std::runtime_error& e) {
    throw std::runtime_error(path + ": " + e.what());
  }
}

std::string pictureToSource(const Picture& picture, const std::string& name) {
  std::string out = "block " + std::to_string(picture.width) + " " +
                    std::to_string(picture.height) + (name.empty() ? "" : " " + name) + "\n";
  for (int y = 0; y < picture.height; ++y) {
    // The mask keeps the index within the 16 digits.
    for (int x = 0; x < picture.width; ++x) out += "0123456789ABCDEF"[picture.at(x, y) & 15];
    out += '\n';
  }
  return out;
}

}  // namespace tools
