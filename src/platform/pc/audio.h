// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The audio output: sources (the speaker, the FM chip) mixed into one mono stream. The mixer is
// pulled by the backend: the SDL audio callback, or the headless backend as virtual time passes.
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace plat {

constexpr int audioRate = 44100;

class AudioSource {
 public:
  virtual ~AudioSource() = default;
  // Adds `frames` samples (about -1..1) at `rate` Hz to `out`. Called with the mixer's lock held.
  virtual void render(float* out, size_t frames, int rate) = 0;
  // Moves on by `frames` samples that nobody hears, leaving the source as `render` would.
  // `scratch` holds room for them.
  virtual void skip(float* scratch, size_t frames, int rate) { render(scratch, frames, rate); }
};

class Mixer {
 public:
  void addSource(AudioSource* source);
  void removeSource(AudioSource* source);
  // Renders the next `frames` samples; also appends them to the capture while one runs.
  void render(int16_t* out, size_t frames);
  // Moves the sources on by `frames` samples where nobody listens (the headless backend): they
  // are only rendered into the capture, if one runs.
  void advance(size_t frames);
  void startCapture();
  bool capturing() const { return capturing_; }
  const std::vector<int16_t>& captured() const { return captured_; }
  // Sources change their state under this lock.
  std::mutex& lock() { return lock_; }

 private:
  std::mutex lock_;
  std::vector<AudioSource*> sources_;
  std::vector<float> scratch_;
  std::vector<int16_t> block_;
  bool capturing_ = false;
  std::vector<int16_t> captured_;
};

// Writes mono 16-bit samples as a WAV file; throws ServiceError on failure.
void writeWav(const std::string& path, const std::vector<int16_t>& samples, int rate = audioRate);

}  // namespace plat
