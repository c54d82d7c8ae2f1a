// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The display: three screen modes kept as attribute buffers, drawn pixel-exactly, with the text
// cursor, the current colours and the palette. Backends turn it into displayed colours.
#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace plat {

enum class ScreenMode { Text, Graphics, Vga256 };
enum class PutAction { Copy, Xor };

// Packed palette colour value: red + 256 * green + 65536 * blue, components 0..63.
constexpr int32_t paletteValue(int r, int g, int b) {
  return r + 256 * g + 65536 * b;
}

struct Rgb {
  uint8_t r, g, b;
  bool operator==(const Rgb&) const = default;
};

class Display {
 public:
  Display();

  // Called before anything that ends the "console" phase (mode or palette change).
  std::function<void()> onActivate;
  // While set, text printed on the text screen is echoed here as well.
  std::function<void(std::string_view)> consoleEcho;
  // Shows the screen at once (the machine hands it to the backend).
  std::function<void()> onPresent;

  // Shows the screen as it is now, for pictures that stay only a frame (a flicker).
  void present() {
    if (onPresent) onPresent();
  }

  void setScreenMode(ScreenMode mode);
  void setTextWidth(int columns);  // only 80 is supported
  ScreenMode mode() const { return mode_; }
  int width() const { return width_; }    // pixels (text screen: 640)
  int height() const { return height_; }  // pixels (text screen: 400)
  int textRows() const;
  int textColumns() const;
  int cellHeight() const;  // 16 or 8

  void clearScreen();
  void colour(int foreground);
  void colour(int foreground, int background);
  int foreground() const { return fg_; }
  int background() const { return bg_; }
  void locate(int row, int column);
  void locateColumn(int column);
  int cursorRow() const { return row_; }
  int cursorColumn() const { return col_; }
  void print(std::string_view text, bool lineEnd = true);

  // Coordinates may be reals: they are rounded to the nearest pixel, halves to even. One that
  // does not fit the screen's arithmetic (beyond -32768..32767) is an illegal function call.
  void line(double x1, double y1, double x2, double y2, int colour);
  void box(double x1, double y1, double x2, double y2, int colour);
  void filledBox(double x1, double y1, double x2, double y2, int colour);
  void floodFill(double x, double y, int paint, int border);
  void plotPoint(double x, double y, int colour);
  int readPoint(double x, double y) const;  // -1 outside the screen
  // Radii too (the vertical one is radius * aspect), up to 32767.
  void circle(double x, double y, double radius, int colour, double aspect = 1.0);

  // Block images in the planar layout of the image files: width, height (16-bit words), then per
  // row the four planes of (W + 7) / 8 bytes. Offsets are byte offsets into the buffer.
  static size_t blockSize(int w, int h) { return 4 + size_t(h) * 4 * ((w + 7) / 8); }
  void captureBlock(int x1, int y1, int x2, int y2, std::span<uint8_t> buffer,
                    size_t offset = 0) const;
  void putBlock(int x, int y, std::span<const uint8_t> buffer, size_t offset, PutAction action);
  void putBlock(double x, double y, std::span<const uint8_t> buffer, size_t offset,
                PutAction action);

  void setPalette(int attribute, int32_t value);
  void restoreDefaultPalette();
  void setPaletteFromTable(std::span<const int32_t> table, int first);
  int32_t paletteEntry(int attribute) const { return palette_.at(attribute); }

  // Raw state for backends, the screen's read-back and tests.
  uint8_t attributeAt(int x, int y) const { return pixels_[size_t(y) * width_ + x]; }
  const uint8_t* attributeRow(int y) const { return pixels_.data() + size_t(y) * width_; }
  Rgb displayedColour(int attribute) const;
  // The screen as the player sees it: width() * height() colours.
  void render(std::vector<Rgb>& out) const;
  // Text screen cells.
  struct Cell {
    uint8_t ch = ' ';
    uint8_t attr = 7;  // foreground | background << 4
  };
  const Cell& textCell(int row, int column) const { return cells_[(row - 1) * 80 + (column - 1)]; }
  // Incremented by every change, so backends can skip unchanged frames.
  uint64_t changeCount() const { return changes_; }

 private:
  void activate();
  void setPixel(int x, int y, int attribute) {
    if (x >= 0 && y >= 0 && x < width_ && y < height_)
      pixels_[size_t(y) * width_ + x] = uint8_t(attribute);
  }
  void putGlyph(int row, int column, uint8_t ch);
  void newLine();
  void drawLine(int x1, int y1, int x2, int y2, int colour);
  void scrollUp();
  int maxAttribute() const { return mode_ == ScreenMode::Vga256 ? 255 : 15; }
  void checkRect(const char* service, int x1, int y1, int x2, int y2) const;
  void checkColour(const char* service, int colour) const;

  ScreenMode mode_ = ScreenMode::Text;
  int width_ = 640, height_ = 400;
  std::vector<uint8_t> pixels_;  // graphics modes
  std::vector<Cell> cells_;      // text screen, 25 x 80
  std::vector<int32_t> palette_;
  int fg_ = 7, bg_ = 0;
  int row_ = 1, col_ = 1;
  bool wrapPending_ = false;  // the last row's last column is printed (see print)
  uint64_t changes_ = 0;
  // The pixels a flood fill has reached, a bit each. Kept from fill to fill; each fill clears
  // only the rows the one before it marked, so that a small fill does not clear a whole screen.
  std::vector<uint64_t> fillMarks_;
  int fillTop_ = 0, fillBottom_ = -1;
};

// Text at a place of the text grid (row and column from 1), as LOCATE and then PRINT: with
// `lineEnd` the cursor goes on to the start of the next row, without it stays after the text.
inline void printAt(Display& screen, int row, int column, std::string_view text,
                    bool lineEnd = true) {
  screen.locate(row, column);
  screen.print(text, lineEnd);
}

// The default palettes of the three modes.
std::span<const int32_t> defaultPalette(ScreenMode mode);
// The colour a palette value of the graphics modes shows: each 6-bit component scaled to 0..255.
Rgb fromPaletteValue(int32_t value);

}  // namespace plat
