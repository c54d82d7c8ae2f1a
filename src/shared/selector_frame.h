// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The selector frame of the choice screens (fields, graphics sets): a red band three pixels wide
// round a slot box, edged in light red, with a dot of changing colour running round it while the
// screen waits for a key, and cursor keys that move it over a grid of slots with wrapping.
#include <string>

#include "platform/pc/machine.h"

namespace shared {

// A frame's shape, as offsets from its origin (sx, sy).
struct FrameShape {
  int outerLeft, outerTop, outerRight, outerBottom;  // the light red edge outside
  int innerLeft, innerTop, innerRight, innerBottom;  // the light red edge on the slot box
  int fillX, fillY;                                  // where the band is filled
  int trackLeft, trackTop, trackRight, trackBottom;  // the running dot's rectangle
  int dotStartX, dotStartY;                          // the dot's offset when a screen starts
};

// The origins a frame can take: columns x0, x0 + xStep, ... and rows y0, y0 + yStep, ...
struct FrameGrid {
  int x0, xStep, columns;
  int y0, yStep, rows;
  int xLast() const { return x0 + xStep * (columns - 1); }
  int yLast() const { return y0 + yStep * (rows - 1); }
};

// Draws the frame at (sx, sy): both edges in colour 12, the band between them filled with 4.
// Drawing outside the screen is clipped.
void drawSelectorFrame(plat::Display& screen, const FrameShape& shape, int sx, int sy);
// Takes the frame away: band and outer edge black, the inner edge back to the slot box's 15.
void eraseSelectorFrame(plat::Display& screen, const FrameShape& shape, int sx, int sy);

// The running dot: its offset from the frame's origin and its direction (one of hx, hy is 0).
struct RunningDot {
  int dx = 0, dy = 0, hx = 1, hy = 0;
  static RunningDot start(const FrameShape& shape) {
    return {shape.dotStartX, shape.dotStartY, 1, 0};
  }
  // One step clockwise round the track, turning at its corners.
  void step(const FrameShape& shape);
  bool operator==(const RunningDot&) const = default;
};

// Program time between two steps of the running dot, so that on a fast machine it is a dot
// running round the frame (about one round a second on a field slot) and not a blur.
constexpr double dotStepSeconds = 0.005;

// Runs the dot round the frame at (sx, sy), one step per keyboard poll, each step plotted in
// colour 12 + a random 0 to 6 (above 15 drawn as 15), until a key comes; then wipes the dots
// with the band's colour 4 and returns the key. The dot keeps its place for the next call.
std::string runDotUntilKey(plat::Machine& m, const FrameShape& shape, int sx, int sy,
                           RunningDot& dot);

// Moves the origin by a cursor key's scan character, wrapping at the grid's ends; other keys
// leave it. An origin off the grid moves by the same steps and wraps when it passes an end.
void moveSelector(const FrameGrid& grid, char scanChar, int& sx, int& sy);

}  // namespace shared
