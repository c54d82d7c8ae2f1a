// SPDX-License-Identifier: GPL-3.0-or-later
#include "display.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>

#include "errors.h"
#include "font.h"

namespace plat {

namespace {

// Keeps the screen as attribute numbers, one byte a pixel in the graphics modes and character
// cells in the text mode, and turns them into colours through the palette only when a frame is
// rendered. A change of mode sets the size, buffers, drawing colours, palette and cursor together,
// so the drawing services can rely on these fitting each other. Those services first refuse a
// wrong mode or colour, then round their coordinates, then write attributes; lines and points are
// clipped at the edges, while blocks must lie wholly on the screen. Refusals leave by exception,
// and visible changes raise a counter that tells a backend to draw again.
constexpr int textRowsOfTextScreen = 25;
constexpr int textColumnsOfTextScreen = 80;

// Indexed by attribute number. Entry 6 has half the green of its neighbours' pattern, 42, 21, 0,
// which makes it brown; entry 6 of the text palette, 20, gives the same colour.
const std::array<int32_t, 16> egaColours = {
    paletteValue(0, 0, 0),    paletteValue(0, 0, 42),   paletteValue(0, 42, 0),
    paletteValue(0, 42, 42),  paletteValue(42, 0, 0),   paletteValue(42, 0, 42),
    paletteValue(42, 21, 0),  paletteValue(42, 42, 42), paletteValue(21, 21, 21),
    paletteValue(21, 21, 63), paletteValue(21, 63, 21), paletteValue(21, 63, 63),
    paletteValue(63, 21, 21), paletteValue(63, 21, 63), paletteValue(63, 63, 21),
    paletteValue(63, 63, 63)};

// The text screen's palette holds 6-bit colour numbers (rgbRGB).
const std::array<int32_t, 16> textColours = {0,  1,  2,  3,  4,  5,  20, 7,
                                             56, 57, 58, 59, 60, 61, 62, 63};

// The standard palette of the 320 x 200 256-colour mode: the 16 colours, a grey ramp, then nine
// rings of 24 hues (three intensities, three saturations each), then black.
std::array<int32_t, 256> makeVgaPalette() {
  std::array<int32_t, 256> p{};
  for (int i = 0; i < 16; ++i) p[i] = egaColours[i];
  const int greys[16] = {0, 5, 8, 11, 14, 17, 20, 24, 28, 32, 36, 40, 45, 50, 56, 63};
  for (int i = 0; i < 16; ++i) p[16 + i] = paletteValue(greys[i], greys[i], greys[i]);
  // Each row holds five rising levels for one ring: v[0] is the weakest component, v[4] the
  // strongest, and the middle three are the steps between two neighbouring corners of the hue
  // circle.
  const int ramps[9][5] = {{0, 16, 31, 47, 63}, {31, 39, 47, 55, 63}, {45, 49, 54, 58, 63},
                           {0, 7, 14, 21, 28},  {14, 17, 21, 24, 28}, {20, 22, 24, 26, 28},
                           {0, 4, 8, 12, 16},   {8, 10, 12, 14, 16},  {11, 12, 13, 15, 16}};
  int n = 32;
  for (const auto& v : ramps) {
    // Hue steps around the circle blue, magenta, red, yellow, green, cyan.
    for (int step = 0; step < 24; ++step) {
      // Six sides of four steps make the 24 hues; on each side one component moves while the other
      // two stay at an end of the ramp. In the first ring, step 5 gives side 1 and k 1, so red is
      // 63, green 0 and blue v[3] = 47.
      int side = step / 4, k = step % 4;
      int r = 0, g = 0, b = 0;
      switch (side) {
        case 0:
          r = v[k], g = v[0], b = v[4];
          break;
        case 1:
          r = v[4], g = v[0], b = v[4 - k];
          break;
        case 2:
          r = v[4], g = v[k], b = v[0];
          break;
        case 3:
          r = v[4 - k], g = v[4], b = v[0];
          break;
        case 4:
          r = v[0], g = v[4], b = v[k];
          break;
        default:
          r = v[0], g = v[4 - k], b = v[4];
          break;
      }
      // Nine rings of 24 entries fill 32 to 247.
      p[n++] = paletteValue(r, g, b);
    }
  }
  return p;  // 248..255 stay black
}

// Built on the first call and kept for the rest of the program, so a span over it stays valid
// after the call.
const std::array<int32_t, 256>& vgaPalette() {
  static const std::array<int32_t, 256> p = makeVgaPalette();
  return p;
}

// Adding 31, about half the divisor, rounds to the nearest value: 0 gives 0, 21 gives 85, 42 gives
// 170 and 63 gives 255.
uint8_t scale6(int v) {
  return uint8_t((v * 255 + 31) / 63);
}

// Each component has two bits, a strong one worth 42 and a weak one worth 21. The value 20 has
// bits 2 and 4 set: strong red and weak green, so 42, 21, 0 before scaling.
Rgb fromTextColour(int32_t v) {
  auto comp = [&](int hi, int lo) { return scale6(((v >> hi) & 1) * 42 + ((v >> lo) & 1) * 21); };
  return {comp(2, 5), comp(1, 4), comp(0, 3)};
}

// Never returns, so callers use it as a guard and go on below it with checked values.
[[noreturn]] void illegal(const char* service) {
  throw ServiceError(service, "illegal function call");
}

// Fidelity: line, box, filled box, flood fill, read point, plot point, put block and circle
// take real coordinates.
// Halves go to the even neighbour, as the PC's rounding of reals does. The screen's arithmetic
// is 16-bit: what does not fit is refused, not converted blindly.
int roundToPixel(const char* service, double v) {
  // Relies on the default rounding mode of the floating-point environment: 2.5 becomes 2 and 3.5
  // becomes 4.
  const double r = std::nearbyint(v);
  // The test is written as a negated "inside" so that a NaN, for which both comparisons are false,
  // is refused too. It looks at the rounded value: 32767.4 passes, 32767.5 does not.
  if (!(r >= -32768.0 && r <= 32767.0)) illegal(service);
  return int(r);
}

// The eight bits of a plane byte spread over eight pixel bytes (bit 7 to the leftmost pixel),
// each in bit 0, as one eight-byte word in memory order.
constexpr std::array<uint64_t, 256> spreadPlaneBits = [] {
  std::array<uint64_t, 256> table{};
  for (int bits = 0; bits < 256; ++bits) {
    for (int i = 0; i < 8; ++i) {
      // The shift depends on byte order because the word is later copied to memory as it stands:
      // the leftmost pixel must be the byte at the lowest address, which is the low byte only on a
      // little-endian machine.
      const int shift = std::endian::native == std::endian::little ? 8 * i : 8 * (7 - i);
      if (bits & (0x80 >> i)) table[size_t(bits)] |= uint64_t(1) << shift;
    }
  }
  return table;
}();

// The pixels of a block whose size and place are checked: `in` holds its rows, four bit planes
// a row in the 16-colour mode, a byte a pixel in the 256-colour one.
void copyBlockPixels(uint8_t* pixels, int width, int x, int y, const uint8_t* in, int w, int h,
                     bool planar, PutAction action) {
  // Bytes a row in one plane, rounded up: a block 10 pixels wide takes 2, so its four planes take
  // 8 bytes a row.
  const int bytes = (w + 7) / 8;
  for (int row = 0; row < h; ++row) {
    uint8_t* dst = pixels + size_t(y + row) * width + x;
    if (!planar) {
      if (action == PutAction::Copy) {
        std::copy_n(in, w, dst);
      } else {
        for (int px = 0; px < w; ++px) dst[px] ^= in[px];
      }
      in += w;
      continue;
    }
    // Eight pixels from a byte of each plane.
    for (int byte = 0; byte < bytes; ++byte) {
      // Plane 0 supplies bit 0 of the attribute and plane 3 supplies bit 3. Each pixel has a byte
      // of its own with only bit 0 set, so shifts of up to 3 cannot spill into a neighbour.
      const uint64_t eight = spreadPlaneBits[in[byte]] | spreadPlaneBits[in[bytes + byte]] << 1 |
                             spreadPlaneBits[in[2 * bytes + byte]] << 2 |
                             spreadPlaneBits[in[3 * bytes + byte]] << 3;
      uint8_t* out = dst + 8 * byte;
      // The last byte of a row may be only partly used: at width 10 the second byte has n = 2.
      // Writing a whole word there would overwrite pixels to the right of the block, or the start
      // of the next screen row.
      const int n = std::min(8, w - 8 * byte);
      if (n == 8) {
        uint64_t now = eight;
        if (action == PutAction::Xor) {
          // Copied with memcpy because the place on the screen need not be aligned for an
          // eight-byte word.
          std::memcpy(&now, out, 8);
          now ^= eight;
        }
        std::memcpy(out, &now, 8);
        continue;
      }
      uint8_t attrs[8];
      std::memcpy(attrs, &eight, 8);
      for (int i = 0; i < n; ++i) out[i] = action == PutAction::Copy ? attrs[i] : out[i] ^ attrs[i];
    }
    in += 4 * bytes;
  }
}

}  // namespace

// Red is in the lowest byte: 0x00152A has red 42, green 21 and blue 0, and shows as 170, 85, 0.
Rgb fromPaletteValue(int32_t v) {
  return {scale6(v & 63), scale6((v >> 8) & 63), scale6((v >> 16) & 63)};
}

// The spans refer to tables that outlive the call. Their length, 16 or 256, becomes the size of
// the display's palette and so the limit for attributes in setPalette.
std::span<const int32_t> defaultPalette(ScreenMode mode) {
  switch (mode) {
    case ScreenMode::Text:
      return textColours;
    case ScreenMode::Graphics:
      return egaColours;
    default:
      return vgaPalette();
  }
}

// The cells are allocated once and stay in every mode. The palette must match the initial text
// mode, because a program may print before it ever sets a mode.
Display::Display() : cells_(textRowsOfTextScreen * textColumnsOfTextScreen) {
  palette_.assign(textColours.begin(), textColours.end());
}

void Display::activate() {
  if (onActivate) onActivate();
}

void Display::setScreenMode(ScreenMode mode) {
  // Runs before any state changes, so the callback still finds the old mode.
  activate();
  mode_ = mode;
  switch (mode) {
    case ScreenMode::Text:
      width_ = 640, height_ = 400;
      break;
    case ScreenMode::Graphics:
      width_ = 640, height_ = 480;
      break;
    case ScreenMode::Vga256:
      width_ = 320, height_ = 200;
      break;
  }
  // The text mode has no pixels at all, which is why the pixel services must refuse it before they
  // index the buffer.
  pixels_.assign(mode == ScreenMode::Text ? 0 : size_t(width_) * height_, 0);
  fg_ = mode == ScreenMode::Text ? 7 : 15;
  bg_ = 0;
  for (Cell& c : cells_) c = Cell{' ', 7};
  auto def = defaultPalette(mode);
  palette_.assign(def.begin(), def.end());
  row_ = col_ = 1;
  wrapPending_ = false;
  ++changes_;
}

void Display::setTextWidth(int columns) {
  if (columns != 80) illegal("set text width");
}

// The rows follow from the pixel height: 480 / 16 = 30, 400 / 16 = 25 and 200 / 8 = 25. The
// scrolling and glyph code depends on this exact fit.
int Display::textRows() const {
  return mode_ == ScreenMode::Graphics ? 30 : 25;
}
int Display::textColumns() const {
  return mode_ == ScreenMode::Vga256 ? 40 : 80;
}
int Display::cellHeight() const {
  return mode_ == ScreenMode::Vga256 ? 8 : 16;
}

void Display::clearScreen() {
  if (mode_ == ScreenMode::Text) {
    // Blank cells take the current colours, so foreground 7 on background 1 fills the screen with
    // attribute 0x17. The graphics modes clear to attribute 0 whatever the background is.
    for (Cell& c : cells_) c = Cell{' ', uint8_t(fg_ | (bg_ << 4))};
  } else {
    std::fill(pixels_.begin(), pixels_.end(), 0);
  }
  row_ = col_ = 1;
  wrapPending_ = false;
  ++changes_;
}

void Display::colour(int foreground) {
  if (mode_ == ScreenMode::Text) {
    // Values 16 to 31 are accepted but lose their top bit, so 20 is stored as 4; a cell has just
    // four bits for the foreground.
    if (foreground < 0 || foreground > 31) illegal("colour");
    fg_ = foreground & 15;
  } else {
    if (foreground < 0 || foreground > maxAttribute()) illegal("colour");
    fg_ = foreground;
  }
}

void Display::colour(int foreground, int background) {
  colour(foreground);
  // The graphics modes ignore the background without checking it. On the text screen 8 to 15 fold
  // to 0 to 7, the range that render reads back.
  if (mode_ == ScreenMode::Text) {
    if (background < 0 || background > 15) illegal("colour");
    bg_ = background & 7;
  }
}

void Display::locate(int row, int column) {
  if (row < 1 || row > textRows()) illegal("locate");
  // Checks the column, and may throw, before the row is stored, so a refused position leaves the
  // cursor where it was.
  locateColumn(column);
  row_ = row;
  wrapPending_ = false;
}

void Display::locateColumn(int column) {
  if (column < 1 || column > textColumns()) illegal("locate");
  col_ = column;
  wrapPending_ = false;
}

void Display::scrollUp() {
  if (mode_ == ScreenMode::Text) {
    // Source and destination overlap; moving forwards is right because the destination lies before
    // the source.
    std::move(cells_.begin() + 80, cells_.end(), cells_.begin());
    std::fill(cells_.end() - 80, cells_.end(), Cell{' ', uint8_t(fg_ | (bg_ << 4))});
  } else {
    // One text row in pixels: 640 * 16 = 10240 bytes, or 320 * 8 = 2560.
    size_t band = size_t(width_) * cellHeight();
    std::move(pixels_.begin() + band, pixels_.end(), pixels_.begin());
    std::fill(pixels_.end() - band, pixels_.end(), 0);
  }
  ++changes_;
}

void Display::newLine() {
  wrapPending_ = false;
  col_ = 1;
  if (row_ < textRows()) {
    ++row_;
  } else {
    scrollUp();
  }
}

// The position must lie on the text grid, since nothing is clipped here. In the graphics modes the
// unset pixels of the glyph are written as 0, so new text replaces what was below it.
void Display::putGlyph(int row, int column, uint8_t ch) {
  if (mode_ == ScreenMode::Text) {
    cells_[(row - 1) * 80 + (column - 1)] = Cell{ch, uint8_t(fg_ | (bg_ << 4))};
    return;
  }
  int x0 = 8 * (column - 1), y0 = cellHeight() * (row - 1);
  // Generic because the two fonts have glyphs of different heights; the glyph's own size sets the
  // number of rows.
  auto draw = [&](const auto& glyph) {
    for (size_t y = 0; y < glyph.size(); ++y) {
      uint8_t* p = &pixels_[size_t(y0 + int(y)) * width_ + x0];
      for (int x = 0; x < 8; ++x) p[x] = (glyph[y] & (0x80 >> x)) ? uint8_t(fg_) : 0;
    }
  };
  if (cellHeight() == 16) {
    draw(font::glyph16(ch));
  } else {
    draw(font::glyph8(ch));
  }
}

void Display::print(std::string_view text, bool lineEnd) {
  if (mode_ == ScreenMode::Text && consoleEcho) {
    std::string out;
    for (char c : text) out += font::toUtf8(uint8_t(c));
    if (lineEnd) out += '\n';
    consoleEcho(out);
  }
  // Fidelity: printing into the last column.
  // After the last column the cursor goes on at the start of the next row, and a line end right
  // after that adds no empty row. On the last row the cursor stays in the last column until
  // more is printed (which scrolls the screen first): a hint that fills the bottom row does not
  // scroll the screen away.
  bool wrapped = false;
  for (char c : text) {
    // A wrap left pending by an earlier call is carried out here, just before the next character.
    // locate and clearScreen cancel it, so a program can fill the bottom row and then move away
    // without scrolling.
    if (wrapPending_) newLine();
    putGlyph(row_, col_, uint8_t(c));
    wrapped = col_ == textColumns();
    wrapPending_ = wrapped && row_ == textRows();
    if (wrapped && !wrapPending_) newLine();
    if (!wrapped) ++col_;
  }
  // `wrapped` speaks of the last character of this call alone. Empty text leaves it false, so
  // printing nothing with a line end still moves down a row.
  if (lineEnd && (!wrapped || wrapPending_)) newLine();
  ++changes_;
}

// Only modes with pixels pass. The limit is 15 or 255, which also keeps attributes within the
// palette.
void Display::checkColour(const char* service, int colour) const {
  if (mode_ == ScreenMode::Text || colour < 0 || colour > maxAttribute()) illegal(service);
}

void Display::line(double x1, double y1, double x2, double y2, int colour) {
  checkColour("line", colour);
  drawLine(roundToPixel("line", x1), roundToPixel("line", y1), roundToPixel("line", x2),
           roundToPixel("line", y2), colour);
}

// Bresenham's algorithm with one error term for all directions, dy being kept negative. From (0,
// 0) to (3, 1) the error starts at 2 and the points are (0, 0), (1, 0), (2, 1), (3, 1). Points off
// the screen are walked through too and dropped by setPixel, so the visible part keeps its exact
// slope.
void Display::drawLine(int x1, int y1, int x2, int y2, int colour) {
  int dx = std::abs(x2 - x1), dy = -std::abs(y2 - y1);
  int sx = x1 < x2 ? 1 : -1, sy = y1 < y2 ? 1 : -1;
  int err = dx + dy;
  for (;;) {
    setPixel(x1, y1, colour);
    if (x1 == x2 && y1 == y2) break;
    int e2 = 2 * err;
    if (e2 >= dy) err += dy, x1 += sx;
    if (e2 <= dx) err += dx, y1 += sy;
  }
  ++changes_;
}

void Display::box(double x1r, double y1r, double x2r, double y2r, int colour) {
  checkColour("box", colour);
  // All four values are rounded before the first edge is drawn, so an illegal coordinate draws
  // nothing. The corners may come in any order.
  const int x1 = roundToPixel("box", x1r), y1 = roundToPixel("box", y1r);
  const int x2 = roundToPixel("box", x2r), y2 = roundToPixel("box", y2r);
  drawLine(x1, y1, x2, y1, colour);
  drawLine(x1, y2, x2, y2, colour);
  drawLine(x1, y1, x1, y2, colour);
  drawLine(x2, y1, x2, y2, colour);
}

void Display::filledBox(double x1r, double y1r, double x2r, double y2r, int colour) {
  checkColour("filled box", colour);
  const int x1 = roundToPixel("filled box", x1r), y1 = roundToPixel("filled box", y1r);
  const int x2 = roundToPixel("filled box", x2r), y2 = roundToPixel("filled box", y2r);
  // Sorted and clipped in one go: -5 to 10 becomes 0 to 10. A box wholly outside ends with left >
  // right or top > bottom, and the loop does not run.
  int left = std::max(std::min(x1, x2), 0), right = std::min(std::max(x1, x2), width_ - 1);
  int top = std::max(std::min(y1, y2), 0), bottom = std::min(std::max(y1, y2), height_ - 1);
  for (int y = top; left <= right && y <= bottom; ++y)
    std::fill_n(pixels_.begin() + ptrdiff_t(size_t(y) * width_ + left), right - left + 1,
                uint8_t(colour));
  ++changes_;
}

void Display::floodFill(double xr, double yr, int paint, int border) {
  checkColour("flood fill", paint);
  checkColour("flood fill", border);
  const int x = roundToPixel("flood fill", xr), y = roundToPixel("flood fill", yr);
  // A start outside the screen or on the border colour is no error: nothing is filled.
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
  if (pixels_[size_t(y) * width_ + x] == border) return;
  // Scanline fill of the area that pixels of the border colour enclose.
  // One mark per pixel, a bit each, kept between fills: only the rows the last fill marked
  // are cleared, so many small fills stay cheap and the marks stay small.
  const size_t words = (pixels_.size() + 63) / 64;
  // A different size means a different mode, or the first fill, and calls for a fresh, cleared set
  // of marks.
  if (fillMarks_.size() != words) {
    fillMarks_.assign(words, 0);
  } else if (fillTop_ <= fillBottom_) {
    // Whole words around the marked rows are cleared. At width 640 a row is exactly 10 words, so
    // rows 3 to 4 clear from word 30 up to word 50, the latter being a spare one that the limit
    // keeps inside the vector.
    const size_t from = size_t(fillTop_) * width_ / 64;
    const size_t to = std::min(words, (size_t(fillBottom_) + 1) * width_ / 64 + 1);
    std::fill(fillMarks_.begin() + ptrdiff_t(from), fillMarks_.begin() + ptrdiff_t(to), 0);
  }
  fillTop_ = y, fillBottom_ = y;
  auto marked = [&](size_t i) { return (fillMarks_[i / 64] >> (i % 64)) & 1; };
  std::vector<std::pair<int, int>> stack{{x, y}};
  // The marks are needed beside the border test: painted pixels are usually not of the border
  // colour, so without marks they would count as open again and the fill would not end.
  auto open = [&](int px, int py) {
    size_t i = size_t(py) * width_ + px;
    return !marked(i) && pixels_[i] != border;
  };
  while (!stack.empty()) {
    auto [sx, sy] = stack.back();
    stack.pop_back();
    // Another run may have filled this pixel after it was pushed.
    if (!open(sx, sy)) continue;
    int left = sx, right = sx;
    // Must cover every row that gets marks, because the next fill clears just this range.
    fillTop_ = std::min(fillTop_, sy), fillBottom_ = std::max(fillBottom_, sy);
    while (left > 0 && open(left - 1, sy)) --left;
    while (right < width_ - 1 && open(right + 1, sy)) ++right;
    for (int px = left; px <= right; ++px) {
      size_t i = size_t(sy) * width_ + px;
      fillMarks_[i / 64] |= uint64_t(1) << (i % 64);
      pixels_[i] = uint8_t(paint);
    }
    for (int ny : {sy - 1, sy + 1}) {
      if (ny < 0 || ny >= height_) continue;
      bool inRun = false;
      for (int px = left; px <= right; ++px) {
        bool o = open(px, ny);
        // One seed for each open stretch is enough, as the run extends both ways from it when
        // popped. With a run from 2 to 9 and a border at 5 and 6 in the next row, the seeds are 2
        // and 7.
        if (o && !inRun) stack.push_back({px, ny});
        inRun = o;
      }
    }
  }
  ++changes_;
}

void Display::plotPoint(double x, double y, int colour) {
  if (mode_ == ScreenMode::Text) illegal("plot point");
  if (colour < 0) illegal("plot point");
  // Unlike the other drawing services, too large a colour is lowered to the mode's maximum instead
  // of refused: 20 plots as 15 in the 16-colour mode.
  if (mode_ == ScreenMode::Graphics && colour > 15) colour = 15;
  if (colour > 255) colour = 255;
  setPixel(roundToPixel("plot point", x), roundToPixel("plot point", y), colour);
  ++changes_;
}

int Display::readPoint(double xr, double yr) const {
  if (mode_ == ScreenMode::Text) illegal("read point");
  const int x = roundToPixel("read point", xr), y = roundToPixel("read point", yr);
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return -1;
  return pixels_[size_t(y) * width_ + x];
}

void Display::circle(double cx, double cy, double radius, int colour, double aspect) {
  checkColour("circle", colour);
  // Negated tests refuse NaN as well. A radius of 0 is allowed, an aspect of 0 is not.
  if (!(radius >= 0) || !(aspect > 0)) illegal("circle");
  // The radius is the horizontal one; the vertical one is radius * aspect. Both fit 16 bits, so
  // the integer arithmetic below cannot overflow.
  const int x0 = roundToPixel("circle", cx), y0 = roundToPixel("circle", cy);
  const long long rx = roundToPixel("circle", radius), ry = roundToPixel("circle", radius * aspect);
  auto plot4 = [&](long long x, long long y) {
    setPixel(int(x0 + x), int(y0 + y), colour);
    setPixel(int(x0 - x), int(y0 + y), colour);
    setPixel(int(x0 + x), int(y0 - y), colour);
    setPixel(int(x0 - x), int(y0 - y), colour);
  };
  // A radius that rounds to 0 flattens the ellipse to a line: radius 5 with aspect 0.05 gives ry =
  // 0 and a horizontal line. With both at 0 it is a single point.
  if (rx == 0 || ry == 0) {
    drawLine(int(x0 - rx), int(y0 - ry), int(x0 + rx), int(y0 + ry), colour);
    return;
  }
  // Midpoint ellipse, in exact integer arithmetic.
  long long a2 = rx * rx, b2 = ry * ry;
  // The first loop covers the flat part, where x moves at each step and y only sometimes. px and
  // py hold 2 * b2 * x and 2 * a2 * y; once px reaches py the curve is steeper than 45 degrees.
  // With both radii 5 it plots (0, 5), (1, 5), (2, 5), (3, 4) and stops at (4, 3).
  long long x = 0, y = ry;
  long long px = 0, py = 2 * a2 * y;
  long long p = b2 - a2 * ry + a2 / 4;
  while (px < py) {
    plot4(x, y);
    ++x;
    px += 2 * b2;
    if (p < 0) {
      p += b2 + px;
    } else {
      --y;
      py -= 2 * a2;
      p += b2 + px - py;
    }
  }
  // The decision value is set anew for the steep part, where y moves at each step. In the same
  // example it starts at -18, and the loop plots (4, 3), (5, 2), (5, 1), (5, 0).
  p = (long long)(b2 * (x + 0.5) * (x + 0.5) + a2 * (y - 1) * (y - 1) - a2 * b2);
  while (y >= 0) {
    plot4(x, y);
    --y;
    py -= 2 * a2;
    if (p > 0) {
      p += a2 - py;
    } else {
      ++x;
      px += 2 * b2;
      p += a2 - py + px;
    }
  }
  ++changes_;
}

void Display::checkRect(const char* service, int x1, int y1, int x2, int y2) const {
  if (mode_ == ScreenMode::Text) illegal(service);
  // Both corners belong to the rectangle, so x2 may be at most width - 1. Nothing is clipped: the
  // block code indexes pixels directly and relies on this.
  if (x1 < 0 || y1 < 0 || x2 >= width_ || y2 >= height_ || x1 > x2 || y1 > y2) illegal(service);
}

void Display::captureBlock(int x1, int y1, int x2, int y2, std::span<uint8_t> buffer,
                           size_t offset) const {
  if (x1 > x2) std::swap(x1, x2);
  if (y1 > y2) std::swap(y1, y2);
  checkRect("capture block", x1, y1, x2, y2);
  int w = x2 - x1 + 1, h = y2 - y1 + 1;
  bool planar = mode_ == ScreenMode::Graphics;
  size_t size = planar ? blockSize(w, h) : 4 + size_t(w) * h;
  // The offset is compared first, so the unsigned subtraction cannot wrap round.
  if (offset > buffer.size() || buffer.size() - offset < size) illegal("capture block");
  uint8_t* out = buffer.data() + offset;
  // In the 256-colour mode the width word counts bits, so 16 pixels are stored as 128; putBlock
  // divides by 8 again. The words are written low byte first.
  int widthWord = planar ? w : w * 8;
  out[0] = uint8_t(widthWord), out[1] = uint8_t(widthWord >> 8);
  out[2] = uint8_t(h), out[3] = uint8_t(h >> 8);
  out += 4;
  int bytes = (w + 7) / 8;
  for (int y = 0; y < h; ++y) {
    const uint8_t* row = &pixels_[size_t(y1 + y) * width_ + x1];
    if (!planar) {
      std::copy(row, row + w, out);
      out += w;
      continue;
    }
    for (int plane = 0; plane < 4; ++plane) {
      for (int b = 0; b < bytes; ++b) {
        uint8_t v = 0;
        for (int bit = 0; bit < 8; ++bit) {
          int x = b * 8 + bit;
          // Testing x < w first keeps the read inside the block, and the spare bits of the last
          // byte stay 0.
          if (x < w && (row[x] >> plane & 1)) v |= uint8_t(0x80 >> bit);
        }
        *out++ = v;
      }
    }
  }
}

void Display::putBlock(int x, int y, std::span<const uint8_t> buffer, size_t offset,
                       PutAction action) {
  if (mode_ == ScreenMode::Text) illegal("put block");
  // The four header bytes must be there before the size can be read from them; the full size is
  // then checked against the rest of the buffer.
  if (offset > buffer.size() || buffer.size() - offset < 4) illegal("put block");
  const uint8_t* in = buffer.data() + offset;
  bool planar = mode_ == ScreenMode::Graphics;
  int widthWord = in[0] | in[1] << 8, h = in[2] | in[3] << 8;
  int w = planar ? widthWord : widthWord / 8;
  size_t size = planar ? blockSize(w, h) : 4 + size_t(w) * h;
  if (buffer.size() - offset < size) illegal("put block");
  // Also catches a width word below 8 in the 256-colour mode, which divides down to 0.
  if (w == 0 || h == 0) illegal("put block");
  checkRect("put block", x, y, x + w - 1, y + h - 1);
  copyBlockPixels(pixels_.data(), width_, x, y, in + 4, w, h, planar, action);
  ++changes_;
}

void Display::putBlock(double x, double y, std::span<const uint8_t> buffer, size_t offset,
                       PutAction action) {
  putBlock(roundToPixel("put block", x), roundToPixel("put block", y), buffer, offset, action);
}

void Display::setPalette(int attribute, int32_t value) {
  activate();
  if (attribute < 0 || attribute >= int(palette_.size())) illegal("set palette");
  if (mode_ == ScreenMode::Text) {
    if (value < 0 || value > 63) illegal("set palette");
  } else if (value < 0 || (value & ~0x3F3F3F) != 0) {
    // A bit outside the mask means that a component is above 63.
    illegal("set palette");
  }
  // Pixels hold attribute numbers, so what is already drawn in this attribute changes colour at
  // the next render.
  palette_[attribute] = value;
  ++changes_;
}

void Display::restoreDefaultPalette() {
  activate();
  auto def = defaultPalette(mode_);
  palette_.assign(def.begin(), def.end());
  ++changes_;
}

// Changes attributes 0 to 15 only, also when the palette has 256 entries. Entries are checked as
// they are reached, so those before an illegal one are already set.
void Display::setPaletteFromTable(std::span<const int32_t> table, int first) {
  if (first < 0 || size_t(first) + 16 > table.size()) illegal("set palette from table");
  for (int i = 0; i < 16; ++i) setPalette(i, table[first + i]);
}

Rgb Display::displayedColour(int attribute) const {
  int32_t v = palette_.at(attribute);
  return mode_ == ScreenMode::Text ? fromTextColour(v) : fromPaletteValue(v);
}

void Display::render(std::vector<Rgb>& out) const {
  out.resize(size_t(width_) * height_);
  if (mode_ != ScreenMode::Text) {
    Rgb colours[256] = {};
    // Looks each palette entry up once instead of once per pixel. Entries beyond a 16-colour
    // palette stay black.
    for (size_t i = 0; i < palette_.size(); ++i) colours[i] = displayedColour(int(i));
    for (size_t i = 0; i < pixels_.size(); ++i) out[i] = colours[pixels_[i]];
    return;
  }
  for (int row = 0; row < 25; ++row) {
    for (int col = 0; col < 80; ++col) {
      const Cell& c = cells_[row * 80 + col];
      // An attribute of 0x17 splits into foreground 7 and background 1. The 25 rows of 16 lines
      // and 80 columns of 8 pixels cover the 640 x 400 picture exactly.
      Rgb fore = displayedColour(c.attr & 15), back = displayedColour((c.attr >> 4) & 7);
      const auto& g = font::glyph16(c.ch);
      for (int y = 0; y < 16; ++y) {
        Rgb* dst = &out[size_t(row * 16 + y) * width_ + col * 8];
        for (int x = 0; x < 8; ++x) dst[x] = (g[y] & (0x80 >> x)) ? fore : back;
      }
    }
  }
}

}  // namespace plat
