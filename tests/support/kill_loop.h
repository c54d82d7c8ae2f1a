// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Saves interrupted by a kill: a child process saves over and over, and is killed at a random
// moment; what is stored is then looked at. KRET_KILLS in the environment sets how many kills a
// test makes (the suite makes a few dozen; a long run by hand, 500 or more).
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <random>

namespace testsupport {

inline int killCount(int inSuite) {
  const char* kills = std::getenv("KRET_KILLS");
  return kills ? std::atoi(kills) : inSuite;
}

// `kills` times: a child runs `save(0)`, `save(1)`, `save(2)`, ... until it is killed with
// SIGKILL after a random time of up to `maxMicroseconds`, or of four saves if they take longer
// here (a loaded machine); then `check()` runs in this process. While no child has finished a
// save, it goes on killing (up to ten times as often), so that some kills land between saves.
// Returns the number of saves the children reported as done (through a pipe).
inline long killDuringSaves(int kills, int maxMicroseconds, const std::function<void(long)>& save,
                            const std::function<void()>& check) {
  std::mt19937 random(std::random_device{}());
  // Both states once here: how long a save takes.
  const auto start = std::chrono::steady_clock::now();
  save(0);
  save(1);
  const double each =
      std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count() /
      2;
  maxMicroseconds = std::max(maxMicroseconds, int(each * 4));
  long done = 0;
  int made = 0;
  for (; made < kills || (done == 0 && made < kills * 10); ++made) {
    int pipeEnds[2];
    if (::pipe(pipeEnds) != 0) throw std::runtime_error("pipe");
    const pid_t child = ::fork();
    if (child == 0) {
      ::close(pipeEnds[0]);
      for (long i = 0;; ++i) {
        save(i);
        const char one = 1;
        if (::write(pipeEnds[1], &one, 1) != 1) ::_exit(1);
      }
    }
    ::close(pipeEnds[1]);
    ::usleep(useconds_t(std::uniform_int_distribution<int>(0, maxMicroseconds)(random)));
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    char buffer[4096];
    for (ssize_t got; (got = ::read(pipeEnds[0], buffer, sizeof buffer)) > 0;) done += got;
    ::close(pipeEnds[0]);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the saving child failed";
    check();
    if (::testing::Test::HasFailure()) break;
  }
  std::printf("%d kills, %ld saves done between them\n", made, done);
  return done;
}

}  // namespace testsupport
