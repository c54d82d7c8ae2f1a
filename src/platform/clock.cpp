#include "clock.h"

#include <cmath>

namespace plat {

double Clock::timer() {
  if (pump) pump(false);
  double now = std::fmod(startOfDay + (elapsed ? elapsed() : 0.0), secondsPerDay);
  return std::floor(now * ticksPerSecond) / ticksPerSecond;
}

double Clock::since(double earlier, double later) {
  double d = later - earlier;
  return d < 0 ? d + secondsPerDay : d;
}

void Clock::wait(double seconds) {
  double start = timer();
  while (since(start, timer()) < seconds) {
    if (pump) pump(true);
  }
}

void Clock::waitUntilElapsed(double until) {
  while (elapsed && elapsed() < until) {
    if (pump) pump(true);
  }
}

void Clock::seedRandom(double seed) {
  random_.seed(uint32_t(int64_t(std::floor(seed * 1000.0)) & 0xFFFFFFFF));
}

double Clock::randomNumber() {
  return std::uniform_real_distribution<double>(0.0, 1.0)(random_);
}

}  // namespace plat
