// SPDX-License-Identifier: GPL-3.0-or-later
#include "selector_frame.h"

namespace shared {

namespace {
constexpr int edgeColour = 12, bandColour = 4, slotBoxColour = 15;
// Fidelity: pacing of the selectors' running dot.
// How far the dot may fall behind its pace and still catch up.
constexpr double dotCatchUpSeconds = 0.05;
}  // namespace

void drawSelectorFrame(plat::Display& screen, const FrameShape& f, int sx, int sy) {
  screen.box(sx + f.outerLeft, sy + f.outerTop, sx + f.outerRight, sy + f.outerBottom, edgeColour);
  screen.box(sx + f.innerLeft, sy + f.innerTop, sx + f.innerRight, sy + f.innerBottom, edgeColour);
  screen.floodFill(sx + f.fillX, sy + f.fillY, bandColour, edgeColour);
}

void eraseSelectorFrame(plat::Display& screen, const FrameShape& f, int sx, int sy) {
  screen.floodFill(sx + f.fillX, sy + f.fillY, 0, edgeColour);
  screen.box(sx + f.outerLeft, sy + f.outerTop, sx + f.outerRight, sy + f.outerBottom, 0);
  screen.box(sx + f.innerLeft, sy + f.innerTop, sx + f.innerRight, sy + f.innerBottom,
             slotBoxColour);
}

void RunningDot::step(const FrameShape& f) {
  dx += hx;
  dy += hy;
  if (hy == 0 && (dx == f.trackRight || dx == f.trackLeft)) {
    hx = 0;
    hy = dy == f.trackBottom ? -1 : 1;
  } else if (hx == 0 && (dy == f.trackBottom || dy == f.trackTop)) {
    hy = 0;
    hx = dx == f.trackRight ? -1 : 1;
  }
}

std::string runDotUntilKey(plat::Machine& m, const FrameShape& shape, int sx, int sy,
                           RunningDot& dot) {
  double nextStep = m.clock.elapsed();
  for (;;) {
    // Paced to program time: each step waits for its turn. Steps delayed a little (a frame
    // being shown) are caught up, so the pace holds; after a longer pause (a refusal sound)
    // the count starts afresh instead of racing round.
    m.clock.waitUntilElapsed(nextStep);
    nextStep += dotStepSeconds;
    if (m.clock.elapsed() - nextStep > dotCatchUpSeconds) nextStep = m.clock.elapsed();
    dot.step(shape);
    const int colour = edgeColour + int(m.clock.randomNumber() * 7);
    m.screen.plotPoint(sx + dot.dx, sy + dot.dy, colour);
    std::string key = m.keys.pollKey();
    if (key.empty()) continue;
    m.screen.box(sx + shape.trackLeft, sy + shape.trackTop, sx + shape.trackRight,
                 sy + shape.trackBottom, bandColour);
    return key;
  }
}

void moveSelector(const FrameGrid& g, char scanChar, int& sx, int& sy) {
  switch (scanChar) {
    case plat::scan::up:
      sy -= g.yStep;
      if (sy < g.y0) sy = g.yLast();
      break;
    case plat::scan::down:
      sy += g.yStep;
      if (sy > g.yLast()) sy = g.y0;
      break;
    case plat::scan::left:
      sx -= g.xStep;
      if (sx < g.x0) sx = g.xLast();
      break;
    case plat::scan::right:
      sx += g.xStep;
      if (sx > g.xLast()) sx = g.x0;
      break;
    default:
      break;
  }
}

}  // namespace shared
