// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cmath>
#include <mutex>
#include <vector>

#include "pitch.h"
#include "platform/pc/audio.h"
#include "platform/pc/opl2.h"

namespace plat {
namespace {

using audiotest::levelDb;
using audiotest::pitch;

// A chip behind its ports, on a clock that moves only when told.
struct Card {
  Card() {
    ports.elapsed = [this] { return now; };
    ports.connect = [this] { return &chip; };
  }
  // Writes a register as the programs do: index, 84 waits, data, 12 waits.
  void write(uint8_t index, uint8_t value) {
    ports.out(0x220, index);
    for (int i = 0; i < 84; ++i) ports.in(0x220);
    ports.out(0x221, value);
    for (int i = 0; i < 12; ++i) ports.in(0x220);
  }
  uint8_t status() { return ports.in(0x388) & 0xE0; }
  // The next `seconds` of sound at the device's rate; the clock moves on as far.
  std::vector<float> play(double seconds) {
    std::vector<float> out(size_t(std::lround(seconds * audioRate)), 0.0f);
    {
      std::lock_guard<std::mutex> guard(lock);
      chip.render(out.data(), out.size(), audioRate);
    }
    now += seconds;
    return out;
  }
  // The instrument of the game's effects on channel 0.
  void instrument() {
    for (auto [r, v] : {std::pair<uint8_t, uint8_t>{0x20, 0x01},
                        {0x40, 0x10},
                        {0x60, 0xF0},
                        {0x80, 0x77},
                        {0x23, 0x01},
                        {0x43, 0x00},
                        {0x63, 0xF0},
                        {0x83, 0x77}})
      write(r, v);
  }

  double now = 0;
  std::mutex lock;
  Opl2 chip{lock};
  Ports ports;
};

TEST(Opl2, DetectionAnswersFromTheTimers) {
  Card card;
  card.write(0x04, 0x60);
  card.write(0x04, 0x80);
  EXPECT_EQ(card.status(), 0x00);
  card.write(0x02, 0xFF);
  card.write(0x04, 0x21);
  for (int i = 0; i < 84; ++i) card.ports.in(0x220);
  EXPECT_EQ(card.status(), 0xC0);  // timer 1 overflowed after one step of 80 us
  card.write(0x04, 0x60);
  card.write(0x04, 0x80);
  EXPECT_EQ(card.status(), 0x00);

  // The flag comes from the count: from 0 timer 1 needs 256 steps, 20.6 ms.
  card.now = 1.0;
  card.write(0x02, 0x00);
  card.write(0x04, 0x21);
  for (int i = 0; i < 84; ++i) card.ports.in(0x220);
  EXPECT_EQ(card.status(), 0x00);
  card.now += 0.0204;
  EXPECT_EQ(card.status(), 0x00);
  card.now += 0.0006;
  EXPECT_EQ(card.status(), 0xC0);
}

TEST(Opl2, TimersMasksAndReset) {
  Card card;
  card.write(0x03, 0xFE);  // timer 2: two steps of 321.8 us
  card.write(0x02, 0xFF);
  card.write(0x04, 0x43);  // both running, timer 1 masked
  card.now += 0.0007;
  EXPECT_EQ(card.status(), 0xA0);
  card.write(0x04, 0x80);  // reset: both flags go, the timers run on
  EXPECT_EQ(card.status(), 0x00);
  card.now += 0.0007;
  EXPECT_EQ(card.status(), 0xA0);
  card.write(0x04, 0x00);  // stopped
  card.write(0x04, 0x80);
  card.now += 0.01;
  EXPECT_EQ(card.status(), 0x00);
  EXPECT_EQ(card.chip.reg(0x03), 0xFE);
}

TEST(Opl2, NoCardAnswersWithAFloatingBus) {
  Ports ports;  // nothing connected
  ports.out(0x220, 0x04);
  ports.out(0x221, 0x80);
  EXPECT_EQ(ports.in(0x388), 0xFF);
  EXPECT_EQ(ports.in(0x220), 0xFF);
  EXPECT_EQ(ports.chip(), nullptr);
}

// f = F-number x multiplier x 49,716 / 2^(20 - block).
TEST(Opl2, NotesHaveThePitchOfTheirFrequencyNumber) {
  struct Case {
    int fnum, block, multiplier;  // multiplier register value: 0 is 1/2
  };
  const Case cases[] = {{0x157, 4, 1}, {0x2AE, 4, 1}, {0x104, 4, 1}, {0x1C8, 4, 1},
                        {0x030, 4, 1}, {0x200, 2, 1}, {0x200, 5, 0}, {0x0C0, 4, 5}};
  for (const Case& c : cases) {
    const double expected = c.fnum * (c.multiplier == 0 ? 0.5 : c.multiplier) * Opl2::sampleRate /
                            std::ldexp(1.0, 20 - c.block);
    Card card;
    card.instrument();
    card.write(0x20, uint8_t(c.multiplier));
    card.write(0x23, uint8_t(c.multiplier));
    card.write(0xA0, uint8_t(c.fnum));
    card.write(0xB0, uint8_t(0x20 | c.block << 2 | c.fnum >> 8));
    const std::vector<float> sound = card.play(0.2);
    const std::vector<float> steady(sound.begin() + 2000, sound.end());
    EXPECT_NEAR(pitch(steady, audioRate), expected, expected * 0.005)
        << "F-number " << c.fnum << " block " << c.block;
  }
}

// A plain sine from the carrier of channel 0 (the modulator never sounds: attack rate 0).
void carrierNote(Card& card, uint8_t c20, uint8_t c40, uint8_t c60, uint8_t c80, int fnum,
                 int block) {
  for (auto [r, v] : {std::pair<uint8_t, uint8_t>{0x40, 0x3F},
                      {0x60, 0x00},
                      {0xC0, 0x01},
                      {0x23, c20},
                      {0x43, c40},
                      {0x63, c60},
                      {0x83, c80}})
    card.write(r, v);
  card.write(0xA0, uint8_t(fnum));
  card.write(0xB0, uint8_t(0x20 | block << 2 | fnum >> 8));
}

// A sine at full level: 0.3 peak.
const double fullLevel = 20 * std::log10(Opl2::channelLevel / std::sqrt(2.0));

TEST(Opl2, LevelsFollowTotalLevelSustainLevelAndEnvelopeType) {
  struct Case {
    const char* what;
    uint8_t c20, c40, c60, c80;
    double at, db;  // seconds after key-on, dB below full level
  };
  // Decay rate 6 at block 4 (effective rate 26) falls 96 dB in 818 ms, so it reaches sustain
  // level 4 (12 dB) after 102 ms; release rate 4 (effective 18) falls 96 dB in 3.27 s.
  const Case cases[] = {
      {"full level", 0x21, 0x00, 0xF0, 0x00, 0.1, 0},
      {"total level 8", 0x21, 0x08, 0xF0, 0x00, 0.1, -6},
      {"total level 63", 0x21, 0x3F, 0xF0, 0x00, 0.1, -47.25},
      {"sustain held", 0x21, 0x00, 0xF6, 0x44, 0.5, -12},
      {"sustain falls on", 0x01, 0x00, 0xF6, 0x44, 0.5, -12 - (0.5 - 0.1023) * 96 / 3.273},
  };
  for (const Case& c : cases) {
    Card card;
    carrierNote(card, c.c20, c.c40, c.c60, c.c80, 0x157, 4);
    const std::vector<float> sound = card.play(c.at + 0.01);
    const size_t from = size_t((c.at - 0.01) * audioRate);
    EXPECT_NEAR(levelDb(sound, from, sound.size()) - fullLevel, c.db, 0.3) << c.what;
  }
}

// The game's instrument: the attack is instant, and the release (rate 7) falls 96 dB in the
// datasheet's time for its effective rate: 4 x 7 + 2 at block 4 (409 ms), or 4 x 7 + 8 with
// key scale rate (153 ms).
TEST(Opl2, InstantAttackAndReleaseAtTheDatasheetRate) {
  for (bool keyScaleRate : {false, true}) {
    Card card;
    card.instrument();
    if (keyScaleRate) card.write(0x23, 0x11);
    card.write(0xA0, 0x57);
    card.write(0xB0, 0x31);
    const std::vector<float> held = card.play(0.2);
    const double steady = audiotest::peak(held, 4410, held.size());
    EXPECT_NEAR(steady, Opl2::channelLevel, 0.01);
    EXPECT_GT(audiotest::peak(held, 0, 170), 0.95 * steady);  // within the first period
    card.write(0xB0, 0x11);                                   // key off, same pitch
    const std::vector<float> released = card.play(0.5);
    const double fallMs = keyScaleRate ? 39280.64 / 256 : 39280.64 * 4 / 6 / 64;
    // The level of each wave is its peak.
    const auto dbAt = [&](double ms) {
      const size_t at = size_t(ms / 1000 * audioRate);
      return 20 * std::log10(audiotest::peak(released, at - 85, at + 85) / steady);
    };
    // The peak of a window lies between the levels at the window's ends (1.9 ms either side).
    for (double ms : {20.0, 50.0, 100.0}) {
      EXPECT_LT(dbAt(ms), -96 * (ms - 1.93) / fallMs + 0.5) << ms << " ms, KSR " << keyScaleRate;
      EXPECT_GT(dbAt(ms), -96 * (ms + 1.93) / fallMs - 0.5) << ms << " ms, KSR " << keyScaleRate;
    }
    EXPECT_LT(audiotest::peak(released, size_t(fallMs / 1000 * audioRate) + 1000, released.size()),
              1e-6);
  }
}

// A tone near the chip's Nyquist frequency does not fold back into the device's band.
TEST(Opl2, ResamplingPassesTheBandAndStopsAliases) {
  struct Case {
    int fnum, block, multiplier;
    double db;  // level at 44.1 kHz, relative to full
  };
  const Case cases[] = {{659, 5, 1, 0}, {618, 7, 4, 0}, {948, 7, 4, -200}};  // 1, 15, 23 kHz
  for (const Case& c : cases) {
    Card card;
    carrierNote(card, uint8_t(0x20 | c.multiplier), 0x00, 0xF0, 0x00, c.fnum, c.block);
    const std::vector<float> sound = card.play(0.3);
    const double db = levelDb(sound, 4410, sound.size()) - fullLevel;
    if (c.db < -100) {
      EXPECT_LT(db, -70) << c.fnum;
    } else {
      EXPECT_NEAR(db, c.db, 0.3) << c.fnum;
    }
  }
}

}  // namespace
}  // namespace plat
