// SPDX-License-Identifier: GPL-3.0-or-later
// The helper of the game's scripted sessions.
//   make_fixture DIR           writes a small, complete set of data files: plain pictures drawn
//                              here, three tile sets, 20 small fields (field 20 has one more
//                              wall), demo recordings that only wait, one-line scroll texts,
//                              and stand-ins that sessions put in their place (#> use)
//   make_fixture pixel PNG X Y prints the colour of one pixel of a screenshot as RRGGBB
//   make_fixture colours PNG X1 Y1 X2 Y2
//                              prints the colours of a rectangle, ascending, comma-separated
//   make_fixture fields DIR N  replaces the field file by N fields, each the room of the
//                              standard fixture with a wall in row 1 at column (n - 1) mod 21 + 1
//   make_fixture sets DIR N    makes set1.img to setN.img (and no set N + 1)
//   make_fixture same-image A B  exit status 0 when the two PNG pictures show the same pixels,
//                              else 1 with the first difference
#include <png.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "platform/pc/display.h"
#include "scroll.h"

namespace {

namespace fs = std::filesystem;

// An image file: 7-byte header (signature, segment, offset, length), then the block data.
void writeImage(const fs::path& path, const std::vector<uint8_t>& data) {
  std::ofstream out(path, std::ios::binary);
  const uint8_t header[7] = {
      0xFD, 0, 0, 0, 0, uint8_t(data.size() & 0xFF), uint8_t(data.size() >> 8)};
  out.write(reinterpret_cast<const char*>(header), 7);
  out.write(reinterpret_cast<const char*>(data.data()), std::streamsize(data.size()));
}

std::vector<uint8_t> capture(const plat::Display& screen, int w, int h) {
  std::vector<uint8_t> block(plat::Display::blockSize(w, h));
  screen.captureBlock(0, 0, w - 1, h - 1, block);
  return block;
}

void writeText(const fs::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
}

// Set n: floor, You, You on a destination, object, object on a destination, destination, wall,
// each a 20 x 20 square in its own colours; the sets differ in their floor colour.
void writeSet(plat::Display& screen, const fs::path& dir, int set) {
  const int floorColours[3] = {8, 1, 5};
  screen.clearScreen();
  const int f = set <= 3 ? floorColours[set - 1] : 1 + set % 15;
  const int colours[7][2] = {{f, f}, {f, 14}, {2, 14}, {f, 6}, {2, 12}, {2, 2}, {7, 7}};
  for (int t = 0; t < 7; ++t) {
    screen.filledBox(t * 20, 0, t * 20 + 19, 19, colours[t][0]);
    screen.filledBox(t * 20 + 5, 5, t * 20 + 14, 14, colours[t][1]);
  }
  writeImage(dir / ("set" + std::to_string(set) + ".img"), capture(screen, 140, 20));
}

// A room with two objects beside their destinations, "!" round it.
std::string room() {
  std::string field;
  for (int r = 1; r <= 23; ++r) {
    for (int c = 1; c <= 21; ++c) {
      char ch = '!';
      if (r >= 9 && r <= 15 && c >= 6 && c <= 16) {
        ch = (r == 9 || r == 15 || c == 6 || c == 16) ? '1' : '0';
        if (r == 12 && (c == 9 || c == 13)) ch = '2';
        if (r == 12 && (c == 10 || c == 14)) ch = '3';
        if (r == 12 && c == 8) ch = '4';
      }
      field += ch;
    }
  }
  return field;
}

// The pixels of a PNG picture as RGB; false when it cannot be read.
bool readPicture(const char* file, png_image& image, std::vector<uint8_t>& pixels) {
  image = {};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, file)) return false;
  image.format = PNG_FORMAT_RGB;
  pixels.assign(PNG_IMAGE_SIZE(image), 0);
  return png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr) != 0;
}

// Prints the colours of the rectangle (x1, y1)-(x2, y2) of a screenshot as RRGGBB, ascending
// and comma-separated.
int printColours(const char* file, int x1, int y1, int x2, int y2) {
  png_image image;
  std::vector<uint8_t> pixels;
  if (!readPicture(file, image, pixels)) {
    std::fprintf(stderr, "cannot read %s\n", file);
    return 2;
  }
  if (x1 < 0 || y1 < 0 || x1 > x2 || y1 > y2 || x2 >= int(image.width) || y2 >= int(image.height)) {
    std::fprintf(stderr, "no rectangle %d,%d-%d,%d in %s\n", x1, y1, x2, y2, file);
    return 2;
  }
  std::set<uint32_t> seen;
  for (int y = y1; y <= y2; ++y) {
    for (int x = x1; x <= x2; ++x) {
      const uint8_t* p = &pixels[(size_t(y) * image.width + size_t(x)) * 3];
      seen.insert(uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2]);
    }
  }
  const char* separator = "";
  for (uint32_t c : seen) {
    std::printf("%s%06X", separator, unsigned(c));
    separator = ",";
  }
  std::printf("\n");
  return 0;
}

// A help text with every code: a heading bar, a highlighted line, ordinary and empty lines, a
// page break whose own text never shows, a page longer than the screen, two page breaks in a
// row (the empty line after a page break is one too), and a page break as the last line.
std::string helpWithEveryCode() {
  std::string text =
      "\x0eHeading bar\r\n\x0bHighlighted line\r\nOrdinary line\r\n\r\n"
      "\x0b\r\nAfter an empty highlighted line\r\n\x0cHidden text\r\n";
  for (int n = 1; n <= 30; ++n) text += "Long page, line " + std::to_string(n) + "\r\n";
  text += "\x0c\r\n\r\nPage after two breaks\r\n\x0c last\r\n";
  return text;
}

int compareImages(const char* a, const char* b) {
  png_image imageA, imageB;
  std::vector<uint8_t> pixelsA, pixelsB;
  if (!readPicture(a, imageA, pixelsA) || !readPicture(b, imageB, pixelsB)) {
    std::fprintf(stderr, "cannot read %s or %s\n", a, b);
    return 2;
  }
  if (imageA.width != imageB.width || imageA.height != imageB.height) {
    std::printf("%ux%u against %ux%u\n", imageA.width, imageA.height, imageB.width, imageB.height);
    return 1;
  }
  size_t differ = 0, first = 0;
  for (size_t i = 0; i < pixelsA.size(); i += 3) {
    if (std::equal(&pixelsA[i], &pixelsA[i] + 3, &pixelsB[i])) continue;
    if (differ++ == 0) first = i / 3;
  }
  if (differ == 0) return 0;
  const size_t x = first % imageA.width, y = first / imageA.width;
  std::printf("%zu pixels differ, the first at %zu,%zu: %02X%02X%02X against %02X%02X%02X\n",
              differ, x, y, pixelsA[first * 3], pixelsA[first * 3 + 1], pixelsA[first * 3 + 2],
              pixelsB[first * 3], pixelsB[first * 3 + 1], pixelsB[first * 3 + 2]);
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 5 && std::string(argv[1]) == "pixel") {
    const int x = std::atoi(argv[3]), y = std::atoi(argv[4]);
    return printColours(argv[2], x, y, x, y);
  }
  if (argc == 7 && std::string(argv[1]) == "colours") {
    return printColours(argv[2], std::atoi(argv[3]), std::atoi(argv[4]), std::atoi(argv[5]),
                        std::atoi(argv[6]));
  }
  if (argc == 4 && std::string(argv[1]) == "same-image") return compareImages(argv[2], argv[3]);
  if (argc == 4 && std::string(argv[1]) == "fields") {
    std::string fields;
    for (int n = 1; n <= std::atoi(argv[3]); ++n) {
      std::string f = room();
      f[size_t((n - 1) % 21)] = '1';
      fields += f;
    }
    writeText(fs::path(argv[2]) / "krettot.fld", fields);
    return 0;
  }
  if (argc == 4 && std::string(argv[1]) == "sets") {
    plat::Display screen;
    screen.setScreenMode(plat::ScreenMode::Graphics);
    const int count = std::atoi(argv[3]);
    for (int set = 1; set <= count; ++set) writeSet(screen, argv[2], set);
    fs::remove(fs::path(argv[2]) / ("set" + std::to_string(count + 1) + ".img"));
    return 0;
  }
  if (argc != 2) {
    std::fprintf(stderr,
                 "usage: %s DIR | pixel PNG X Y | colours PNG X1 Y1 X2 Y2 | fields DIR N | "
                 "sets DIR N | same-image A B\n",
                 argv[0]);
    return 2;
  }
  const fs::path dir = argv[1];
  fs::create_directories(dir);
  plat::Display screen;
  screen.setScreenMode(plat::ScreenMode::Graphics);

  // Menu picture, 200 x 56: seven boxes outlined in colour 15, one around each fill point.
  screen.clearScreen();
  const int fillX[7] = {8, 38, 68, 98, 128, 162, 192};
  for (int x : fillX) screen.box(x - 6, 40, x + 5, 55, 15);
  screen.line(0, 0, 199, 30, 9);
  writeImage(dir / "kretmar.img", capture(screen, 200, 56));

  // Logo, 100 x 40.
  screen.clearScreen();
  screen.filledBox(0, 0, 99, 39, 4);
  screen.box(0, 0, 99, 39, 14);
  writeImage(dir / "kretlogo.img", capture(screen, 100, 40));

  // Tile sets.
  for (int set = 1; set <= 3; ++set) writeSet(screen, dir, set);

  // Digits: ten 16 x 16 blocks, 280 bytes apart.
  std::vector<uint8_t> digits(9 * 280 + plat::Display::blockSize(16, 16), 0);
  for (int d = 0; d < 10; ++d) {
    screen.clearScreen();
    screen.filledBox(0, 0, 15, 15, 0);
    screen.locate(1, 1);
    screen.colour(15);
    screen.print(std::to_string(d), false);
    std::vector<uint8_t> block = capture(screen, 16, 16);
    std::copy(block.begin(), block.end(), digits.begin() + 280 * d);
  }
  writeImage(dir / "cijfers.img", digits);

  // Fields: 20 copies of the room.
  const std::string field = room();
  std::string fields;
  for (int n = 1; n <= 20; ++n) {
    std::string f = field;
    if (n == 20) f[21 * (10 - 1) + (11 - 1)] = '1';  // a wall at column 11, row 10
    fields += f;
  }
  writeText(dir / "krettot.fld", fields);

  // Demo: a recording for each field that steps nowhere for five seconds.
  std::string demo;
  for (int n = 1; n <= 20; ++n) {
    demo += (n < 10 ? "0" : "") + std::to_string(n) + std::string(50, '.') + "\r\n";
  }
  writeText(dir / "field.dmo", demo);

  writeText(dir / "titel.kmv", tools::encodeScrollText("15 The end\n"));
  writeText(dir / "story.kmv", tools::encodeScrollText("15 A story\n"));
  writeText(dir / "help.txt", "Fixture help text\r\n");

  // Stand-ins: a scroll text of one item (never shown), one of lines too long for the parchment,
  // one of twenty short lines, and the help text with every code.
  writeText(dir / "one_item.kmv", tools::scrambleItem("\x04MMMMMMMMMM") + "\r\n");
  std::string tooLong, twenty;
  for (int n = 0; n < 12; ++n) tooLong += "4 " + std::string(20, 'M') + "\n";
  for (int n = 0; n < 20; ++n) twenty += "4 MMMMMMMMMMMM\n";
  writeText(dir / "too_long.kmv", tools::encodeScrollText(tooLong));
  writeText(dir / "twenty_lines.kmv", tools::encodeScrollText(twenty));
  writeText(dir / "help_codes.txt", helpWithEveryCode());

  // A demo whose recordings each step up and down for 30 seconds.
  std::string longDemo;
  for (int n = 1; n <= 20; ++n) {
    longDemo += (n < 10 ? "0" : "") + std::to_string(n);
    for (int i = 0; i < 150; ++i) longDemo += "HP";
    longDemo += "\r\n";
  }
  writeText(dir / "long_demo.dmo", longDemo);
  return 0;
}
