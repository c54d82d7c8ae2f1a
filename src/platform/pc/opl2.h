// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The FM synthesis chip of an AdLib-compatible card: a Yamaha YM3812 (OPL2) of our own.
//
// The program side (port accesses) keeps the 256 registers and the two timers; each access is
// stamped with the chip's time, so the timers run as on the card. Register writes go into a
// queue that the audio side plays at the chip's own rate (one sample per 72 clocks of
// 3.579545 MHz) with the same spacing as they were written, resampled to the device's rate.
//
// Synthesised: the nine melodic channels, two operators each, in FM or additive connection with
// feedback; the phase generator (frequency number, block, multiplier); the four waveforms; the
// envelope generator (attack, decay, sustain level, release, envelope type, key scale rate) at
// the rates of the datasheet; total level in 0.75 dB steps. Stored only: tremolo, vibrato, key
// scale level, the rhythm section and the CSM mode.
#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "audio.h"

namespace plat {

class Opl2 : public AudioSource {
 public:
  static constexpr double clockRate = 3579545.0;
  static constexpr double sampleRate = clockRate / 72.0;  // about 49,716 Hz
  // Timer steps: timer 1 counts every 4 samples (about 80.5 us), timer 2 every 16 (321.8 us).
  static constexpr double timer1Step = 4 * 72 / clockRate;
  static constexpr double timer2Step = 16 * 72 / clockRate;
  // Peak output of one channel at full level, as a mixer level.
  static constexpr float channelLevel = 0.3f;

  // `lock` guards the write queue between the program and the audio device (the mixer's lock).
  explicit Opl2(std::mutex& lock);
  ~Opl2() override;
  Opl2(const Opl2&) = delete;
  Opl2& operator=(const Opl2&) = delete;

  // Port accesses at chip time `now` (seconds, never decreasing).
  void writeIndex(uint8_t index);
  void writeData(uint8_t value, double now);
  uint8_t readStatus(double now);

  // The value last written to a register.
  uint8_t reg(uint8_t index) const { return regs_[index]; }

  // Register writes that come after a pause are played this much later than the audio device is
  // asked for its next samples (two device blocks in a window, as the speaker; 0 headless).
  void setLatency(double seconds);
  // Nobody will ever hear this chip: from now on skip() drops its writes instead of playing
  // them. Its registers and timers, which the program sees, work as before.
  void setUnheard() { unheard_ = true; }

  void render(float* out, size_t frames, int rate) override;
  // Generates the chip's samples as render does, but resamples none of them.
  void skip(float* scratch, size_t frames, int rate) override;

 private:
  struct Resampler;  // see opl2.cpp
  struct Synth;

  void updateTimers(double now);
  void play(float* out, size_t frames, int rate, bool heard);

  std::mutex& lock_;
  std::array<uint8_t, 256> regs_{};
  uint8_t index_ = 0;

  struct Timer {
    double step = 0;
    bool running = false;
    double nextOverflow = 0;
    bool flag = false;
  };
  std::array<Timer, 2> timers_;
  bool mask1_ = false, mask2_ = false;

  struct Write {
    double time;
    uint8_t index, value;
  };
  std::deque<Write> queue_;  // guarded by lock_

  // The audio side, used with lock_ held.
  std::unique_ptr<Synth> synth_;
  bool unheard_ = false;
};

// The PC's I/O ports as the programs reach them; behind them the FM chip, when one is fitted.
// Every access takes the time of one ISA bus access (1 us), which is how time passes inside the
// chip while a program writes to it or waits on it by reading its port.
class Ports {
 public:
  static constexpr double accessSeconds = 1e-6;
  // Index 0x220 (also 0x388), data 0x221 (also 0x389); status read at 0x388 (and 0x220).
  void out(uint16_t port, uint8_t value);
  uint8_t in(uint16_t port);  // 0xFF where nothing answers

  // Program time, and the chip (asked for once, at the first access; may give none).
  std::function<double()> elapsed;
  std::function<Opl2*()> connect;

  // Whether an FM chip is fitted (asks for it now if not yet known).
  Opl2* chip();

 private:
  double tick();  // chip time of this access

  bool connected_ = false;
  Opl2* chip_ = nullptr;
  double last_ = 0;
};

}  // namespace plat
