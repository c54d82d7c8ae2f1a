// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Time of day in clock ticks of 1 / 18.2 s, waits built on it, and random numbers.
#include <cstdint>
#include <functional>
#include <random>

namespace plat {

constexpr double ticksPerSecond = 18.2;
constexpr double secondsPerDay = 86400.0;
// Two moments of program time closer than this are the same moment: sums of reals such as
// elapsed() + 0.002 may come out a rounding error past the whole unit the clock counts in.
constexpr double timeTolerance = 1e-9;

class Clock {
 public:
  // Seconds since the program started, continuous; supplied by the backend.
  std::function<double()> elapsed;
  // Lets a little time pass: called by every timer read (waiting false) and by every pass of a
  // wait (waiting true), so the backend can handle events and idle.
  std::function<void(bool waiting)> pump;
  // Lets time pass towards elapsed() == `until` (the backend may stop short of it; the waits
  // call it again). Without it, waits call pump(true).
  std::function<void(double until)> idleUntil;
  // Time of day at the program's start, in seconds since midnight.
  double startOfDay = 0;

  // Seconds since midnight, advancing in whole clock ticks.
  double timer();
  // Difference of two timer readings, correct also when midnight passed in between.
  static double since(double earlier, double later);
  // Waits until `seconds` of timer time have passed: until the first moment at which the
  // timer reads at least `seconds` more than it read at the start.
  void wait(double seconds);
  // Waits until elapsed() reaches `until`, without the tick rounding of the timer.
  void waitUntilElapsed(double until);
  // The timer's reading at elapsed time `elapsedSeconds`, and the elapsed time at which the
  // reading next changes after it.
  double timerAt(double elapsedSeconds) const;
  double nextTick(double elapsedSeconds) const;

  void seedRandom(double seed);
  double randomNumber();  // 0 <= r < 1

 private:
  double now() const { return elapsed ? elapsed() : 0.0; }
  void idle(double until);

  std::mt19937 random_{12345};
};

}  // namespace plat
