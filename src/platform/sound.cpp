#include "sound.h"

#include <algorithm>
#include <cmath>

#include "errors.h"

namespace plat {

namespace {
constexpr float speakerLevel = 0.25f;
}

void Speaker::enqueue(double frequency, double seconds) {
  if (seconds > 0) queue_.push_back({frequency, seconds});
}

void Speaker::stop() {
  queue_.clear();
  done_ = 0;
  phase_ = 0;
}

// Each sample takes 1 / rate seconds off the front of the queue. The wave goes on without a jump
// from one tone to the next; after a rest or silence it starts again at the beginning of a wave.
void Speaker::render(float* out, size_t frames, int rate) {
  const double step = 1.0 / rate;
  for (size_t i = 0; i < frames && !queue_.empty(); ++i) {
    const double frequency = queue_.front().frequency;
    if (frequency > 0) {
      out[i] += phase_ < 0.5 ? speakerLevel : -speakerLevel;
      phase_ += frequency * step;
      phase_ -= std::floor(phase_);
    }
    done_ += step;
    while (!queue_.empty() && done_ >= queue_.front().seconds) {
      done_ -= queue_.front().seconds;
      queue_.pop_front();
    }
    if (queue_.empty() || queue_.front().frequency <= 0) phase_ = 0;
  }
  if (queue_.empty()) done_ = 0;
}

Sound::Sound(Clock& clock, Mixer& mixer) : clock_(clock), mixer_(mixer) {
  mixer_.addSource(&speaker_);
}

Sound::~Sound() {
  mixer_.removeSource(&speaker_);
}

void Sound::speakerTone(double frequency, double ticks) {
  if (!(frequency >= 37 && frequency <= 32767) || !(ticks >= 0 && ticks <= 65535))
    throw ServiceError("speaker tone", "illegal function call");
  if (ticks == 0) {
    const double now = clock_.elapsed();
    std::lock_guard<std::mutex> guard(mixer_.lock());
    speaker_.stop();
    queueEnd_ = now;
    return;
  }
  queue(frequency, ticks / ticksPerSecond);
  if (!mml_.background) waitUntilPlayed();
}

void Sound::speakerTune(std::string_view music) {
  // A malformed string plays nothing and leaves the music state as it was.
  MmlState state = mml_;
  const std::vector<MmlTone> tones = parseMml(music, state);
  mml_ = state;
  {
    const double now = clock_.elapsed();
    std::lock_guard<std::mutex> guard(mixer_.lock());
    queueEnd_ = std::max(now, queueEnd_);
    for (const MmlTone& tone : tones) {
      speaker_.enqueue(tone.frequency, tone.seconds);
      queueEnd_ += tone.seconds;
    }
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
  speaker_.enqueue(frequency, seconds);
  queueEnd_ = std::max(now, queueEnd_) + seconds;
}

void Sound::waitUntilPlayed() {
  clock_.waitUntilElapsed(queueEnd_);
}

}  // namespace plat
