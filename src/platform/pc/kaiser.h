// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The modified Bessel function of the first kind, order 0, that shapes a Kaiser window: the
// band-limited steps of the speaker and the FM chip's resampler use it.
namespace plat {

inline double besselI0(double x) {
  double sum = 1, term = 1;
  for (int k = 1; k < 50; ++k) {
    term *= (x / (2 * k)) * (x / (2 * k));
    sum += term;
    if (term < sum * 1e-17) break;
  }
  return sum;
}

}  // namespace plat
