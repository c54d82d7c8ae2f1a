// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Measurements on recorded sound: pitch by periodicity, level in dB, where sound starts and
// ends.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace audiotest {

inline std::vector<float> toFloat(const std::vector<int16_t>& samples, size_t from = 0,
                                  size_t to = SIZE_MAX) {
  to = std::min(to, samples.size());
  std::vector<float> out;
  for (size_t i = from; i < to; ++i) out.push_back(samples[i] / 32768.0f);
  return out;
}

// The pitch that the ear hears in a steady stretch of sound: the shortest period at which the
// normalised squared difference of the signal with itself comes within 10 % of its best match
// (periods of 1/2000 to 1/20 s, and at most 2/3 of the stretch), refined between samples. 0 when
// nothing repeats.
inline double pitch(const std::vector<float>& x, double rate) {
  const size_t minLag = size_t(rate / 2000), maxLag = std::min(size_t(rate / 20), x.size() * 2 / 3);
  std::vector<double> nsdf(maxLag + 2, 0.0);
  for (size_t lag = 0; lag <= maxLag + 1 && lag < x.size(); ++lag) {
    double acf = 0, energy = 0;
    for (size_t i = 0; i + lag < x.size(); ++i) {
      acf += double(x[i]) * x[i + lag];
      energy += double(x[i]) * x[i] + double(x[i + lag]) * x[i + lag];
    }
    nsdf[lag] = energy > 0 ? 2 * acf / energy : 0;
  }
  // The highest point of each stretch above zero, after the first fall below zero.
  std::vector<size_t> peaks;
  size_t lag = 0;
  while (lag <= maxLag && nsdf[lag] > 0) ++lag;
  while (lag <= maxLag) {
    while (lag <= maxLag && nsdf[lag] <= 0) ++lag;
    size_t best = lag;
    while (lag <= maxLag && nsdf[lag] > 0) {
      if (nsdf[lag] > nsdf[best]) best = lag;
      ++lag;
    }
    if (best <= maxLag && best > minLag) peaks.push_back(best);
  }
  if (peaks.empty()) return 0;
  double highest = 0;
  for (size_t p : peaks) highest = std::max(highest, nsdf[p]);
  if (highest < 0.5) return 0;
  for (size_t p : peaks) {
    if (nsdf[p] < 0.9 * highest) continue;
    const double a = nsdf[p - 1], b = nsdf[p], c = nsdf[p + 1];
    const double shift = (a - 2 * b + c) != 0 ? 0.5 * (a - c) / (a - 2 * b + c) : 0;
    return rate / (double(p) + shift);
  }
  return 0;
}

// Root-mean-square level in dB of full scale (-200 for silence).
inline double levelDb(const std::vector<float>& x, size_t from, size_t to) {
  to = std::min(to, x.size());
  double sum = 0;
  for (size_t i = from; i < to; ++i) sum += double(x[i]) * x[i];
  if (to <= from || sum == 0) return -200;
  return 10 * std::log10(sum / double(to - from));
}

inline double peak(const std::vector<float>& x, size_t from, size_t to) {
  double p = 0;
  for (size_t i = from; i < std::min(to, x.size()); ++i) p = std::max(p, double(std::fabs(x[i])));
  return p;
}

// Times the signal goes from above `threshold` to below -`threshold` or back: a tone of f Hz
// does so 2f times a second.
inline int zeroCrossings(const std::vector<float>& x, size_t from, size_t to,
                         float threshold = 0.002f) {
  int n = 0, sign = 0;
  for (size_t i = from; i < std::min(to, x.size()); ++i) {
    const int s = x[i] > threshold ? 1 : x[i] < -threshold ? -1 : 0;
    if (s != 0 && sign != 0 && s != sign) ++n;
    if (s != 0) sign = s;
  }
  return n;
}

// Index of the first sample louder than `threshold`, or x.size().
inline size_t firstSound(const std::vector<float>& x, float threshold = 1e-3f, size_t from = 0) {
  for (size_t i = from; i < x.size(); ++i)
    if (std::fabs(x[i]) > threshold) return i;
  return x.size();
}

// Index after the last sample louder than `threshold`.
inline size_t endOfSound(const std::vector<float>& x, float threshold = 1e-3f) {
  for (size_t i = x.size(); i > 0; --i)
    if (std::fabs(x[i - 1]) > threshold) return i;
  return 0;
}

}  // namespace audiotest
