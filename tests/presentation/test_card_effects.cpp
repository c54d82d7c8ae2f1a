// SPDX-License-Identifier: GPL-3.0-or-later
// The FM sound effects: detection through the card's ports, the notes of each effect as the
// recording hears them, their lengths, and the key-off.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "flow/kret_state.h"
#include "pitch.h"
#include "platform/host/headless/headless_backend.h"
#include "platform/host/script.h"
#include "platform/pc/machine.h"
#include "presentation/card_effects.h"

namespace {

using game::CardEffect;

constexpr double rate = plat::audioRate;

// The pitch of a frequency number at block 4.
double hertz(int fnum) {
  return fnum * plat::Opl2::sampleRate / 65536;
}

TEST(CardEffects, DetectionFindsTheCardAndLoadsTheInstrument) {
  plat::Machine m(plat::makeHeadlessBackend());
  ASSERT_TRUE(game::detectSoundCard(m));
  const plat::Opl2& chip = *m.ports.chip();
  const int instrument[][2] = {{0x20, 0x01}, {0x40, 0x10}, {0x60, 0xF0}, {0x80, 0x77},
                               {0x23, 0x01}, {0x43, 0x00}, {0x63, 0xF0}, {0x83, 0x77}};
  for (const auto& [index, value] : instrument) EXPECT_EQ(chip.reg(uint8_t(index)), value);
  for (int index : {0x02, 0x04, 0xA0, 0xB0, 0xC0, 0xE0, 0xE3, 0x21, 0xBD})
    EXPECT_EQ(chip.reg(uint8_t(index)), 0) << index;

  plat::Machine cardless(plat::makeHeadlessBackend());
  cardless.fmCard = false;  // --no-fm
  EXPECT_FALSE(game::detectSoundCard(cardless));
  EXPECT_EQ(cardless.ports.chip(), nullptr);
}

struct Recording {
  std::vector<float> sound;
  double seconds;  // program time the effect took
  uint8_t a0, b0;  // registers after it
};

// Plays one effect on a freshly detected card and records it with its release.
Recording record(CardEffect effect) {
  plat::Machine m(plat::makeHeadlessBackend());
  game::KretState s;
  EXPECT_TRUE(game::detectSoundCard(m));
  // The detection's port accesses take 26 ms: let program time pass them, as start-up does.
  m.clock.waitUntilElapsed(0.1);
  m.mixer.startCapture();
  const double start = m.clock.elapsed();
  game::cardEffect(m, s, effect);
  const double seconds = m.clock.elapsed() - start;
  m.clock.waitUntilElapsed(m.clock.elapsed() + 0.6);
  return {audiotest::toFloat(m.mixer.captured()), seconds, m.ports.chip()->reg(0xA0),
          m.ports.chip()->reg(0xB0)};
}

// Each note is heard at the pitch of its frequency number for its length (1 s per unit of
// 250,000 loop steps); the key-off ends the sound, which then writes frequency number 0.
TEST(CardEffects, NotesHaveTheirPitchesAndLengths) {
  std::vector<int> falling;
  for (int a = 200; a >= 4; a -= 4) falling.push_back(0x100 + a);
  struct Case {
    CardEffect effect;
    std::vector<int> fnums;
    double length;
  };
  const Case cases[] = {
      {CardEffect::placed, {0x157, 0x1B0, 0x202, 0x2AE, 0x2AE}, 0.05},
      {CardEffect::solved, {0x157, 0x1B0, 0x202, 0x2AE, 0x2AE, 0x202, 0x2AE, 0x2AE, 0x2AE}, 0.1},
      {CardEffect::leavingPlay, falling, 0.01},
      {CardEffect::cheatAccepted, {0x157, 0x2AE, 0x2AE, 0x2AE}, 0.2},
      {CardEffect::refusal, {0x1AE}, 0.2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.effect));
    const Recording r = record(c.effect);
    EXPECT_NEAR(r.seconds, double(c.fnums.size()) * c.length, 0.0015);
    EXPECT_EQ(r.a0, 0x00);
    EXPECT_EQ(r.b0, 0x10);

    const size_t start = audiotest::firstSound(r.sound);
    EXPECT_LT(double(start) / rate, 0.001);  // at once: attack rate 15
    const size_t note = size_t(std::lround(c.length * rate));
    for (size_t k = 0; k < c.fnums.size(); ++k) {
      // The middle of each note, clear of the ends (up to 1 ms off on the 1 ms clock).
      const size_t trim = std::min<size_t>(note / 5, size_t(0.001 * rate));
      const std::vector<float> middle(r.sound.begin() + long(start + k * note + trim),
                                      r.sound.begin() + long(start + (k + 1) * note - trim));
      const double expected = hertz(c.fnums[k]);
      EXPECT_NEAR(audiotest::pitch(middle, rate), expected, expected * 0.01) << "note " << k;
    }
    // Over with the key-off: the wave stands still (a held level fading through the output
    // coupling), no tone lingers.
    const size_t end = start + c.fnums.size() * note;
    EXPECT_GT(audiotest::peak(r.sound, end - note / 2, end), 0.25);
    EXPECT_LT(audiotest::zeroCrossings(r.sound, end + size_t(0.005 * rate), r.sound.size()), 10);
  }
}

// The step: keyed on and at once off again. The frequency number goes back to 0 within a
// tenth of a millisecond, so the wave stops where it stands and what is heard is a tick: the
// held level, fading by the release, through the card's output coupling.
TEST(CardEffects, StepIsATick) {
  const Recording r = record(CardEffect::step);
  EXPECT_EQ(r.seconds, 0);
  EXPECT_EQ(r.b0, 0x10);
  const size_t start = audiotest::firstSound(r.sound);
  EXPECT_LT(double(start) / rate, 0.001);
  EXPECT_GT(audiotest::peak(r.sound, start, start + 200), 0.03);
  EXPECT_LT(audiotest::peak(r.sound, start + size_t(0.03 * rate), r.sound.size()), 0.01);
}

TEST(CardEffects, AnEffectOutsideTheTableOnlyKeysOff) {
  const Recording r = record(CardEffect(9));
  EXPECT_EQ(r.seconds, 0);
  EXPECT_EQ(r.b0, 0x10);
  EXPECT_EQ(audiotest::firstSound(r.sound), r.sound.size());
}

TEST(CardEffects, KeysPressedMeanwhileStayInTheBuffer) {
  plat::Machine m(plat::makeHeadlessBackend());
  m.setScript(plat::Script::parse("wait 0.4\nkey x Up\n"));
  game::KretState s;
  ASSERT_TRUE(game::detectSoundCard(m));
  m.clock.waitUntilElapsed(0.1);
  game::cardEffect(m, s, CardEffect::solved);  // 0.9 s
  EXPECT_EQ(m.keys.waiting(), 2u);
  EXPECT_EQ(m.keys.pollKey(), "x");
}

}  // namespace
