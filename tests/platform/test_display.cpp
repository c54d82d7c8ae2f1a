// SPDX-License-Identifier: GPL-3.0-or-later
// Pixel-exact drawing of the display services.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "platform/host/screen_text.h"
#include "platform/pc/display.h"
#include "platform/pc/errors.h"

using plat::Display;
using plat::PutAction;
using plat::ScreenMode;

namespace {

Display graphics() {
  Display d;
  d.setScreenMode(ScreenMode::Graphics);
  return d;
}

int countAttribute(const Display& d, int attribute) {
  int n = 0;
  for (int y = 0; y < d.height(); ++y)
    for (int x = 0; x < d.width(); ++x) n += d.attributeAt(x, y) == attribute;
  return n;
}

}  // namespace

TEST(Display, BoxIncludesBothCorners) {
  Display d = graphics();
  d.box(10, 10, 431, 471, 4);
  EXPECT_EQ(d.readPoint(431, 471), 4);
  EXPECT_EQ(d.readPoint(10, 10), 4);
  EXPECT_EQ(d.readPoint(432, 471), 0);
  EXPECT_EQ(d.readPoint(431, 472), 0);
  EXPECT_EQ(d.readPoint(200, 200), 0);
  EXPECT_EQ(countAttribute(d, 4), 2 * 422 + 2 * 462 - 4);
  d.filledBox(10, 10, 431, 471, 2);
  EXPECT_EQ(countAttribute(d, 2), 422 * 462);
}

TEST(Display, FloodFillStopsAtTheBorderColourOnly) {
  Display d = graphics();
  d.box(100, 100, 200, 150, 15);
  d.line(120, 110, 180, 110, 3);  // another colour inside is painted over
  d.floodFill(150, 130, 1, 15);
  EXPECT_EQ(d.readPoint(150, 110), 1);
  EXPECT_EQ(d.readPoint(101, 101), 1);
  EXPECT_EQ(d.readPoint(100, 100), 15);
  EXPECT_EQ(d.readPoint(99, 130), 0);
  EXPECT_EQ(countAttribute(d, 1), 99 * 49);
  // Starting on the border paints nothing.
  d.floodFill(100, 120, 5, 15);
  EXPECT_EQ(countAttribute(d, 5), 0);
  // Later fills reach their whole areas again, whatever the fills before them marked.
  d.floodFill(150, 130, 2, 15);
  EXPECT_EQ(countAttribute(d, 2), 99 * 49);
  d.floodFill(5, 5, 6, 15);
  EXPECT_EQ(countAttribute(d, 6), 640 * 480 - 101 * 51);
  d.floodFill(150, 140, 7, 15);
  EXPECT_EQ(countAttribute(d, 7), 99 * 49);
}

TEST(Display, PrintDrawsOpaqueCells) {
  Display d = graphics();
  d.locate(21, 75);
  d.print("off", false);
  EXPECT_EQ(d.cursorColumn(), 78);
  d.locate(21, 75);
  d.print("on ", false);
  auto grid = plat::textGrid(d);
  EXPECT_EQ(grid[20].substr(74, 4), "on  ");
  // The blank erased the cell: no pixel of "f" is left at column 77.
  for (int y = 320; y < 336; ++y)
    for (int x = 8 * 76; x < 8 * 77; ++x) EXPECT_EQ(d.readPoint(x, y), 0);
  // Text at row 14, column 61 starts at pixel (480, 208).
  d.colour(14);
  d.locate(14, 61);
  d.print("|");
  bool inked = false;
  for (int y = 208; y < 224; ++y) inked |= d.readPoint(483, y) == 14 || d.readPoint(484, y) == 14;
  EXPECT_TRUE(inked);
  EXPECT_EQ(d.cursorRow(), 15);
  EXPECT_EQ(d.cursorColumn(), 1);
}

// Printing into the last column wraps at once, as on a PC: the next print and a locate with
// the column only go on in the next row, and a line end adds no empty row.
TEST(Display, PrintingIntoTheLastColumnWraps) {
  Display d = graphics();
  d.locate(3, 75);
  d.print("ABCDEF", false);
  EXPECT_EQ(d.cursorRow(), 4);
  EXPECT_EQ(d.cursorColumn(), 1);
  d.print("G", false);
  d.locateColumn(5);
  d.print("H");
  d.print(std::string(80, 'x'));
  d.print("y");
  const auto grid = plat::textGrid(d);
  EXPECT_EQ(grid[2].substr(74), "ABCDEF");
  EXPECT_EQ(grid[3].substr(0, 5), "G   H");
  EXPECT_EQ(grid[4], std::string(80, 'x'));
  EXPECT_EQ(grid[5].substr(0, 1), "y");
  // On the last row a line that fills it stays (a hint along the bottom); what is printed after
  // it scrolls the screen up first.
  d.locate(30, 1);
  d.print(std::string(80, 'z'), false);
  EXPECT_EQ(d.cursorRow(), 30);
  EXPECT_EQ(d.cursorColumn(), 80);
  EXPECT_EQ(plat::textGrid(d)[29], std::string(80, 'z'));
  d.print("!", false);
  EXPECT_EQ(plat::textGrid(d)[28], std::string(80, 'z'));
  EXPECT_EQ(plat::textGrid(d)[29].substr(0, 2), "! ");
  EXPECT_EQ(d.cursorColumn(), 2);
}

TEST(Display, PrintingPastTheLastRowScrolls) {
  Display d;
  d.setScreenMode(ScreenMode::Text);
  d.print("first");
  d.locate(25, 1);
  d.print("last");
  EXPECT_EQ(d.cursorRow(), 25);
  EXPECT_EQ(d.textCell(24, 1).ch, 'l');
  EXPECT_EQ(d.textCell(1, 1).ch, ' ');
  EXPECT_EQ(plat::textGrid(d)[23].substr(0, 4), "last");
}

TEST(Display, CircleWithAspectIsAFlatEllipse) {
  Display d;
  d.setScreenMode(ScreenMode::Vga256);
  d.circle(160, 100, 40, 9, 0.5);
  EXPECT_EQ(d.readPoint(200, 100), 9);
  EXPECT_EQ(d.readPoint(120, 100), 9);
  EXPECT_EQ(d.readPoint(160, 80), 9);
  EXPECT_EQ(d.readPoint(160, 120), 9);
  EXPECT_EQ(d.readPoint(160, 79), 0);
  EXPECT_EQ(d.readPoint(160, 100), 0);
  Display g = graphics();
  g.circle(320, 240, 50, 2);
  EXPECT_EQ(g.readPoint(320, 190), 2);
  EXPECT_EQ(g.readPoint(370, 240), 2);
  // An aspect above 1 makes the vertical radius the longer one; the given one stays horizontal.
  g.circle(200, 200, 10, 3, 2.0);
  EXPECT_EQ(g.readPoint(210, 200), 3);
  EXPECT_EQ(g.readPoint(200, 220), 3);
  EXPECT_EQ(g.readPoint(200, 180), 3);
}

TEST(Display, RealCoordinatesRoundHalvesToEven) {
  Display d = graphics();
  d.plotPoint(135.5, 10.5, 4);
  d.plotPoint(136.5, 11.5, 5);
  EXPECT_EQ(d.readPoint(136, 10), 4);
  EXPECT_EQ(d.readPoint(136, 12), 5);
  EXPECT_EQ(d.readPoint(137, 12), 0);
}

// Every drawing service takes reals and rounds them as plot point does: a burst line to
// (x + 8 sin a, y + 8 cos a) ends on the rounded pixel, not the cut one.
TEST(Display, LinesBoxesFillsAndReadsRoundRealCoordinates) {
  Display d = graphics();
  const double a = 0.75;
  d.line(100, 100, 100 + 8 * std::sin(a), 100 + 8 * std::cos(a), 9);  // to (105.45, 105.85)
  EXPECT_EQ(d.readPoint(105, 106), 9);
  EXPECT_EQ(d.readPoint(105, 105), 0);
  EXPECT_EQ(d.readPoint(105.4, 105.5), 9);  // read point rounds too: (105, 106)
  d.line(0.5, 300, 2.5, 300, 4);            // halves to even: 0 to 2
  EXPECT_EQ(d.readPoint(0, 300), 4);
  EXPECT_EQ(d.readPoint(2, 300), 4);
  EXPECT_EQ(d.readPoint(3, 300), 0);
  d.filledBox(10.5, 20.5, 12.5, 22.4, 5);  // (10, 20) to (12, 22)
  EXPECT_EQ(countAttribute(d, 5), 9);
  d.box(29.6, 40.2, 40.5, 50.5, 6);  // (30, 40) to (40, 50)
  EXPECT_EQ(d.readPoint(30, 40), 6);
  EXPECT_EQ(d.readPoint(40, 50), 6);
  EXPECT_EQ(d.readPoint(41, 50), 0);
  d.floodFill(35.4, 45.6, 7, 6);
  EXPECT_EQ(d.readPoint(39, 49), 7);
  EXPECT_EQ(d.readPoint(29, 45), 0);
}

// Coordinates and radii the 16-bit screen arithmetic cannot hold go to the error trap.
TEST(Display, OutOfRangeNumbersAreIllegalFunctionCalls) {
  Display d = graphics();
  std::vector<uint8_t> tile(Display::blockSize(20, 20));
  d.captureBlock(0, 0, 19, 19, tile);
  const double nan = std::nan("");
  const struct {
    const char* what;
    std::function<void()> call;
  } cases[] = {
      {"plot point 1e10", [&] { d.plotPoint(1e10, 5, 1); }},
      {"plot point NaN", [&] { d.plotPoint(nan, 5, 1); }},
      {"line", [&] { d.line(0, 0, 40000, 5, 1); }},
      {"box", [&] { d.box(-1e300, 0, 5, 5, 1); }},
      {"filled box", [&] { d.filledBox(0, 0, 5, 32767.5, 1); }},
      {"flood fill", [&] { d.floodFill(1e20, 5, 1, 2); }},
      {"read point", [&] { d.readPoint(5, -32769); }},
      {"circle radius 55000", [&] { d.circle(100, 100, 55000, 1); }},
      {"circle aspect", [&] { d.circle(100, 100, 10, 1, 1e9); }},
      {"circle NaN radius", [&] { d.circle(100, 100, nan, 1); }},
      {"circle centre", [&] { d.circle(-1e6, 100, 10, 1); }},
      {"put block", [&] { d.putBlock(1e12, 0.0, tile, 0, PutAction::Copy); }},
  };
  for (const auto& c : cases) {
    try {
      c.call();
      ADD_FAILURE() << c.what << " was accepted";
    } catch (const plat::ServiceError& e) {
      EXPECT_EQ(e.reason(), "illegal function call") << c.what;
    }
  }
  EXPECT_EQ(countAttribute(d, 0), 640 * 480);
  // The largest that fit are drawn, clipped to the screen.
  d.line(-32768, 240, 32767, 240, 3);
  d.circle(320, 240, 32767, 2);
  EXPECT_EQ(d.readPoint(0, 240), 3);
  EXPECT_EQ(d.readPoint(639, 240), 3);
}

TEST(Display, ColoursOutsideTheModeAreRefused) {
  Display d = graphics();
  EXPECT_THROW(d.filledBox(0, 0, 9, 9, 16), plat::ServiceError);
  EXPECT_THROW(d.line(0, 0, 9, 9, -1), plat::ServiceError);
  EXPECT_THROW(d.box(0, 0, 9, 9, 99), plat::ServiceError);
  EXPECT_THROW(d.circle(50, 50, 9, 300), plat::ServiceError);
  EXPECT_THROW(d.floodFill(5, 5, 20, 15), plat::ServiceError);
  EXPECT_EQ(countAttribute(d, 0), 640 * 480);
  Display v;
  v.setScreenMode(ScreenMode::Vga256);
  v.filledBox(0, 0, 9, 9, 200);
  EXPECT_EQ(v.readPoint(5, 5), 200);
}

TEST(Display, BlocksRoundTripInThePlanarLayout) {
  Display d = graphics();
  for (int x = 0; x < 20; ++x)
    for (int y = 0; y < 20; ++y) d.plotPoint(100 + x, 50 + y, (x + y) % 16);
  EXPECT_EQ(Display::blockSize(20, 20), 244u);
  EXPECT_EQ(Display::blockSize(140, 20), 1444u);
  std::vector<uint8_t> block(324, 0xAA);
  d.captureBlock(100, 50, 119, 69, block);
  EXPECT_EQ(block[0], 20);
  EXPECT_EQ(block[2], 20);
  EXPECT_EQ(block[244], 0xAA);  // nothing written past the block
  // Row 0: pixel x has attribute x % 16; plane 0 of pixels 0..7 is 0,1,0,1,... = 0b01010101.
  EXPECT_EQ(block[4], 0x55);
  EXPECT_EQ(block[4 + 3], 0x33);  // plane 1 of pixels 0..7 (three bytes per plane row)
  // Put back elsewhere, the block shows the same pixels.
  d.putBlock(300, 300, block, 0, PutAction::Copy);
  for (int x = 0; x < 20; ++x)
    for (int y = 0; y < 20; ++y) ASSERT_EQ(d.readPoint(300 + x, 300 + y), (x + y) % 16);
  EXPECT_THROW(d.captureBlock(630, 0, 649, 19, block), plat::ServiceError);
  std::vector<uint8_t> small(100);
  EXPECT_THROW(d.captureBlock(0, 0, 19, 19, small), plat::ServiceError);
}

TEST(Display, XorPutTwiceRestoresTheScreen) {
  Display d = graphics();
  d.filledBox(0, 0, 639, 479, 6);
  d.line(0, 0, 639, 479, 9);
  std::vector<uint8_t> block(Display::blockSize(30, 10));
  Display src = graphics();
  for (int x = 0; x < 30; ++x) src.plotPoint(x, x % 10, 13);
  src.captureBlock(0, 0, 29, 9, block);
  std::vector<plat::Rgb> before, after;
  d.render(before);
  d.putBlock(5, 5, block, 0, PutAction::Xor);
  EXPECT_EQ(d.readPoint(5, 5), 6 ^ 13);
  d.putBlock(5, 5, block, 0, PutAction::Xor);
  d.render(after);
  EXPECT_EQ(before, after);
  d.putBlock(5, 5, block, 0, PutAction::Copy);
  EXPECT_EQ(d.readPoint(6, 5), 0);
  EXPECT_EQ(d.readPoint(6, 6), 13);
  EXPECT_THROW(d.putBlock(620, 5, block, 0, PutAction::Copy), plat::ServiceError);
}

TEST(Display, PaletteRecoloursWhatIsDrawn) {
  Display d = graphics();
  d.plotPoint(1, 1, 7);
  d.plotPoint(2, 1, 20);  // above 15: drawn as 15
  EXPECT_EQ(d.readPoint(2, 1), 15);
  EXPECT_EQ(d.displayedColour(7), (plat::Rgb{170, 170, 170}));
  d.setPalette(7, plat::paletteValue(63, 0, 0));
  std::vector<plat::Rgb> px;
  d.render(px);
  EXPECT_EQ(px[640 + 1], (plat::Rgb{255, 0, 0}));
  d.restoreDefaultPalette();
  EXPECT_EQ(d.displayedColour(7), (plat::Rgb{170, 170, 170}));
  EXPECT_THROW(d.setPalette(3, plat::paletteValue(64, 0, 0)), plat::ServiceError);
  // Text screen: 6-bit colour numbers; 56 is dark grey.
  Display t;
  t.setScreenMode(ScreenMode::Text);
  t.setPalette(7, 56);
  EXPECT_EQ(t.displayedColour(7), (plat::Rgb{85, 85, 85}));
}

TEST(Display, VgaDefaultPaletteStartsWithTheSixteenColours) {
  auto p = plat::defaultPalette(ScreenMode::Vga256);
  ASSERT_EQ(p.size(), 256u);
  EXPECT_EQ(p[9], plat::paletteValue(21, 21, 63));
  EXPECT_EQ(p[16], 0);
  EXPECT_EQ(p[31], plat::paletteValue(63, 63, 63));
  EXPECT_EQ(p[32], plat::paletteValue(0, 0, 63));
  EXPECT_EQ(p[40], plat::paletteValue(63, 0, 0));
  EXPECT_EQ(p[255], 0);
}
