// SPDX-License-Identifier: GPL-3.0-or-later
#include "clock.h"

#include <cmath>

namespace plat {

double Clock::timer() {
  if (pump) pump(false);
  return timerAt(now());
}

double Clock::timerAt(double elapsedSeconds) const {
  double timeOfDay = std::fmod(startOfDay + elapsedSeconds, secondsPerDay);
  return std::floor(timeOfDay * ticksPerSecond) / ticksPerSecond;
}

double Clock::nextTick(double elapsedSeconds) const {
  double tick = std::floor((startOfDay + elapsedSeconds) * ticksPerSecond) + 1;
  return tick / ticksPerSecond - startOfDay;
}

// Fidelity: a field timed across midnight counts on across it.
double Clock::since(double earlier, double later) {
  double d = later - earlier;
  return d < 0 ? d + secondsPerDay : d;
}

// The reading can only change at a tick, so the wait goes from tick to tick and ends on the
// tick at which the difference is reached.
void Clock::wait(double seconds) {
  const double start = timer();
  for (double e = now(); since(start, timerAt(e)) < seconds; e = now()) idle(nextTick(e));
}

void Clock::waitUntilElapsed(double until) {
  while (elapsed && elapsed() < until - timeTolerance) idle(until);
}

void Clock::idle(double until) {
  if (idleUntil) {
    idleUntil(until);
  } else if (pump) {
    pump(true);
  }
}

void Clock::seedRandom(double seed) {
  random_.seed(uint32_t(int64_t(std::floor(seed * 1000.0)) & 0xFFFFFFFF));
}

double Clock::randomNumber() {
  return std::uniform_real_distribution<double>(0.0, 1.0)(random_);
}

}  // namespace plat
