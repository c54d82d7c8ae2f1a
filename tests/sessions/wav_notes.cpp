// SPDX-License-Identifier: GPL-3.0-or-later
// Lists the notes of a recording made by a script's "audio" line, one line per stretch of
// steady pitch: start and length in seconds, pitch in Hz, peak level (0-1).
//   wav_notes FILE.wav
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "pitch.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s FILE.wav\n", argv[0]);
    return 2;
  }
  std::ifstream file(argv[1], std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  if (bytes.size() < 44 || bytes.compare(0, 4, "RIFF") != 0 || bytes.compare(36, 4, "data") != 0) {
    std::fprintf(stderr, "%s: not a recording\n", argv[1]);
    return 2;
  }
  const auto u32 = [&](size_t at) {
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = v << 8 | uint8_t(bytes[at + size_t(i)]);
    return v;
  };
  const double rate = u32(24);
  std::vector<float> x;
  for (size_t i = 44; i + 1 < bytes.size(); i += 2)
    x.push_back(int16_t(uint8_t(bytes[i]) | uint8_t(bytes[i + 1]) << 8) / 32768.0f);

  // Frames of 10 ms; a note is a run of frames whose pitch stays within 0.8 % of its first.
  const size_t frame = size_t(rate / 100);
  double noteStart = -1, notePitch = 0, notePeak = 0;
  size_t frames = 0;
  const auto finish = [&]() {
    if (frames > 0)
      std::printf("%.3f %.3f %.1f %.3f\n", noteStart, double(frames * frame) / rate, notePitch,
                  notePeak);
    frames = 0;
  };
  for (size_t at = 0; at + frame <= x.size(); at += frame) {
    const std::vector<float> part(x.begin() + long(at), x.begin() + long(at + frame));
    const double hz =
        audiotest::levelDb(part, 0, part.size()) > -50 ? audiotest::pitch(part, rate) : 0;
    if (hz > 0 && frames > 0 && std::fabs(hz - notePitch) < notePitch * 0.008) {
      ++frames;
      notePeak = std::max(notePeak, audiotest::peak(part, 0, part.size()));
      continue;
    }
    finish();
    if (hz > 0) {
      noteStart = double(at) / rate;
      notePitch = hz;
      notePeak = audiotest::peak(part, 0, part.size());
      frames = 1;
    }
  }
  finish();
  return 0;
}
