// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Scripted sessions: keys, waits, screenshots, text dumps, expectations and audio recordings,
// run against the program's own clock.
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/pc/machine.h"

namespace plat {

struct ScriptError : std::runtime_error {
  ScriptError(int line, const std::string& message)
      : std::runtime_error("line " + std::to_string(line) + ": " + message), line(line) {}
  int line;
};

class Script : public Driver {
 public:
  // Reads and checks the whole script; throws ScriptError for a bad line.
  static std::unique_ptr<Script> load(const std::string& path);
  static std::unique_ptr<Script> parse(const std::string& text);

  // Runs every line that is due at `now` (seconds since the program started).
  void run(Machine& machine, double now) override;
  // All lines have run and the last wait is over.
  bool finished(double now) const override { return next_ >= lines_.size() && now >= resumeAt_; }
  // The end of a wait, or the limit of an until that waits for the screen to change (only the
  // program changes it).
  double nextTurn(double now) const override;
  // The first expect or until line that has not been run (an until still waiting counts), as
  // "line N: until 12 20 TEXT"; empty when there is none.
  std::string firstUnreadCheck() const override;
  // The script asks for a recording of the sound (an audio line).
  bool records() const;

  // The largest script read, in bytes.
  static constexpr size_t largestScript = 16 << 20;
  // Limit of an until line without one, in seconds of program time.
  static constexpr double defaultUntilSeconds = 60;

 private:
  struct Line {
    int number;
    std::string command;
    std::vector<std::string> keys;  // key, type
    double seconds = 0;             // wait; until: its limit
    int row = 0, column = 0;        // expect, until
    std::string text;               // file name or expected text
  };
  std::vector<Line> lines_;
  size_t next_ = 0;
  double resumeAt_ = 0;
  bool waitingUntil_ = false;  // the until line at next_ has begun to wait
  double untilLimit_ = 0;      // when it gives up
  uint64_t untilLooked_ = 0;   // the screen's change count at its last look
};

// The key a script name stands for ("Up", "F1", "Enter", "q", ...); empty if there is none.
std::string keyForName(const std::string& name);

}  // namespace plat
