#pragma once
// The PC speaker: tones, tunes in the Music Macro Language, the beep.
#include <deque>
#include <string_view>

#include "audio.h"
#include "clock.h"
#include "mml.h"

namespace plat {

// The speaker's square wave: a queue of tones and rests played in order.
class Speaker : public AudioSource {
 public:
  void enqueue(double frequency, double seconds);  // frequency 0 is a rest
  void stop();
  void render(float* out, size_t frames, int rate) override;

 private:
  struct Segment {
    double frequency;
    double seconds;
  };
  std::deque<Segment> queue_;
  double done_ = 0;   // seconds played of the front segment
  double phase_ = 0;  // 0..1 within the current wave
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

 private:
  void queue(double frequency, double seconds);
  void waitUntilPlayed();

  Clock& clock_;
  Mixer& mixer_;
  Speaker speaker_;
  MmlState mml_;
  double queueEnd_ = 0;  // program time at which the queued sound ends
};

}  // namespace plat
