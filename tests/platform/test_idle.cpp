// SPDX-License-Identifier: GPL-3.0-or-later
// A real-time backend may sleep while the program waits; the program must not see a difference.
#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <vector>

#include "platform/pc/machine.h"

namespace plat {
namespace {

// A backend on a virtual clock. Real-time, it sleeps to the wake time it is given (or the next
// scheduled key, whichever is first); otherwise it lets 1 ms pass at every idle step, as a
// backend that never sleeps long would.
class FakeBackend : public Backend {
 public:
  FakeBackend(bool sleeps, std::vector<std::pair<double, std::string>> keys, double* now)
      : sleeps_(sleeps), keys_(keys.begin(), keys.end()), now_(now) {}
  void attach(Machine& machine) override { machine_ = &machine; }
  double elapsed() override { return *now_; }
  bool realTime() const override { return sleeps_; }
  void pump(bool idle) override {
    deliver();
    if (!idle) return;
    ++idleSteps;
    *now_ += 0.001;
    deliver();
  }
  void idleUntil(double until) override {
    deliver();
    ++idleSteps;
    if (sleeps_) {
      const double event = keys_.empty() ? until : keys_.front().first;
      // As a real clock does, time moves on a little even when the end is already here.
      *now_ = std::max(*now_ + 1e-6, std::min(until, event));
    } else {
      *now_ = std::max(*now_ + 1e-6, std::min(until, *now_ + 0.001));
    }
    deliver();
  }
  int idleSteps = 0;

 private:
  void deliver() {
    while (!keys_.empty() && keys_.front().first <= *now_) {
      machine_->keys.push(keys_.front().second);
      keys_.pop_front();
    }
  }
  bool sleeps_;
  std::deque<std::pair<double, std::string>> keys_;
  double* now_;
  Machine* machine_ = nullptr;
};

struct Session {
  std::vector<double> timerReadings;
  std::vector<std::string> keys;
  int idleSteps = 0;
};

// The demo's pace: a step every 0.1 s until a key, the menu's credits once a tick, a tone.
Session paceLikeTheDemo(bool blocking) {
  double now = 0;
  auto backend = std::make_unique<FakeBackend>(
      blocking, std::vector<std::pair<double, std::string>>{{1.234, "a"}, {2.5007, "b"}}, &now);
  FakeBackend& fake = *backend;
  Machine m(std::move(backend), 100.0);
  m.screen.setScreenMode(ScreenMode::Graphics);
  Session run;
  while (run.keys.size() < 2) {
    const double start = m.clock.timer();
    run.timerReadings.push_back(start);
    std::string key;
    // Poll until the next step is due, as the demo does.
    while (key.empty() && Clock::since(start, m.clock.timer()) < 0.1) key = m.keys.pollKey();
    if (!key.empty()) {
      run.keys.push_back(key);
      run.timerReadings.push_back(m.clock.timer());
      m.screen.plotPoint(double(run.keys.size()), 0, 15);
    }
  }
  m.clock.wait(0.3);
  run.timerReadings.push_back(m.clock.timer());
  m.clock.waitUntilElapsed(now + 0.002);
  run.timerReadings.push_back(m.clock.timer());
  run.idleSteps = fake.idleSteps;
  return run;
}

TEST(IdleWaits, TimerReadingsAndKeysAreTheSameWhetherTheBackendSleepsOrSpins) {
  const Session spinning = paceLikeTheDemo(false), sleeping = paceLikeTheDemo(true);
  EXPECT_EQ(sleeping.timerReadings, spinning.timerReadings);
  EXPECT_EQ(sleeping.keys, spinning.keys);
  // Sleeping, the program wakes a few times a tick instead of once a millisecond.
  EXPECT_LT(sleeping.idleSteps * 5, spinning.idleSteps);
}

// How the machine lets time pass: a plain idle step (0) or a sleep to a given time.
struct WakeLog : Backend {
  void attach(Machine&) override {}
  double elapsed() override { return now; }
  bool realTime() const override { return true; }
  void pump(bool idle) override {
    if (!idle) return;
    wakes.push_back(0);
    now += 0.001;
  }
  void idleUntil(double until) override {
    wakes.push_back(until);
    now = std::max(now + 1e-6, until);
  }
  double now = 0.5;
  std::vector<double> wakes;
};

TEST(IdleWaits, ASecondEmptyPollWithinATickSleepsToTheNextTickUnlessSomethingWasDrawn) {
  auto backend = std::make_unique<WakeLog>();
  WakeLog& log = *backend;
  Machine m(std::move(backend), 0.0);
  m.screen.setScreenMode(ScreenMode::Graphics);
  const double nextTick = 10 / ticksPerSecond;  // 0.5 s lies in tick 9
  m.keys.pollKey();
  m.clock.timer();
  m.keys.pollKey();
  ASSERT_EQ(log.wakes.size(), 3u);
  EXPECT_EQ(log.wakes[0], 0);
  EXPECT_EQ(log.wakes[1], 0) << "a timer reading never sleeps: the next may be read at once";
  EXPECT_DOUBLE_EQ(log.wakes[2], nextTick);
  m.screen.plotPoint(1, 1, 1);
  m.keys.pollKey();
  m.keys.pollKey();
  EXPECT_EQ(log.wakes[3], 0) << "something was drawn: the program may be animating";
  EXPECT_DOUBLE_EQ(log.wakes[4], 11 / ticksPerSecond);
  m.keys.pollKey();
  EXPECT_DOUBLE_EQ(log.wakes[5], 12 / ticksPerSecond)
      << "woken at its tick with nothing drawn, the program waits as before";
  m.clock.timer();
  m.screen.plotPoint(2, 2, 1);
  m.keys.pollKey();
  EXPECT_EQ(log.wakes[7], 0) << "drawn after the sleep";
  const double end = log.now + 0.002;
  m.clock.waitUntilElapsed(end);
  EXPECT_DOUBLE_EQ(log.wakes.back(), end) << "a wait sleeps to its own end";
}

TEST(IdleWaits, AFlushTakesNoTimeInRealTimeSoThatAKeyTypedAfterItIsKept) {
  auto backend = std::make_unique<WakeLog>();
  WakeLog& log = *backend;
  Machine m(std::move(backend), 0.0);
  m.screen.setScreenMode(ScreenMode::Graphics);
  m.keys.push("a");
  m.keys.flushKeys();
  EXPECT_TRUE(log.wakes.empty()) << "the flush slept";
  EXPECT_DOUBLE_EQ(log.now, 0.5);
  EXPECT_TRUE(m.keys.empty());
  m.keys.push("b");
  EXPECT_EQ(m.keys.pollKey(), "b");
}

}  // namespace
}  // namespace plat
