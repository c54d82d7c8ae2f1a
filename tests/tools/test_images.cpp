// SPDX-License-Identifier: GPL-3.0-or-later
// Block layout, image files, the pixel-grid source format, PNG pictures, and the shipped pictures
// against the buffers they are loaded into and the places they are drawn at.
#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>

#include "commands.h"
#include "images.h"
#include "temp_dir.h"

namespace fs = std::filesystem;
using tools::Picture;

namespace {

Picture pattern(int w, int h) {
  Picture p(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) p.at(x, y) = uint8_t((x * 7 + y * 3) % 16);
  return p;
}

bool samePicture(const Picture& a, const Picture& b) {
  return a.width == b.width && a.height == b.height && a.pixels == b.pixels;
}

void writeText(const fs::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

std::string data(const std::string& name) {
  return std::string(KRET_DATA_DIR) + "/" + name;
}

}  // namespace

TEST(BlockLayout, PlanesAreStoredPerRowWithTheLeftmostPixelInTheTopBit) {
  Picture p(9, 2);
  p.at(0, 0) = 5;   // planes 0 and 2
  p.at(8, 0) = 8;   // plane 3, second byte of the plane row
  p.at(1, 1) = 15;  // all planes
  const std::vector<uint8_t> bytes = tools::encodeBlock(p);
  const std::vector<uint8_t> expected = {9,    0, 2,    0,                       // width, height
                                         0x80, 0, 0,    0, 0x80, 0, 0,    0x80,  // row 0
                                         0x40, 0, 0x40, 0, 0x40, 0, 0x40, 0};    // row 1
  EXPECT_EQ(bytes, expected);
  EXPECT_TRUE(samePicture(tools::decodeBlock(bytes), p));
}

TEST(BlockLayout, SizesAndRoundTrips) {
  EXPECT_EQ(tools::blockSize(20, 20), 244u);
  EXPECT_EQ(tools::blockSize(140, 20), 1444u);
  EXPECT_EQ(tools::blockSize(16, 34), 276u);
  for (auto [w, h] : {std::pair{1, 1}, {7, 3}, {8, 8}, {20, 20}, {140, 20}, {203, 53}}) {
    const Picture p = pattern(w, h);
    const std::vector<uint8_t> bytes = tools::encodeBlock(p);
    EXPECT_EQ(bytes.size(), tools::blockSize(w, h));
    EXPECT_TRUE(samePicture(tools::decodeBlock(bytes), p)) << w << "x" << h;
  }
  // A block whose rows run past the data is refused.
  std::vector<uint8_t> bytes = tools::encodeBlock(pattern(20, 20));
  bytes.pop_back();
  EXPECT_THROW(tools::decodeBlock(bytes), std::runtime_error);
}

TEST(ImageFile, HeaderThenDataAndBack) {
  const testsupport::TempDir scratch;
  const fs::path file = scratch / "x.img";
  const std::vector<uint8_t> payload = tools::encodeBlock(pattern(20, 20));
  tools::writeImageFile(file.string(), payload);
  std::ifstream in(file, std::ios::binary);
  std::vector<uint8_t> raw((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_EQ(raw.size(), 7 + payload.size());
  EXPECT_EQ(raw[0], 0xFD);
  EXPECT_EQ(raw[5] | raw[6] << 8, 244);
  EXPECT_EQ(tools::readImageFile(file.string()), payload);
}

TEST(ImageFile, BufferAndSlotSizesFollowTheName) {
  EXPECT_EQ(tools::bufferSizeForName("set1.img"), 1444u);
  EXPECT_EQ(tools::bufferSizeForName("out/SET12.IMG"), 1444u);
  EXPECT_EQ(tools::bufferSizeForName("cijfers.img"), 2804u);
  EXPECT_EQ(tools::bufferSizeForName("kretlogo.img"), 5184u);
  EXPECT_EQ(tools::bufferSizeForName("kretmar.img"), 5604u);
  EXPECT_EQ(tools::bufferSizeForName("setx.img"), std::nullopt);
  EXPECT_EQ(tools::slotSizeForName("cijfers.img"), 280u);
  EXPECT_EQ(tools::slotSizeForName("set1.img"), std::nullopt);
}

TEST(PackBlocks, RefusesPicturesTooBigForBufferOrSlot) {
  // 140 x 21 needs 1,516 bytes: one row too many for the set buffer.
  EXPECT_THROW(tools::packBlocks({Picture(140, 21)}, std::nullopt, 1444), std::runtime_error);
  EXPECT_NO_THROW(tools::packBlocks({Picture(140, 20)}, std::nullopt, 1444));
  // A digit of 16 x 35 needs 284 bytes, more than its 280-byte slot.
  std::vector<Picture> digits(10, Picture(16, 24));
  digits[3] = Picture(16, 35);
  EXPECT_THROW(tools::packBlocks(digits, 280, 2804), std::runtime_error);
  // Several blocks need a slot size.
  EXPECT_THROW(tools::packBlocks({Picture(8, 8), Picture(8, 8)}, std::nullopt, 5000),
               std::runtime_error);
}

TEST(PackBlocks, EachBlockStartsAtItsSlot) {
  std::vector<Picture> digits;
  for (int d = 0; d < 10; ++d) digits.push_back(pattern(16, 10 + d));
  const std::vector<uint8_t> bytes = tools::packBlocks(digits, 280, 2804);
  const std::vector<Picture> back = tools::unpackBlocks(bytes, 280);
  ASSERT_EQ(back.size(), 10u);
  for (int d = 0; d < 10; ++d) EXPECT_TRUE(samePicture(back[size_t(d)], digits[size_t(d)]));
}

TEST(ImageSource, CanvasPartsBlocksAndBareGrids) {
  const tools::ImageSource canvas = tools::parseImageSource(
      "# a comment\ncanvas 4 2\npart 2 0 2 2 right\n1F\n 2 3  # trailing comment\n");
  ASSERT_EQ(canvas.blocks.size(), 1u);
  EXPECT_EQ(canvas.blocks[0].pixels, (std::vector<uint8_t>{0, 0, 1, 15, 0, 0, 2, 3}));

  const tools::ImageSource slots =
      tools::parseImageSource("slot 280\nblock 2 1 zero\nab\nblock 1 2 one\n0\nc\n");
  ASSERT_EQ(slots.blocks.size(), 2u);
  EXPECT_EQ(slots.slotSize, 280u);
  EXPECT_EQ(slots.names[1], "one");
  EXPECT_EQ(slots.blocks[0].pixels, (std::vector<uint8_t>{10, 11}));
  EXPECT_EQ(slots.blocks[1].pixels, (std::vector<uint8_t>{0, 12}));

  const tools::ImageSource bare = tools::parseImageSource("012\n345\n");
  ASSERT_EQ(bare.blocks.size(), 1u);
  EXPECT_EQ(bare.blocks[0].width, 3);
  EXPECT_EQ(bare.blocks[0].height, 2);

  // pictureToSource writes what the parser reads.
  const Picture p = pattern(5, 3);
  EXPECT_TRUE(samePicture(tools::parseImageSource(tools::pictureToSource(p, "p")).blocks[0], p));
}

TEST(ImageSource, FaultsNameTheirLine) {
  const struct {
    const char* text;
    const char* line;
  } cases[] = {
      {"block 3 2\n012\n01\n", "line 3"},            // short row
      {"block 2 1\n0G\n", "line 2"},                 // not a hex digit
      {"block 2 2\n01\n", "line 1"},                 // missing row
      {"\nframe 2 2\n", "line 2"},                   // unknown keyword
      {"canvas 4 4\npart 3 0 2 1\n00\n", "line 2"},  // part sticks out of the canvas
      {"block 1 1\n0\n0\n", "line 3"},               // row outside any block
  };
  for (const auto& c : cases) {
    try {
      tools::parseImageSource(c.text);
      ADD_FAILURE() << "accepted: " << c.text;
    } catch (const std::runtime_error& e) {
      EXPECT_NE(std::string(e.what()).find(c.line), std::string::npos) << e.what();
    }
  }
}

TEST(Png, RoundTripAndScale) {
  const testsupport::TempDir scratch;
  const fs::path& dir = scratch.path();
  const Picture p = pattern(13, 5);
  tools::writePng((dir / "a.png").string(), p);
  EXPECT_TRUE(samePicture(tools::readPng((dir / "a.png").string()), p));
  tools::writePng((dir / "b.png").string(), p, 3);
  const Picture big = tools::readPng((dir / "b.png").string());
  ASSERT_EQ(big.width, 39);
  ASSERT_EQ(big.height, 15);
  EXPECT_EQ(big.at(38, 14), p.at(12, 4));
  EXPECT_EQ(big.at(4, 7), p.at(1, 2));
}

TEST(Png, RefusesColoursOutsideTheDefaultPalette) {
  const testsupport::TempDir scratch;
  const fs::path file = scratch / "odd.png";
  {
    std::FILE* f = std::fopen(file.string().c_str(), "wb");
    ASSERT_NE(f, nullptr);
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_init_io(png, f);
    png_set_IHDR(png, info, 2, 1, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    png_byte row[6] = {0, 0, 0, 0x80, 0x80, 0x80};  // black, then a grey of no default colour
    png_write_row(png, row);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    std::fclose(f);
  }
  try {
    tools::readPng(file.string());
    ADD_FAILURE() << "accepted a colour outside the palette";
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find("(1, 0)"), std::string::npos) << e.what();
  }
}

TEST(ImageCommand, RefusesAnOversizedPictureAndWritesNothing) {
  const testsupport::TempDir scratch;
  const fs::path& dir = scratch.path();
  std::string rows;
  for (int y = 0; y < 21; ++y) rows += std::string(140, '7') + "\n";
  writeText(dir / "tall.pix", rows);
  EXPECT_THROW(tools::makeImage({(dir / "tall.pix").string(), (dir / "set7.img").string()}),
               std::runtime_error);
  EXPECT_FALSE(fs::exists(dir / "set7.img"));
  // An unknown name needs the buffer size; with it the same picture is stored.
  EXPECT_THROW(tools::makeImage({(dir / "tall.pix").string(), (dir / "big.img").string()}),
               std::runtime_error);
  EXPECT_EQ(tools::makeImage(
                {(dir / "tall.pix").string(), (dir / "big.img").string(), "--buffer", "1516"}),
            0);
  EXPECT_EQ(tools::readImageFile((dir / "big.img").string()).size(), 1516u);
}

TEST(ImageCommand, PngDigitsSplitIntoSlotsAndBack) {
  const testsupport::TempDir scratch;
  const fs::path& dir = scratch.path();
  const Picture sheet = pattern(160, 20);
  tools::writePng((dir / "digits.png").string(), sheet);
  ASSERT_EQ(tools::makeImage(
                {(dir / "digits.png").string(), (dir / "cijfers.img").string(), "--split", "10"}),
            0);
  const std::vector<uint8_t> bytes = tools::readImageFile((dir / "cijfers.img").string());
  EXPECT_LE(bytes.size(), 2804u);
  ASSERT_EQ(tools::imageToPng({(dir / "cijfers.img").string(), (dir / "back.png").string()}), 0);
  EXPECT_TRUE(samePicture(tools::readPng((dir / "back.png").string()), sheet));
}

TEST(SetCheck, RefusesSetsThatDoNotReadAtAGlance) {
  // Each case spoils one tile of a readable set; the command refuses it and writes nothing.
  const Picture good = tools::decodeBlock(tools::readImageFile(data("set1.img")));
  ASSERT_TRUE(tools::tileSetFaults(good).empty());
  const struct {
    const char* name;
    void (*spoil)(Picture&);
    const char* reason;
  } cases[] = {
      {"black floor with a few specks",
       [](Picture& p) {
         for (int y = 0; y < 20; ++y)
           for (int x = 0; x < 20; ++x) p.at(x, y) = (x * 7 + y * 3) % 13 == 0 ? 8 : 0;
       },
       "floor"},
      {"destination as bright as the object, in another hue",
       [](Picture& p) {
         for (int y = 0; y < 20; ++y)
           for (int x = 0; x < 20; ++x) {
             const uint8_t a = p.at(60 + x, y);
             p.at(100 + x, y) = a == 6 ? 2 : a == 14 ? 11 : a;  // brown -> green, yellow -> cyan
           }
       },
       "object and destination"},
      {"You on a destination marked by a few corner pixels",
       [](Picture& p) {
         for (int y = 0; y < 20; ++y)
           for (int x = 0; x < 20; ++x) p.at(40 + x, y) = p.at(20 + x, y);
         p.at(40, 0) = p.at(59, 0) = p.at(40, 19) = p.at(59, 19) = 12;
       },
       "You on a destination"},
  };
  const testsupport::TempDir scratch;
  const fs::path& dir = scratch.path();
  for (const auto& c : cases) {
    Picture bad = good;
    c.spoil(bad);
    const std::vector<std::string> faults = tools::tileSetFaults(bad);
    ASSERT_EQ(faults.size(), 1u) << c.name;
    EXPECT_NE(faults[0].find(c.reason), std::string::npos) << c.name << ": " << faults[0];
    std::string grid = "canvas 140 20\npart 0 0 140 20\n";
    for (int y = 0; y < 20; ++y) {
      for (int x = 0; x < 140; ++x) grid += "0123456789ABCDEF"[bad.at(x, y)];
      grid += "\n";
    }
    writeText(dir / "bad.pix", grid);
    EXPECT_THROW(tools::makeImage({(dir / "bad.pix").string(), (dir / "set5.img").string()}),
                 std::runtime_error)
        << c.name;
    EXPECT_FALSE(fs::exists(dir / "set5.img")) << c.name;
  }
}

// ---- the shipped pictures

TEST(ShippedPictures, GraphicsSetsAreSevenTilesWide) {
  int sets = 0;
  for (int n = 1; fs::exists(data("set" + std::to_string(n) + ".img")); ++n, ++sets) {
    const std::vector<uint8_t> bytes =
        tools::readImageFile(data("set" + std::to_string(n) + ".img"));
    EXPECT_LE(bytes.size(), tools::setBufferSize);
    const Picture p = tools::decodeBlock(bytes);
    EXPECT_EQ(p.width, 140) << "set " << n;
    EXPECT_EQ(p.height, 20) << "set " << n;
    // Each tile differs from every other: in particular object / object on a destination and
    // You / You on a destination, which must be told apart at a glance.
    std::set<std::vector<uint8_t>> tiles;
    for (int t = 0; t < 7; ++t) {
      std::vector<uint8_t> tile;
      for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x) tile.push_back(p.at(20 * t + x, y));
      tiles.insert(tile);
    }
    EXPECT_EQ(tiles.size(), 7u) << "set " << n;
  }
  EXPECT_GE(sets, 4);
}

TEST(ShippedPictures, DigitsFitTheirSlotsAndThePanel) {
  const std::vector<uint8_t> bytes = tools::readImageFile(data("cijfers.img"));
  EXPECT_LE(bytes.size(), tools::digitBufferSize);
  const std::vector<Picture> digits = tools::unpackBlocks(bytes, tools::digitSlotSize);
  ASSERT_EQ(digits.size(), 10u);
  for (const Picture& d : digits) {
    EXPECT_LE(tools::blockSize(d.width, d.height), tools::digitSlotSize);
    // A digit covers its whole 16-pixel cell, so it replaces the digit drawn there before.
    EXPECT_EQ(d.width, 16);
    EXPECT_EQ(d.height, digits[0].height);
    // MOVES at y = 33 must end above the text row of PLACED (y = 64); likewise PLACED above
    // LEVEL (y = 112) and LEVEL above the panel frame (y = 180).
    EXPECT_LE(33 + d.height, 64);
  }
}

TEST(ShippedPictures, LogoFitsTheMenuFrameAndThePlayPanel) {
  const std::vector<uint8_t> bytes = tools::readImageFile(data("kretlogo.img"));
  EXPECT_LE(bytes.size(), tools::logoBufferSize);
  const Picture logo = tools::decodeBlock(bytes);
  // Menu: at (360, 187), left of the frame's right edges (x = 478) and above its lower wavy
  // edge, whose highest point is y = 302.
  EXPECT_LE(360 + logo.width, 478);
  EXPECT_LE(187 + logo.height, 302);
  // Play screen: at (492, 364), below the key help (rows 20 to 22 end at y = 351) and inside
  // the lower panel, whose inner frame is (450, 199)-(630, 471).
  EXPECT_LE(492 + logo.width, 630);
  EXPECT_LE(364 + logo.height, 471);
}

namespace {

// The 640 x 480 screen of attributes, enough to put blocks and flood-fill as the menu does.
struct Screen {
  std::vector<uint8_t> px = std::vector<uint8_t>(640 * 480, 0);
  uint8_t& at(int x, int y) { return px[size_t(y) * 640 + x]; }
  void putXor(const Picture& p, int x0, int y0) {
    for (int y = 0; y < p.height; ++y)
      for (int x = 0; x < p.width; ++x) at(x0 + x, y0 + y) ^= p.at(x, y);
  }
  // Fills the area around (x, y) up to the border colour; `diagonal` also steps to the eight
  // neighbours. Returns the painted pixels.
  std::vector<std::pair<int, int>> fill(int x, int y, uint8_t paint, uint8_t border,
                                        bool diagonal) {
    std::vector<std::pair<int, int>> painted, todo{{x, y}};
    std::vector<bool> seen(px.size(), false);
    while (!todo.empty()) {
      auto [cx, cy] = todo.back();
      todo.pop_back();
      if (cx < 0 || cy < 0 || cx >= 640 || cy >= 480 || seen[size_t(cy) * 640 + cx]) continue;
      seen[size_t(cy) * 640 + cx] = true;
      if (at(cx, cy) == border) continue;
      at(cx, cy) = paint;
      painted.emplace_back(cx, cy);
      for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
          if ((dx || dy) && (diagonal || !dx || !dy)) todo.emplace_back(cx + dx, cy + dy);
    }
    return painted;
  }
};

}  // namespace

TEST(ShippedPictures, MenuPictureTilesAndItsLettersAreClosedAreas) {
  const std::vector<uint8_t> bytes = tools::readImageFile(data("kretmar.img"));
  EXPECT_LE(bytes.size(), tools::menuPictureBufferSize);
  const Picture pic = tools::decodeBlock(bytes);
  // The copies put at 203 x 80 steps do not overlap, and all 18 stay on the screen.
  EXPECT_LE(pic.width, 203);
  EXPECT_LE(pic.height, 80);
  // The fills use the attributes 1 to 7; the picture leaves them to the fills.
  for (uint8_t a : pic.pixels) EXPECT_TRUE(a == 0 || a >= 8) << int(a);

  const int points[7][2] = {{219, 130}, {249, 130}, {279, 130}, {309, 130},
                            {339, 131}, {373, 130}, {403, 130}};
  for (bool diagonal : {false, true}) {
    Screen s;
    for (int x : {8, 211, 414})
      for (int y : {0, 80, 160, 240, 320, 400}) s.putXor(pic, x, y);
    for (int k = 0; k < 7; ++k) {
      SCOPED_TRACE("letter " + std::to_string(k + 1) + (diagonal ? ", 8 neighbours" : ""));
      const uint8_t paint = uint8_t(7 - k);
      EXPECT_NE(s.at(points[k][0], points[k][1]), 15);
      const auto painted = s.fill(points[k][0], points[k][1], paint, 15, diagonal);
      // A letter: a sizeable area that stays inside the copy at (211, 80).
      EXPECT_GT(painted.size(), 300u);
      int minX = 640, maxX = 0, minY = 480, maxY = 0;
      for (auto [x, y] : painted) {
        minX = std::min(minX, x), maxX = std::max(maxX, x);
        minY = std::min(minY, y), maxY = std::max(maxY, y);
      }
      EXPECT_GE(minX, 211);
      EXPECT_LT(maxX, 211 + pic.width);
      EXPECT_GE(minY, 80);
      EXPECT_LT(maxY, 80 + pic.height);
      EXPECT_LT(maxX - minX, 40);  // one letter, not several
    }
  }
}
