// SPDX-License-Identifier: GPL-3.0-or-later
#include "audio.h"

#include <algorithm>
#include <cmath>
#include <fstream>

#include "errors.h"

namespace plat {

void Mixer::addSource(AudioSource* source) {
  std::lock_guard<std::mutex> guard(lock_);
  if (std::find(sources_.begin(), sources_.end(), source) == sources_.end())
    sources_.push_back(source);
}

void Mixer::removeSource(AudioSource* source) {
  std::lock_guard<std::mutex> guard(lock_);
  sources_.erase(std::remove(sources_.begin(), sources_.end(), source), sources_.end());
}

void Mixer::render(int16_t* out, size_t frames) {
  std::lock_guard<std::mutex> guard(lock_);
  scratch_.assign(frames, 0.0f);
  for (AudioSource* source : sources_) source->render(scratch_.data(), frames, audioRate);
  for (size_t i = 0; i < frames; ++i) {
    float scaled = std::round(scratch_[i] * 32767.0f);
    out[i] = static_cast<int16_t>(std::clamp(scaled, -32768.0f, 32767.0f));
  }
  if (capturing_) captured_.insert(captured_.end(), out, out + frames);
}

void Mixer::advance(size_t frames) {
  // Small blocks keep the sources' buffers small when a long stretch of time passes at once.
  constexpr size_t blockFrames = 1024;
  for (size_t done = 0; done < frames;) {
    const size_t n = std::min(blockFrames, frames - done);
    if (capturing()) {
      block_.resize(n);
      render(block_.data(), n);
    } else {
      std::lock_guard<std::mutex> guard(lock_);
      scratch_.assign(n, 0.0f);
      for (AudioSource* source : sources_) source->skip(scratch_.data(), n, audioRate);
    }
    done += n;
  }
}

void Mixer::startCapture() {
  std::lock_guard<std::mutex> guard(lock_);
  captured_.clear();
  capturing_ = true;
}

namespace {

void put16(std::string& bytes, uint32_t value) {
  bytes.push_back(static_cast<char>(value & 0xFF));
  bytes.push_back(static_cast<char>((value >> 8) & 0xFF));
}

void put32(std::string& bytes, uint32_t value) {
  put16(bytes, value & 0xFFFF);
  put16(bytes, value >> 16);
}

}  // namespace

void writeWav(const std::string& path, const std::vector<int16_t>& samples, int rate) {
  const uint32_t dataBytes = static_cast<uint32_t>(samples.size() * 2);
  std::string bytes;
  bytes.reserve(44 + dataBytes);
  bytes += "RIFF";
  put32(bytes, 36 + dataBytes);
  bytes += "WAVEfmt ";
  put32(bytes, 16);                               // size of the format chunk
  put16(bytes, 1);                                // PCM
  put16(bytes, 1);                                // mono
  put32(bytes, static_cast<uint32_t>(rate));      // samples a second
  put32(bytes, static_cast<uint32_t>(rate) * 2);  // bytes a second
  put16(bytes, 2);                                // bytes a sample frame
  put16(bytes, 16);                               // bits a sample
  bytes += "data";
  put32(bytes, dataBytes);
  for (int16_t sample : samples) put16(bytes, static_cast<uint16_t>(sample));

  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  if (!file) throw ServiceError("audio capture", "cannot create " + path);
  file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  file.close();
  if (!file) throw ServiceError("audio capture", "cannot write " + path);
}

}  // namespace plat
