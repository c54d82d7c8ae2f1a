// SPDX-License-Identifier: GPL-3.0-or-later
#include "opl2.h"

#include <algorithm>
#include <cmath>

#include "kaiser.h"

namespace plat {

namespace {

constexpr double pi = 3.14159265358979323846;

// The phase of an operator: 20 bits make one wave; its top 10 bits index the waveform.
constexpr uint32_t phaseMask = (1u << 20) - 1;
constexpr int waveSize = 1024;

// Frequency multipliers of register 0x20 bits 3-0, doubled so that 1/2 is whole.
constexpr std::array<int, 16> multiplierX2 = {1,  2,  4,  6,  8,  10, 12, 14,
                                              16, 18, 20, 20, 24, 24, 30, 30};

// Operator slot (0-17) of the register offsets 0x00-0x15 of the operator registers; -1 where
// no operator sits. Channel c has its modulator in slot c / 3 * 6 + c % 3, its carrier 3 on.
constexpr std::array<int, 32> slotOfOffset = {0,  1,  2,  3,  4,  5,  -1, -1, 6,  7,  8,
                                              9,  10, 11, -1, -1, 12, 13, 14, 15, 16, 17,
                                              -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};

constexpr int modulatorSlot(int channel) {
  return channel / 3 * 6 + channel % 3;
}

// Register offset of an operator slot (the inverse of slotOfOffset).
constexpr int offsetOfSlot(int slot) {
  return slot / 6 * 8 + slot % 6;
}

// The two tables agree: every slot's offset leads back to that slot.
constexpr bool offsetsMatchSlots() {
  for (int slot = 0; slot < 18; ++slot) {
    if (slotOfOffset[size_t(offsetOfSlot(slot))] != slot) return false;
  }
  return true;
}
static_assert(offsetsMatchSlots());

// Envelope attenuation in units of 0.1875 dB: 32 units halve the amplitude, 512 are 96 dB.
constexpr double envelopeMax = 511;

// The datasheet's envelope times for the effective rate r = 4 x rate + key scale offset (rates
// 4-63): a full 96 dB fall (decay, sustain, release) takes 39,280.64 ms at rate 4, and an
// attack from silence 2,826.24 ms; each four steps of r halve the time, the steps in between
// take 4/5, 4/6 and 4/7 of the time of the step below them. From r = 60 on the attack is
// instant and the fall as at 60.
// Fidelity: envelope rates are the datasheet's.
double envelopeSeconds(double atRate4, int r) {
  r = std::min(r, 60);
  const int p = r >> 2, k = r & 3;
  return atRate4 * 4.0 / (4 + k) / std::ldexp(1.0, p - 1);
}

struct EnvelopeTables {
  std::array<double, 64> fall{};    // units a sample
  std::array<double, 64> attack{};  // fraction of (attenuation + 8) / 8 taken off a sample
  EnvelopeTables() {
    for (int r = 4; r < 64; ++r) {
      const double samples = envelopeSeconds(39.28064, r) * Opl2::sampleRate;
      fall[size_t(r)] = 512.0 / samples;
      if (r < 60) {
        // The attack falls exponentially in dB: each sample takes the fraction s / 8 of the
        // attenuation plus one unit off it, s chosen so that 511 reaches 0 in the given time.
        const double attackSamples = envelopeSeconds(2.82624, r) * Opl2::sampleRate;
        attack[size_t(r)] =
            8.0 * (1.0 - std::exp(std::log(8.0 / (envelopeMax + 8.0)) / attackSamples));
      }
    }
  }
};

const EnvelopeTables& envelopeTables() {
  static const EnvelopeTables tables;
  return tables;
}

const std::array<float, waveSize>& sineTable() {
  static const std::array<float, waveSize> table = [] {
    std::array<float, waveSize> t{};
    for (int i = 0; i < waveSize; ++i)
      t[size_t(i)] = float(std::sin((i + 0.5) * 2 * pi / waveSize));
    return t;
  }();
  return table;
}

// The four waveforms of register 0xE0: sine, half sine, absolute sine, quarter pulses.
float wave(int waveform, int index) {
  const float s = sineTable()[size_t(index)];
  switch (waveform) {
    case 1:
      return index < waveSize / 2 ? s : 0.0f;
    case 2:
      return std::fabs(s);
    case 3:
      return (index & (waveSize / 4)) != 0 ? 0.0f : std::fabs(s);
    default:
      return s;
  }
}

}  // namespace

// Fidelity: the FM card is a YM3812 (OPL2) of our own: resampled to the device's rate.
// Band-limited conversion of the chip's samples to the device's rate: a Kaiser-windowed sinc
// (about 80 dB of stopband) cutting off at 92 % of the lower rate's Nyquist frequency, in a
// table of 256 fractional positions with linear interpolation between them.
struct Opl2::Resampler {
  static constexpr int halfWidth = 32;  // input samples on each side
  static constexpr int taps = 2 * halfWidth;
  static constexpr int phases = 256;

  int outRate = 0;
  std::vector<float> table;  // (phases + 1) rows of taps

  void configure(int rate) {
    outRate = rate;
    const double cutoff = 0.5 * std::min(sampleRate, double(rate)) * 0.92 / sampleRate;
    const double beta = 7.86;
    table.assign(size_t(phases + 1) * taps, 0.0f);
    for (int ph = 0; ph <= phases; ++ph) {
      const double frac = double(ph) / phases;
      for (int k = 0; k < taps; ++k) {
        const double t = (k - halfWidth + 1) - frac;  // input sample k sits t samples away
        const double x = 2 * cutoff * t;
        const double sinc = x == 0 ? 1.0 : std::sin(pi * x) / (pi * x);
        const double w = t / halfWidth;
        const double window =
            std::fabs(w) >= 1 ? 0.0 : besselI0(beta * std::sqrt(1 - w * w)) / besselI0(beta);
        table[size_t(ph) * taps + size_t(k)] = float(2 * cutoff * sinc * window);
      }
    }
  }

  // The output sample at `frac` past `in[halfWidth - 1]`.
  float at(const float* in, double frac) const {
    const double scaled = frac * phases;
    const int ph = std::min(phases - 1, int(scaled));
    const float mix = float(scaled - ph);
    const float* a = &table[size_t(ph) * taps];
    const float* b = a + taps;
    float sum = 0;
    for (int k = 0; k < taps; ++k) sum += in[k] * (a[k] + mix * (b[k] - a[k]));
    return sum;
  }
};

struct Opl2::Synth {
  enum class Stage { Attack, Decay, Sustain, Release, Off };
  struct Operator {
    uint32_t phase = 0;
    Stage stage = Stage::Off;
    double envelope = envelopeMax;
    float out1 = 0, out2 = 0;  // its last two outputs, for feedback
  };

  std::array<uint8_t, 256> regs{};
  std::array<Operator, 18> ops;

  // Fidelity: the effects end as the chip makes them end; the card's output coupling, a
  // high-pass at about 10 Hz, keeps a held level from standing as an offset in the output.
  float dcIn = 0, dcOut = 0;
  static constexpr float dcPole = float(1.0 - 2 * pi * 10.0 / sampleRate);

  // Samples of the chip generated so far, and those not yet taken by the resampler.
  int64_t generated = 0;
  std::vector<float> input;  // input[0] is sample inputStart
  int64_t inputStart = 0;
  int64_t lastSound = -1'000'000;  // the last sample that was not silent
  int64_t framesOut = 0;           // device samples given so far at the current rate
  int64_t origin = 0;              // the chip sample at device sample 0
  Resampler resampler;

  // Register writes waiting for their sample.
  struct Due {
    int64_t sample;
    uint8_t index, value;
  };
  std::deque<Due> pending;
  bool anchored = false;
  double anchorTime = 0;
  int64_t anchorSample = 0;
  int64_t lastDue = 0;
  int64_t latency = 0;  // samples

  void apply(uint8_t index, uint8_t value) {
    const uint8_t old = regs[index];
    regs[index] = value;
    if (index >= 0xB0 && index <= 0xB8) {
      const bool was = (old & 0x20) != 0, now = (value & 0x20) != 0;
      const int m = modulatorSlot(index - 0xB0);
      if (!was && now) {
        keyOn(m);
        keyOn(m + 3);
      } else if (was && !now) {
        keyOff(m);
        keyOff(m + 3);
      }
    }
  }

  int effectiveRate(int rate, int slot, int channel) const {
    if (rate == 0) return 0;
    const int fnum = regs[size_t(0xA0 + channel)] | (regs[size_t(0xB0 + channel)] & 3) << 8;
    const int block = regs[size_t(0xB0 + channel)] >> 2 & 7;
    const bool nts = (regs[0x08] & 0x40) != 0;
    const int keyCode = block * 2 + (nts ? fnum >> 8 & 1 : fnum >> 9 & 1);
    const bool ksr = (regs[size_t(0x20 + offsetOfSlot(slot))] & 0x10) != 0;
    return std::min(63, 4 * rate + (ksr ? keyCode : keyCode >> 2));
  }

  static int channelOf(int slot) { return slot / 6 * 3 + slot % 3; }

  void keyOn(int slot) {
    Operator& op = ops[size_t(slot)];
    op.phase = 0;
    op.stage = Stage::Attack;
    const int ar = regs[size_t(0x60 + offsetOfSlot(slot))] >> 4;
    if (effectiveRate(ar, slot, channelOf(slot)) >= 60) {
      op.envelope = 0;
      op.stage = Stage::Decay;
    }
  }

  void keyOff(int slot) {
    Operator& op = ops[size_t(slot)];
    if (op.stage != Stage::Off) op.stage = Stage::Release;
  }

  void stepEnvelope(int slot, int channel) {
    Operator& op = ops[size_t(slot)];
    const int offset = offsetOfSlot(slot);
    const uint8_t ad = regs[size_t(0x60 + offset)], sr = regs[size_t(0x80 + offset)];
    const EnvelopeTables& t = envelopeTables();
    const auto fall = [&](int rate) { return t.fall[size_t(effectiveRate(rate, slot, channel))]; };
    switch (op.stage) {
      case Stage::Attack: {
        const int r = effectiveRate(ad >> 4, slot, channel);
        if (r >= 60) {
          op.envelope = 0;
        } else if (r > 0) {
          op.envelope -= t.attack[size_t(r)] * (op.envelope + 8) / 8;
        }
        if (op.envelope <= 0) {
          op.envelope = 0;
          op.stage = Stage::Decay;
        }
        break;
      }
      case Stage::Decay: {
        const int level = (sr >> 4) == 15 ? 31 * 16 : (sr >> 4) * 16;  // 3 dB a step
        op.envelope += fall(ad & 15);
        if (op.envelope >= level) {
          op.envelope = std::max<double>(level, 0);
          op.stage = Stage::Sustain;
        }
        break;
      }
      case Stage::Sustain:
        // Envelope type 0: the level goes on falling at the release rate while the key is held.
        if ((regs[size_t(0x20 + offset)] & 0x20) == 0) op.envelope += fall(sr & 15);
        break;
      case Stage::Release:
        op.envelope += fall(sr & 15);
        break;
      case Stage::Off:
        return;
    }
    if (op.envelope >= envelopeMax) {
      op.envelope = envelopeMax;
      op.stage = Stage::Off;
    }
  }

  // One output of an operator, its phase moved on by `shift` (in 1/1024 of a wave).
  float operatorOutput(int slot, int channel, int shift) {
    Operator& op = ops[size_t(slot)];
    const int offset = offsetOfSlot(slot);
    const int fnum = regs[size_t(0xA0 + channel)] | (regs[size_t(0xB0 + channel)] & 3) << 8;
    const int block = regs[size_t(0xB0 + channel)] >> 2 & 7;
    const int mult = multiplierX2[regs[size_t(0x20 + offset)] & 15];
    const uint32_t phase = op.phase;
    op.phase = (op.phase + ((uint32_t(fnum) << block) * uint32_t(mult) >> 1)) & phaseMask;
    stepEnvelope(slot, channel);
    if (op.stage == Stage::Off) return 0.0f;
    const int waveform = (regs[0x01] & 0x20) != 0 ? regs[size_t(0xE0 + offset)] & 3 : 0;
    const int index = int((phase >> 10) + uint32_t(shift)) & (waveSize - 1);
    const double attenuation = op.envelope + 4.0 * (regs[size_t(0x40 + offset)] & 63);
    return wave(waveform, index) * float(std::exp2(-attenuation / 32.0));
  }

  bool silent() const {
    return std::all_of(ops.begin(), ops.end(),
                       [](const Operator& op) { return op.stage == Stage::Off; });
  }

  float sample() {
    float sum = 0;
    if (!silent()) {
      for (int c = 0; c < 9; ++c) {
        const int m = modulatorSlot(c);
        if (ops[size_t(m)].stage == Stage::Off && ops[size_t(m + 3)].stage == Stage::Off) continue;
        Operator& mod = ops[size_t(m)];
        const uint8_t fc = regs[size_t(0xC0 + c)];
        const int feedback = fc >> 1 & 7;
        const int selfShift =
            feedback == 0 ? 0 : int((mod.out1 + mod.out2) / 2 * float(1 << (feedback + 4)));
        const float modOut = operatorOutput(m, c, selfShift);
        mod.out2 = mod.out1;
        mod.out1 = modOut;
        if ((fc & 1) != 0) {
          sum += modOut + operatorOutput(m + 3, c, 0);
        } else {
          // At full level the modulator moves the carrier's phase by up to four waves.
          sum += operatorOutput(m + 3, c, int(modOut * 4.0f * waveSize));
        }
      }
    }
    // Output coupling.
    const float x = sum * channelLevel;
    float y = x - dcIn + dcPole * dcOut;
    if (std::fabs(y) < 1e-9f) y = 0;
    dcIn = x;
    dcOut = y;
    return y;
  }

  // Every operator is off and the output coupling has settled: a sample changes nothing and
  // is 0, until a register write keys a note on.
  bool quiet() const { return dcIn == 0 && dcOut == 0 && silent(); }

  // Generates the chip's samples up to (not including) `until`.
  void generate(int64_t until) {
    while (generated < until) {
      while (!pending.empty() && pending.front().sample <= generated) {
        apply(pending.front().index, pending.front().value);
        pending.pop_front();
      }
      if (quiet()) {
        // The quiet samples up to the next write, all at once.
        const int64_t end = pending.empty() ? until : std::min(until, pending.front().sample);
        input.insert(input.end(), size_t(end - generated), 0.0f);
        generated = end;
        continue;
      }
      const float s = sample();
      if (s != 0) lastSound = generated;
      input.push_back(s);
      ++generated;
    }
  }

  // The sample at which a write made at chip time `time` sounds. Writes keep the spacing they
  // were made with; the first after a pause (or one that would come too late or too far ahead)
  // is played `latency` samples after what has been generated.
  int64_t dueSample(double time) {
    const int64_t idle = int64_t(sampleRate);  // a second
    if (!anchored || (pending.empty() && generated > lastDue + idle)) anchor(time);
    int64_t due = anchorSample + std::llround((time - anchorTime) * sampleRate);
    const int64_t late = int64_t(0.002 * sampleRate), ahead = int64_t(0.25 * sampleRate);
    if (due < generated - late || due > generated + latency + ahead) {
      anchor(time);
      due = anchorSample;
    }
    if (due < generated) {
      // A little late: this write and those after it move on together, keeping their spacing.
      anchorSample += generated - due;
      due = generated;
    }
    lastDue = std::max(lastDue, due);
    return due;
  }

  void anchor(double time) {
    anchored = true;
    anchorTime = time;
    anchorSample = generated + latency;
  }
};

Opl2::Opl2(std::mutex& lock) : lock_(lock), synth_(std::make_unique<Synth>()) {
  timers_[0].step = timer1Step;
  timers_[1].step = timer2Step;
}

Opl2::~Opl2() = default;

void Opl2::setLatency(double seconds) {
  std::lock_guard<std::mutex> guard(lock_);
  synth_->latency = std::llround(std::max(0.0, seconds) * sampleRate);
}

void Opl2::writeIndex(uint8_t index) {
  index_ = index;
}

void Opl2::writeData(uint8_t value, double now) {
  updateTimers(now);
  regs_[index_] = value;
  if (index_ == 0x04) {
    if ((value & 0x80) != 0) {
      // Resets both flags; the other bits are ignored.
      timers_[0].flag = timers_[1].flag = false;
    } else {
      mask1_ = (value & 0x40) != 0;
      mask2_ = (value & 0x20) != 0;
      for (int i = 0; i < 2; ++i) {
        Timer& t = timers_[size_t(i)];
        const bool start = (value >> i & 1) != 0;
        if (start && !t.running) {
          // The timer counts from its start value on the chip's own steps, up to overflow.
          const int count = 256 - regs_[size_t(0x02 + i)];
          t.nextOverflow = (std::floor(now / t.step) + count) * t.step;
        }
        t.running = start;
      }
    }
  }
  std::lock_guard<std::mutex> guard(lock_);
  queue_.push_back({now, index_, value});
  // Without a device taking the sound the writes would pile up: the oldest then take effect at
  // once.
  while (queue_.size() > 65536) {
    synth_->apply(queue_.front().index, queue_.front().value);
    queue_.pop_front();
  }
}

// Fidelity: the FM card is a YM3812 (OPL2) of our own: the status bits 0 to 4 read 0.
uint8_t Opl2::readStatus(double now) {
  updateTimers(now);
  const bool f1 = timers_[0].flag, f2 = timers_[1].flag;
  return uint8_t((f1 || f2 ? 0x80 : 0) | (f1 ? 0x40 : 0) | (f2 ? 0x20 : 0));
}

void Opl2::updateTimers(double now) {
  for (int i = 0; i < 2; ++i) {
    Timer& t = timers_[size_t(i)];
    if (!t.running || now < t.nextOverflow) continue;
    if (!(i == 0 ? mask1_ : mask2_)) t.flag = true;
    // Reloaded from the start value at each overflow.
    const double period = (256 - regs_[size_t(0x02 + i)]) * t.step;
    t.nextOverflow += (std::floor((now - t.nextOverflow) / period) + 1) * period;
  }
}

void Opl2::render(float* out, size_t frames, int rate) {
  play(out, frames, rate, true);
}

void Opl2::skip(float* scratch, size_t frames, int rate) {
  if (unheard_) {
    queue_.clear();
    return;
  }
  play(scratch, frames, rate, false);
}

void Opl2::play(float* out, size_t frames, int rate, bool heard) {
  Synth& s = *synth_;
  Resampler& r = s.resampler;
  if (r.outRate != rate) {
    r.configure(rate);
    // Device sample 0 at the current rate stands where the chip is now.
    s.framesOut = 0;
    s.origin = s.generated;
    s.inputStart = s.generated - Resampler::halfWidth + 1;
    s.input.assign(size_t(Resampler::halfWidth - 1), 0.0f);
  }
  for (const Write& w : queue_) s.pending.push_back({s.dueSample(w.time), w.index, w.value});
  queue_.clear();

  // Device sample n is chip sample origin + n * sampleRate / rate.
  const int64_t origin = s.origin;
  const int64_t den = int64_t(72) * rate;
  // The chip's samples the whole block looks at, all at once; when none of them sounds, or
  // nobody hears the block, no frame is resampled.
  if (frames > 0) {
    const int64_t firstWhole = origin + s.framesOut * int64_t(clockRate) / den;
    const int64_t lastWhole =
        origin + (s.framesOut + int64_t(frames) - 1) * int64_t(clockRate) / den;
    s.generate(lastWhole + Resampler::halfWidth + 1);
    heard = heard && firstWhole - Resampler::halfWidth + 1 <= s.lastSound + 1;
  }
  for (size_t i = 0; heard && i < frames; ++i) {
    const int64_t num = (s.framesOut + int64_t(i)) * int64_t(clockRate);
    const int64_t whole = origin + num / den;
    const double frac = double(num % den) / double(den);
    const int64_t first = whole - Resampler::halfWidth + 1;
    s.generate(whole + Resampler::halfWidth + 1);
    if (first > s.lastSound + 1) continue;  // silence in the whole window
    out[i] += r.at(&s.input[size_t(first - s.inputStart)], frac);
  }
  s.framesOut += int64_t(frames);
  const int64_t num = s.framesOut * int64_t(clockRate);
  const int64_t keepFrom = origin + num / den - Resampler::halfWidth + 1;
  if (keepFrom > s.inputStart) {
    s.input.erase(s.input.begin(), s.input.begin() + (keepFrom - s.inputStart));
    s.inputStart = keepFrom;
  }
}

// Fidelity: the FM card is a YM3812 (OPL2) of our own: each port access is 1 us of its time.
double Ports::tick() {
  const double now = elapsed ? elapsed() : 0.0;
  last_ = std::max(now, last_ + accessSeconds);
  return last_;
}

Opl2* Ports::chip() {
  if (!connected_) {
    connected_ = true;
    chip_ = connect ? connect() : nullptr;
  }
  return chip_;
}

void Ports::out(uint16_t port, uint8_t value) {
  const double now = tick();
  switch (port) {
    case 0x220:
    case 0x388:
      if (Opl2* c = chip()) c->writeIndex(value);
      break;
    case 0x221:
    case 0x389:
      if (Opl2* c = chip()) c->writeData(value, now);
      break;
    default:
      break;
  }
}

// Fidelity: the FM card is a YM3812 (OPL2) of our own: a port without it reads 0xFF.
uint8_t Ports::in(uint16_t port) {
  const double now = tick();
  if (port == 0x220 || port == 0x388) {
    if (Opl2* c = chip()) return c->readStatus(now);
  }
  return 0xFF;
}

}  // namespace plat
