// SPDX-License-Identifier: GPL-3.0-or-later
#include "presentation/scroll_text.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "shared/image.h"
#include "shared/scroll_items.h"

namespace game {

namespace {

constexpr int edgeAttribute = 139;  // the dark pixel at the ragged edges
constexpr int inkAttribute = 16;    // black: the invisible print the lines are copied from
constexpr int channel = 1;

// The roll, 189 x 15 pixels, and the parchment area (96, 25)-(232, 175), 137 x 151 pixels, as
// blocks of the 256-colour screen.
constexpr size_t rollBufferSize = 2840;
constexpr size_t textAreaBufferSize = 20692;
constexpr int rollLeft = 70, rollRight = 258;
constexpr int parchmentLeft = 96, parchmentRight = 232;
// Fidelity: a scroll text line longer than 16 characters.
constexpr int textLeft = 104, textCut = 222;  // text from x = 104 on, cut at x = 222
constexpr int bottomRow = 175;

// Fidelity: the scroll texts keep their pace in real time.
// The pauses keep a steady pace in real time: each ends a fixed time after the one before, so
// the time the drawing takes in between is not added. Only a pause that is already far behind
// (the window was held, say) starts the count afresh, so that no burst makes up for it.
struct Pace {
  double next = -1;
};

void pause(plat::Machine& m, Pace& pace, double weight) {
  constexpr double furthestBehind = 0.1;
  const double now = m.clock.elapsed ? m.clock.elapsed() : 0.0;
  if (pace.next < 0 || now - pace.next > furthestBehind) pace.next = now;
  pace.next += weight * scrollPauseUnit;
  m.clock.waitUntilElapsed(pace.next);
}

int random5(plat::Machine& m) {
  return int(std::floor(m.clock.randomNumber() * 5));
}

// Real end points are rounded to the nearest pixel, halves to the even neighbour.
int nearest(double v) {
  return int(std::nearbyint(v));
}

void setPalette(plat::Display& screen) {
  screen.setPalette(parchmentAttribute, parchmentColour());
  const auto ends = rollEndColours();
  for (size_t i = 0; i < ends.size(); ++i) screen.setPalette(rollEndFirst + int(i), ends[i]);
}

void setShading(plat::Display& screen) {
  const auto shading = rollShadingColours();
  for (size_t i = 0; i < shading.size(); ++i)
    screen.setPalette(rollShadingFirst + int(i), shading[i]);
}

// The roll at the bottom of the screen, captured into `roll`.
void drawRoll(plat::Display& screen, shared::BlockBuffer& roll) {
  for (int y = 175; y <= 189; ++y) screen.line(parchmentLeft, y, parchmentRight, y, y + 60);
  for (int q = 0; q <= 11; ++q) {
    screen.circle(84, 182, q, 162 - q, 0.5);
    screen.circle(244, 182, q, 162 - q, 0.5);
  }
  for (int q = 0; q <= 11; ++q) {
    const int c = 150 + q;
    const int upper = nearest(178 + q / 3.0), lower = nearest(186 - q / 3.0);
    const int left = nearest(92 - q / 2.0), right = nearest(236 + q / 2.0);
    screen.line(left, upper, 95, upper, c);
    screen.line(left, lower, 95, lower, c);
    screen.line(right, upper, 233, upper, c);
    screen.line(right, lower, 233, lower, c);
  }
  screen.captureBlock(rollLeft, 175, rollRight, 189, roll.bytes());
}

// The upper roll moves up from the bottom and leaves parchment with ragged edges behind it.
void unroll(plat::Machine& m, Pace& pace, shared::BlockBuffer& roll) {
  plat::Display& screen = m.screen;
  for (int y = 160; y >= 10; --y) {
    screen.putBlock(rollLeft, y, roll.bytes(), 0, plat::PutAction::Copy);
    pause(m, pace, 0.2);
    const int a = random5(m), b = random5(m);
    const int r = y + 15;
    screen.line(parchmentLeft, r, parchmentLeft + a, r, 0);
    screen.plotPoint(97 + a, r, edgeAttribute);
    screen.line(parchmentRight, r, parchmentRight - b, r, 0);
    screen.plotPoint(231 - b, r, edgeAttribute);
    screen.line(98 + a, r, 230 - b, r, parchmentAttribute);
    screen.captureBlock(rollLeft, y, rollRight, y + 14, roll.bytes());
  }
}

std::string readWholeFile(plat::Files& files, int ch) {
  std::string bytes;
  for (int64_t left = files.length(ch); left > 0;) {
    const int count = int(std::min<int64_t>(left, 32767));
    bytes += files.readCharacters(count, ch);
    left -= count;
  }
  return bytes;
}

// The lines of the file rise over the parchment one pixel row at a time, until a key or the end
// of the file.
void scrollText(plat::Machine& m, KretState& s, const std::string& name, Pace& pace) {
  plat::Display& screen = m.screen;
  screen.colour(inkAttribute);
  const plat::Channel file =
      m.files.channelForReading(s.searchPath + name, channel, shared::largestScrollText);
  const std::string bytes = readWholeFile(m.files, file.number());
  size_t at = 0;
  const auto atEnd = [&] { return at >= bytes.size(); };

  shared::BlockBuffer area(textAreaBufferSize);
  size_t itemLength = 0;  // characters of the item as read; nothing is copied before the first
  int colour = 0;
  for (int row = 0;; ++row) {
    if (row == 9 && !atEnd()) {
      const std::string item = shared::readScrollItem(bytes, at);
      if (item.empty())
        throw plat::ServiceError("scroll text", "argument out of range: an empty item");
      const std::string plain = shared::unscrambleScrollItem(item);
      colour = uint8_t(plain[0]);
      itemLength = item.size();
      // Printed in black into the top text row, as the pattern the rows are copied from.
      screen.locate(1, 1);
      screen.print(plain.substr(1) + std::string(10, ' '));
      row = 0;
    }
    if (atEnd()) break;

    // One pixel row of the line onto the bottom row of the parchment; row 8 is the empty row
    // under the printed text, so every line is followed by one empty row. The copy stops at the
    // cut: what lies beyond it is covered by the right edge below.
    const int width = std::min(8 * int(itemLength), textCut - textLeft + 1);
    for (int x = 0; x < width; ++x) {
      const bool inked = screen.readPoint(x, row) != 0;
      screen.plotPoint(textLeft + x, bottomRow, inked ? colour : parchmentAttribute);
    }

    // The ragged edges of the new row; they also cut the text at x = 222.
    const int a = random5(m), b = random5(m);
    screen.line(parchmentLeft, bottomRow, parchmentLeft + a, bottomRow, 0);
    screen.line(97 + a, bottomRow, textLeft - 1, bottomRow, parchmentAttribute);
    screen.plotPoint(97 + a, bottomRow, edgeAttribute);
    screen.line(parchmentRight, bottomRow, parchmentRight - b, bottomRow, 0);
    screen.line(231 - b, bottomRow, textCut + 1, bottomRow, parchmentAttribute);
    screen.plotPoint(231 - b, bottomRow, edgeAttribute);

    // The parchment moves up one pixel row, over the bottom row of the upper roll.
    screen.captureBlock(parchmentLeft, 25, parchmentRight, bottomRow, area.bytes());
    pause(m, pace, 1);
    screen.putBlock(parchmentLeft, 24, area.bytes(), 0, plat::PutAction::Copy);

    if (!m.keys.pollKey().empty()) break;
  }
}

// The upper roll comes down and rolls the parchment up.
void rollUp(plat::Machine& m, Pace& pace) {
  plat::Display& screen = m.screen;
  m.files.closeAll();
  shared::BlockBuffer roll(rollBufferSize);
  screen.line(textLeft, 24, 224, 24, parchmentAttribute);
  screen.captureBlock(rollLeft, 10, rollRight, 24, roll.bytes());
  for (int y = 10; y <= 160; ++y) {
    screen.putBlock(rollLeft, y, roll.bytes(), 0, plat::PutAction::Copy);
    pause(m, pace, 0.2);
    screen.captureBlock(rollLeft, y, rollRight, y + 14, roll.bytes());
    screen.line(0, y, 319, y, 0);
  }
  screen.putBlock(rollLeft, 160, roll.bytes(), 0, plat::PutAction::Copy);
}

}  // namespace

int32_t parchmentColour() {
  return plat::paletteValue(60, 45, 30);
}

std::array<int32_t, 13> rollEndColours() {
  // Single-precision factors, multiplied in double precision as the FPU did: 12 x 4.4166665
  // stays just below 53.
  std::array<int32_t, 13> colours{};
  for (int q = 0; q <= 12; ++q) {
    const int red = 6 + int(std::floor(q * double(4.4166665f)));
    const int green = 2 + int(std::floor(q * double(1.9166666f)));
    colours[size_t(q)] = plat::paletteValue(red, green, 0);
  }
  return colours;
}

std::array<int32_t, 15> rollShadingColours() {
  // The sine is kept in single precision; the rest is worked out in double.
  std::array<int32_t, 15> colours{};
  const double k = 15 / (std::numbers::pi - 1.15);
  for (int y = 175; y <= 189; ++y) {
    const double v = float(std::sin((y - 170) / k));
    colours[size_t(y - 175)] = plat::paletteValue(int(std::floor(60 * v)), int(std::floor(45 * v)),
                                                  int(std::floor(30 * v)));
  }
  return colours;
}

void showScrollText(plat::Machine& m, KretState& s, const std::string& name) {
  plat::Display& screen = m.screen;
  screen.clearScreen();
  screen.setScreenMode(plat::ScreenMode::Vga256);
  m.clock.seedRandom(m.clock.timer());
  setPalette(screen);
  m.keys.flushKeys();
  setShading(screen);

  Pace pace;
  {
    shared::BlockBuffer roll(rollBufferSize);
    drawRoll(screen, roll);
    unroll(m, pace, roll);
  }
  scrollText(m, s, name, pace);
  rollUp(m, pace);
}

}  // namespace game
