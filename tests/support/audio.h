// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Recordings of the mixer: where the sound is and at what pitch.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/pc/audio.h"

namespace testsupport {

// A recording (Mixer::captured()): where it sounds and at what pitch. The band-limited speaker
// rings a little around its edges and passes zero between its levels, so a sample counts as
// sound above a quarter of the speaker's level, and sound ends where three samples in a row are
// below it.
struct Audio {
  const std::vector<int16_t>& samples;
  static constexpr double rate = plat::audioRate;
  static constexpr int quiet = 2000;

  bool loud(size_t i) const {
    return i < samples.size() && (samples[i] > quiet || samples[i] < -quiet);
  }
  size_t firstSound(size_t from = 0) const {
    while (from < samples.size() && !loud(from)) ++from;
    return from;
  }
  size_t endOfSound(size_t from) const {
    while (from < samples.size() && (loud(from) || loud(from + 1) || loud(from + 2))) ++from;
    return from;
  }
  // Frequency from the sign changes between the two times (seconds from `origin`).
  double frequency(size_t origin, double from, double to) const {
    size_t a = origin + size_t(from * rate), b = origin + size_t(to * rate);
    int changes = 0;
    for (size_t i = a + 1; i < b && i < samples.size(); ++i) {
      if ((samples[i] > 0) != (samples[i - 1] > 0)) ++changes;
    }
    return changes / (2 * (to - from));
  }
  bool silent() const { return firstSound() == samples.size(); }
};

}  // namespace testsupport
