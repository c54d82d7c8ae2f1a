// SPDX-License-Identifier: GPL-3.0-or-later
#include "headless_backend.h"

#include <algorithm>
#include <cmath>

#include "platform/pc/machine.h"

namespace plat {

namespace {

constexpr int64_t microsPerSecond = 1000000;
constexpr int64_t idleStep = 1000;  // an empty poll, a timer reading: 1 ms

// The first whole microsecond at or after `seconds`; a rounding error below a whole
// microsecond counts as that microsecond.
int64_t microsAtOrAfter(double seconds) {
  return int64_t(std::ceil(seconds * double(microsPerSecond) - timeTolerance * 1e6));
}

class HeadlessBackend : public Backend {
 public:
  void attach(Machine& machine) override { machine_ = &machine; }
  double elapsed() override { return double(micros_) / double(microsPerSecond); }
  void pump(bool idle) override {
    if (idle) advanceTo(micros_ + idleStep);
  }
  void idleUntil(double until) override {
    advanceTo(std::max(microsAtOrAfter(until), micros_ + 1));
  }
  bool realTime() const override { return false; }
  // The audio capture stands in for the device.
  bool openAudio() override { return true; }

 private:
  // Moves the clock and plays the audio that the time up to it holds, so the speaker's queue
  // moves on in step: every sample whose whole span has passed.
  void advanceTo(int64_t micros) {
    micros_ = micros;
    const int64_t due = micros_ * audioRate / microsPerSecond;
    if (due > rendered_) machine_->mixer.advance(size_t(due - rendered_));
    rendered_ = std::max(rendered_, due);
  }

  Machine* machine_ = nullptr;
  int64_t micros_ = 0;  // program time in whole microseconds, so that waits end exactly
  int64_t rendered_ = 0;
};

}  // namespace

std::unique_ptr<Backend> makeHeadlessBackend() {
  return std::make_unique<HeadlessBackend>();
}

}  // namespace plat
