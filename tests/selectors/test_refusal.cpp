// SPDX-License-Identifier: GPL-3.0-or-later
// The refusal sound of the two selectors.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "flow/kret_state.h"
#include "platform/host/headless/headless_backend.h"
#include "platform/pc/machine.h"
#include "presentation/selectors.h"

namespace {

// Without the FM chip the refusal is the speaker at 100 Hz for 3 clock ticks, also with the
// game's sound switched off; with the chip the speaker stays silent.
TEST(Selectors, RefusalIsA100HzToneOf3TicksWithoutTheCard) {
  struct Case {
    bool cardSounds;
    game::SoundSwitch sound;
    bool tone;
  } cases[] = {
      {false, game::SoundSwitch::on, true},
      {false, game::SoundSwitch::off, true},
      {true, game::SoundSwitch::on, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cardSounds);
    plat::Machine m{plat::makeHeadlessBackend()};
    game::KretState s;
    s.cardSounds = c.cardSounds;
    s.soundSwitch = c.sound;
    m.mixer.startCapture();
    game::refusalSound(m, s);
    m.clock.wait(0.5);
    const std::vector<int16_t>& samples = m.mixer.captured();
    size_t first = samples.size(), last = 0;
    for (size_t i = 0; i < samples.size(); ++i) {
      if (std::abs(samples[i]) > 1000) {
        first = std::min(first, i);
        last = i;
      }
    }
    if (!c.tone) {
      EXPECT_EQ(first, samples.size());
      continue;
    }
    ASSERT_LT(first, last);
    const double seconds = double(last - first) / plat::audioRate;
    EXPECT_NEAR(seconds, 3 / plat::ticksPerSecond, 0.012);
    int changes = 0;
    for (size_t i = first + 1; i <= last; ++i) {
      if ((samples[i] > 0) != (samples[i - 1] > 0)) ++changes;
    }
    EXPECT_NEAR(changes / 2.0 / seconds, 100, 4);
  }
}

}  // namespace
