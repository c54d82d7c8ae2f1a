// SPDX-License-Identifier: GPL-3.0-or-later
// Measures a program's window from outside, through the X server:
//   window_bench cpu PID SECONDS            CPU share of the process (all its threads) over that
//                                           many seconds of wall time, in per cent of one core
//   window_bench peak PID                   the process's peak resident memory so far (VmHWM)
//   window_bench latency TITLE KEY COUNT    presses KEY (a keysym name) COUNT times at random
//                                           gaps and times each press to the first damage the
//                                           window reports; prints median, p90 and max in ms
// Each prints one line of figures; exit status 0, or 1 with a message.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xdamage.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "x_window.h"

namespace {

using Clock = std::chrono::steady_clock;

// User plus system time of the whole process, in clock ticks (fields 14 and 15 of stat).
bool processTicks(long pid, long long& ticks) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const size_t close = stat.rfind(')');
  if (close == std::string::npos) return false;
  std::istringstream fields(stat.substr(close + 2));
  std::string field;
  long long utime = 0, stime = 0;
  for (int i = 3; i <= 15 && fields >> field; ++i) {
    if (i == 14) utime = std::atoll(field.c_str());
    if (i == 15) stime = std::atoll(field.c_str());
  }
  ticks = utime + stime;
  return true;
}

int cpu(long pid, double seconds) {
  long long before = 0, after = 0;
  if (!processTicks(pid, before)) {
    std::fprintf(stderr, "no process %ld\n", pid);
    return 1;
  }
  const auto start = Clock::now();
  std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
  if (!processTicks(pid, after)) {
    std::fprintf(stderr, "process %ld ended\n", pid);
    return 1;
  }
  const double wall = std::chrono::duration<double>(Clock::now() - start).count();
  const double used = double(after - before) / double(sysconf(_SC_CLK_TCK));
  std::printf("cpu %.2f %%\n", 100.0 * used / wall);
  return 0;
}

int peak(long pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("VmHWM:", 0) == 0) {
      std::printf("peak %ld KiB\n", std::atol(line.c_str() + 6));
      return 0;
    }
  }
  std::fprintf(stderr, "no process %ld\n", pid);
  return 1;
}

// Waits up to `ms` for a damage report; returns the time it came, or nothing.
bool waitForDamage(Display* d, int damageEvent, Damage damage, int ms, Clock::time_point& when) {
  const auto end = Clock::now() + std::chrono::milliseconds(ms);
  while (Clock::now() < end) {
    while (XPending(d)) {
      XEvent event;
      XNextEvent(d, &event);
      if (event.type == damageEvent + XDamageNotify) {
        when = Clock::now();
        XDamageSubtract(d, damage, None, None);
        return true;
      }
    }
    pollfd p{ConnectionNumber(d), POLLIN, 0};
    const int left =
        int(std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count());
    poll(&p, 1, std::max(left, 0));
  }
  return false;
}

int latency(const std::string& title, const std::string& keyName, int count) {
  testsupport::XDisplay owner = testsupport::openDisplay();
  Display* d = owner.get();
  if (!d) return 1;
  int damageEvent = 0, damageError = 0, ev, er, major, minor;
  if (!XDamageQueryExtension(d, &damageEvent, &damageError) ||
      !XTestQueryExtension(d, &ev, &er, &major, &minor)) {
    std::fprintf(stderr, "the X server lacks XDamage or XTest\n");
    return 1;
  }
  const Window w = testsupport::findNamed(d, DefaultRootWindow(d), title);
  if (!w) {
    std::fprintf(stderr, "no window titled \"%s\"\n", title.c_str());
    return 1;
  }
  XWindowAttributes attrs;
  XGetWindowAttributes(d, w, &attrs);
  XWarpPointer(d, None, w, 0, 0, 0, 0, attrs.width / 2, attrs.height / 2);
  XSetInputFocus(d, w, RevertToPointerRoot, CurrentTime);
  const KeyCode code = XKeysymToKeycode(d, XStringToKeysym(keyName.c_str()));
  if (!code) {
    std::fprintf(stderr, "no key code for %s\n", keyName.c_str());
    return 1;
  }
  const Damage damage = XDamageCreate(d, w, XDamageReportNonEmpty);
  XSync(d, False);
  Clock::time_point when;
  // Let the window settle: what it still draws is not an answer to a key.
  while (waitForDamage(d, damageEvent, damage, 300, when)) {
  }
  std::mt19937 random(12345);
  std::uniform_int_distribution<int> gap(120, 420);
  std::vector<double> times;
  int missed = 0;
  for (int i = 0; i < count; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(gap(random)));
    while (XPending(d)) {  // damage from before the press does not count
      XEvent event;
      XNextEvent(d, &event);
    }
    XDamageSubtract(d, damage, None, None);
    const auto pressed = Clock::now();
    XTestFakeKeyEvent(d, code, True, CurrentTime);
    XTestFakeKeyEvent(d, code, False, CurrentTime);
    XFlush(d);
    if (waitForDamage(d, damageEvent, damage, 1000, when)) {
      times.push_back(std::chrono::duration<double, std::milli>(when - pressed).count());
    } else {
      ++missed;
    }
  }
  XDamageDestroy(d, damage);
  if (times.empty()) {
    std::fprintf(stderr, "the window never changed\n");
    return 1;
  }
  std::sort(times.begin(), times.end());
  auto at = [&](double q) { return times[std::min(times.size() - 1, size_t(q * times.size()))]; };
  std::printf("latency median %.1f ms, p90 %.1f ms, max %.1f ms (%zu presses, %d unanswered)\n",
              at(0.5), at(0.9), times.back(), times.size(), missed);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string what = argc > 1 ? argv[1] : "";
  if (what == "cpu" && argc == 4) return cpu(std::atol(argv[2]), std::atof(argv[3]));
  if (what == "peak" && argc == 3) return peak(std::atol(argv[2]));
  if (what == "latency" && argc == 5) return latency(argv[2], argv[3], std::atoi(argv[4]));
  std::fprintf(stderr,
               "usage: window_bench cpu PID SECONDS | peak PID | latency TITLE KEY COUNT\n");
  return 2;
}
