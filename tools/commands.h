// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The subcommands of the data tool. Each takes its own arguments (without the subcommand name)
// and returns the exit status.
#include <string>
#include <vector>

namespace tools {

using Args = std::vector<std::string>;

// The number after the option `name` ("--seed 7"), or `fallback` when it is not given.
inline int intArg(const Args& args, const std::string& name, int fallback) {
  for (size_t i = 0; i + 1 < args.size(); ++i) {
    if (args[i] == name) return std::stoi(args[i + 1]);
  }
  return fallback;
}

// Levels, solver and demo.
int importLevels(const Args& args);
int exportLevels(const Args& args);
int solve(const Args& args);
int makeDemo(const Args& args);
int checkContent(const Args& args);
// Random levels by backwards play, raw material for the level source (developer step).
int generateLevels(const Args& args);
// Starting positions for drawn rooms by random backward walks, proven by the solver.
int walkLevels(const Args& args);
// Figures per level for judging and ordering the set (developer step).
int rateLevels(const Args& args);
// Images and scroll texts.
int makeImage(const Args& args);
int imageToPng(const Args& args);
int encodeScroll(const Args& args);
int decodeScroll(const Args& args);

}  // namespace tools
