#pragma once
// Time of day in clock ticks of 1 / 18.2 s, waits built on it, and random numbers.
#include <cstdint>
#include <functional>
#include <random>

namespace plat {

constexpr double ticksPerSecond = 18.2;
constexpr double secondsPerDay = 86400.0;

class Clock {
 public:
  // Seconds since the program started, continuous; supplied by the backend.
  std::function<double()> elapsed;
  // Lets a little time pass: called by every timer read (waiting false) and by every pass of a
  // wait (waiting true), so the backend can handle events and idle.
  std::function<void(bool waiting)> pump;
  // Time of day at the program's start, in seconds since midnight.
  double startOfDay = 0;

  // Seconds since midnight, advancing in whole clock ticks.
  double timer();
  // Difference of two timer readings, correct also when midnight passed in between.
  static double since(double earlier, double later);
  // Waits until `seconds` of timer time have passed, by reading the timer.
  void wait(double seconds);
  // Waits until elapsed() reaches `until`, without the tick rounding of the timer.
  void waitUntilElapsed(double until);

  void seedRandom(double seed);
  double randomNumber();  // 0 <= r < 1

 private:
  std::mt19937 random_{12345};
};

}  // namespace plat
