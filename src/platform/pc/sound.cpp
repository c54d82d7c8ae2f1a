// SPDX-License-Identifier: GPL-3.0-or-later
#include "sound.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

#include "errors.h"
#include "kaiser.h"

namespace plat {

namespace {

constexpr double speakerLevel = 0.25;
constexpr double pitClock = 1193182.0;

// Fidelity: the speaker sounds the pitch its timer can make: its square wave is band-limited.
// A step of the square wave is spread over this many samples as a band-limited step (a
// Kaiser-windowed sinc, integrated), looked up for the step's place between two samples.
constexpr int stepTaps = 32;
constexpr int stepPhases = 256;
constexpr double stepCutoff = 0.42;  // cycles a sample: passes 15 kHz, stops from 22 kHz on
constexpr double kaiserBeta = 8.0;   // about 80 dB in the stop band

// The band-limited impulse, centred in [0, stepTaps].
double impulse(double x) {
  const double half = stepTaps / 2.0;
  const double u = x - half;
  const double r = u / half;
  if (r <= -1 || r >= 1) return 0;
  const double window = besselI0(kaiserBeta * std::sqrt(1 - r * r)) / besselI0(kaiserBeta);
  const double a = 2 * std::numbers::pi * stepCutoff * u;
  const double sinc = std::abs(a) < 1e-12 ? 1.0 : std::sin(a) / a;
  return 2 * stepCutoff * sinc * window;
}

struct StepTable {
  // rows[j][k]: for a step at j / stepPhases of a sample past sample i, its share of sample
  // i + 1 + k. Each row sums to 1.
  std::array<std::array<double, stepTaps>, stepPhases + 1> rows{};

  StepTable() {
    // The band-limited step, 0 up to x = 0 and 1 from x = stepTaps on, every 1 / stepPhases.
    constexpr int points = stepTaps * stepPhases;
    std::vector<double> step(points + 1, 0.0);
    for (int q = 0; q < points; ++q) {
      const double a = double(q) / stepPhases, b = double(q + 1) / stepPhases;
      step[size_t(q) + 1] =
          step[size_t(q)] + (b - a) / 6 * (impulse(a) + 4 * impulse((a + b) / 2) + impulse(b));
    }
    for (double& v : step) v /= step[points];
    auto at = [&](int q) { return q <= 0 ? 0.0 : step[size_t(std::min(q, points))]; };
    for (int j = 0; j <= stepPhases; ++j) {
      double sum = 0;
      for (int k = 0; k < stepTaps; ++k) {
        rows[size_t(j)][size_t(k)] = at((k + 1) * stepPhases - j) - at(k * stepPhases - j);
        sum += rows[size_t(j)][size_t(k)];
      }
      for (double& v : rows[size_t(j)]) v /= sum;
    }
  }
};

const StepTable& stepTable() {
  static const StepTable table;
  return table;
}

}  // namespace

// Fidelity: the speaker sounds the pitch its timer can make.
double Speaker::timerFrequency(double frequency) {
  return pitClock / std::max(1.0, std::round(pitClock / frequency));
}

void Speaker::play(double frequency, double start, double seconds) {
  if (!(seconds > 0) || !(frequency > 0)) return;
  tones_.push_back({timerFrequency(frequency), start, start + seconds});
}

void Speaker::stopAt(double at) {
  // The tone under way stays in the queue (it ends at once if `at` has passed).
  const size_t keep = sounding_ ? 1 : 0;
  while (tones_.size() > keep && tones_.back().start >= at) tones_.pop_back();
  if (!tones_.empty() && tones_.back().end > at)
    tones_.back().end = std::max(at, tones_.back().start);
}

void Speaker::step(double at, double delta) {
  const double whole = std::floor(at);
  const double fraction = (at - whole) * stepPhases;
  const int row = std::clamp(int(fraction), 0, stepPhases - 1);
  const double w = fraction - row;
  const auto& a = stepTable().rows[size_t(row)];
  const auto& b = stepTable().rows[size_t(row) + 1];
  const int64_t first = int64_t(whole) + 1 - position_;
  if (first < 0) return;  // cannot happen: steps come in order, none before the block
  const size_t need = size_t(first) + stepTaps;
  if (deltas_.size() < need) deltas_.resize(need, 0.0);
  for (int k = 0; k < stepTaps; ++k)
    deltas_[size_t(first) + size_t(k)] += delta * ((1 - w) * a[size_t(k)] + w * b[size_t(k)]);
}

// Makes the steps of the wave up to sample time `horizon`. A tone's end is only passed once
// the horizon is beyond it, so a tone asked for just when the one before ends still joins it
// (Fidelity: a tone or tune that the program asks for when the sound before it has just ended).
void Speaker::generateUntil(double horizon, int rate, int64_t blockStart) {
  auto samplesAt = [&](double seconds) { return seconds * rate + offset_; };
  for (;;) {
    if (!sounding_) {
      if (tones_.empty()) {
        ranDry_ = true;
        cursor_ = std::max(cursor_, horizon);
        return;
      }
      const Tone& tone = tones_.front();
      // Fidelity: a tone or tune that the program asks for when the sound before it has just
      // ended: after silence, sound starts `latency_` samples after the block being rendered.
      if (latency_ >= 0 && ranDry_) offset_ = double(blockStart + latency_) - tone.start * rate;
      ranDry_ = false;
      const double start = samplesAt(tone.start);
      if (start >= horizon) {
        cursor_ = std::max(cursor_, horizon);
        return;
      }
      cursor_ = std::max(cursor_, start);
      phase_ = 0;
      level_ = speakerLevel;
      step(cursor_, level_);
      sounding_ = true;
    }
    const Tone& tone = tones_.front();
    const double cycles = tone.frequency / rate;  // a sample
    const double end = std::max(samplesAt(tone.end), cursor_);
    const double boundary = level_ > 0 ? 0.5 : 1.0;
    const double edge = cursor_ + std::max(0.0, boundary - phase_) / cycles;
    if (edge < end && edge < horizon) {
      level_ = -level_;
      step(edge, 2 * level_);
      phase_ = boundary == 1.0 ? 0.0 : 0.5;
      cursor_ = edge;
      continue;
    }
    if (end > horizon) {
      phase_ += (horizon - cursor_) * cycles;
      cursor_ = horizon;
      return;
    }
    phase_ += (end - cursor_) * cycles;
    cursor_ = end;
    lastEnd_ = tone.end;
    tones_.pop_front();
    if (!tones_.empty() && tones_.front().start <= lastEnd_ + timeTolerance) continue;  // joined
    step(cursor_, -level_);
    level_ = 0;
    sounding_ = false;
  }
}

void Speaker::render(float* out, size_t frames, int rate) {
  const int64_t blockStart = position_, blockEnd = position_ + int64_t(frames);
  if (idle() && deltas_.empty()) {
    integral_ = 0;
    ranDry_ = true;
    cursor_ = std::max(cursor_, double(blockEnd - 1));
    position_ = blockEnd;
    return;
  }
  // Steps up to one sample before the block's end: each reaches from the sample after it on.
  generateUntil(double(blockEnd - 1), rate, blockStart);
  if (deltas_.size() < frames) deltas_.resize(frames, 0.0);
  for (size_t i = 0; i < frames; ++i) {
    integral_ += deltas_[i];
    out[i] += float(integral_);
  }
  deltas_.erase(deltas_.begin(), deltas_.begin() + ptrdiff_t(frames));
  position_ = blockEnd;
  if (!sounding_ && std::all_of(deltas_.begin(), deltas_.end(), [](double d) { return d == 0; })) {
    // Silence: the sum is back at 0 but for rounding, which must not build up.
    deltas_.clear();
    integral_ = 0;
  }
}

Sound::Sound(Clock& clock, Mixer& mixer) : clock_(clock), mixer_(mixer) {
  mixer_.addSource(&speaker_);
}

Sound::~Sound() {
  mixer_.removeSource(&speaker_);
}

void Sound::setOutputLatency(int frames) {
  std::lock_guard<std::mutex> guard(mixer_.lock());
  speaker_.setLatency(frames);
  joinTolerance_ = frames >= 0 ? 0.005 : 1e-6;
}

// Fidelity: a tone or tune that the program asks for when the sound before it has just ended.
double Sound::startOfNext(double now) const {
  return now <= queueEnd_ + joinTolerance_ ? queueEnd_ : now;
}

void Sound::speakerTone(double frequency, double ticks) {
  if (!(frequency >= 37 && frequency <= 32767) || !(ticks >= 0 && ticks <= 65535))
    throw ServiceError("speaker tone", "illegal function call");
  if (ticks == 0) {
    const double now = clock_.elapsed();
    std::lock_guard<std::mutex> guard(mixer_.lock());
    speaker_.stopAt(now);
    queueEnd_ = std::min(queueEnd_, now);
    return;
  }
  queue(frequency, ticks / ticksPerSecond);
  if (!mml_.background) waitUntilPlayed();
}

void Sound::speakerTune(std::string_view music) {
  // Fidelity: a malformed tune plays nothing: the music state stays as it was.
  MmlState state = mml_;
  const std::vector<MmlTone> tones = parseMml(music, state);
  mml_ = state;
  {
    const double now = clock_.elapsed();
    std::lock_guard<std::mutex> guard(mixer_.lock());
    double at = startOfNext(now);
    // Fidelity: the speaker's background queue has no 32-note limit: all of it goes in now.
    for (const MmlTone& tone : tones) {
      speaker_.play(tone.frequency, at, tone.seconds);
      at += tone.seconds;
    }
    queueEnd_ = at;
  }
  if (!mml_.background) waitUntilPlayed();
}

void Sound::beep() {
  if (consoleBeep && consoleBeep()) return;
  queue(800.0, 0.25);
  waitUntilPlayed();
}

double Sound::queuedSeconds() const {
  return std::max(0.0, queueEnd_ - clock_.elapsed());
}

void Sound::queue(double frequency, double seconds) {
  const double now = clock_.elapsed();
  std::lock_guard<std::mutex> guard(mixer_.lock());
  const double start = startOfNext(now);
  speaker_.play(frequency, start, seconds);
  queueEnd_ = start + seconds;
}

void Sound::waitUntilPlayed() {
  clock_.waitUntilElapsed(queueEnd_);
}

}  // namespace plat
