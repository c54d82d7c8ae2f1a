// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// When the window shows a new frame: as soon as the screen changed, but no sooner than one
// frame interval after the last frame shown; never while nothing changes.
#include <algorithm>

namespace plat::sdl {

class FramePacer {
 public:
  static constexpr double interval = 1.0 / 60.0;

  // Whether a frame is to be shown now.
  bool due(double now, bool changed) const { return changed && now >= lastShown_ + interval; }
  void shown(double now) { lastShown_ = now; }
  // How long an idle program may sleep (until `wakeAt`) when a change still waits to be shown.
  double wakeAt(double wakeAt, bool changed) const {
    return changed ? std::min(wakeAt, lastShown_ + interval) : wakeAt;
  }

 private:
  double lastShown_ = -interval;
};

}  // namespace plat::sdl
