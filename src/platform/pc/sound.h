// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The PC speaker: tones, tunes in the Music Macro Language, the beep.
#include <deque>
#include <functional>
#include <string_view>
#include <vector>

#include "audio.h"
#include "clock.h"
#include "mml.h"

namespace plat {

// The speaker's square wave on a timeline of program time, band-limited so that high notes do
// not fold back into the audible range as aliases.
class Speaker : public AudioSource {
 public:
  // The frequency the speaker gives for `frequency`: its timer divides 1,193,182 Hz by a whole
  // number.
  static double timerFrequency(double frequency);

  // Sounds `frequency` from program time `start` for `seconds`. Tones come in the order they
  // play. A tone that starts where the one before it ends goes on with its wave; after silence
  // the wave starts afresh.
  void play(double frequency, double start, double seconds);
  // Ends what sounds at program time `at` and drops what would follow.
  void stopAt(double at);
  // Nothing sounds from the latest tone's end on (sample times include the filter's delay).
  bool idle() const { return tones_.empty() && !sounding_; }

  // Output to a real-time device, which renders ahead of the program: sound that begins after
  // the speaker fell silent starts `frames` samples after the block being rendered, and the
  // tones after it keep their distances. Without it (-1) sample n is program time n / rate.
  void setLatency(int frames) { latency_ = frames; }

  void render(float* out, size_t frames, int rate) override;

 private:
  struct Tone {
    double frequency, start, end;  // end = start + length, program seconds
  };
  // Adds a step of the level by `delta` at sample time `at` (absolute, fractional).
  void step(double at, double delta);
  void generateUntil(double horizon, int rate, int64_t blockStart);

  std::deque<Tone> tones_;
  int latency_ = -1;
  int64_t position_ = 0;        // samples rendered so far
  double offset_ = 0;           // sample time of program time 0, in samples
  bool sounding_ = false;       // the front tone is under way at cursor_
  bool ranDry_ = true;          // nothing was queued when the last tone ended
  double cursor_ = 0;           // sample time up to which the wave is generated
  double phase_ = 0;            // 0..1 within the current wave; below 0.5 the level is high
  double level_ = 0;            // the wave's level at cursor_
  double lastEnd_ = -1;         // program time at which the last tone ended
  double integral_ = 0;         // running sum of the steps' band-limited deltas
  std::vector<double> deltas_;  // from position_ on: deltas not yet summed into the output
};

class Sound {
 public:
  Sound(Clock& clock, Mixer& mixer);
  ~Sound();
  Sound(const Sound&) = delete;
  Sound& operator=(const Sound&) = delete;

  // Frequency 37..32767 Hz, duration in clock ticks; duration 0 ends a sounding tone.
  void speakerTone(double frequency, double ticks);
  void speakerTune(std::string_view music);
  void beep();
  // Called instead of the speaker's beep while the program still writes to its terminal.
  std::function<bool()> consoleBeep;

  bool background() const { return mml_.background; }
  // Seconds of program time until the queued speaker sound has played.
  double queuedSeconds() const;
  // For a real-time audio device: see Speaker::setLatency. A tone asked for up to 5 ms after
  // the one before it ended joins it then, as a wait in real time ends a little late.
  void setOutputLatency(int frames);

 private:
  // The program time at which sound asked for now begins.
  double startOfNext(double now) const;
  void queue(double frequency, double seconds);
  void waitUntilPlayed();

  Clock& clock_;
  Mixer& mixer_;
  Speaker speaker_;
  MmlState mml_;
  double queueEnd_ = 0;  // program time at which the queued sound ends
  double joinTolerance_ = 1e-6;
};

}  // namespace plat
