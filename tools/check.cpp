// SPDX-License-Identifier: GPL-3.0-or-later
// check-content: the built field and demo files against the level source.
#include <cstdio>
#include <string>

#include "commands.h"
#include "demo.h"
#include "levels.h"

namespace tools {

int checkContent(const Args& args) {
  if (wantsHelp(args) || args.size() != 3) {
    std::fprintf(
        wantsHelp(args) ? stdout : stderr,
        "Usage: kretdata check-content SOURCE.txt FIELDS.fld DEMO.dmo\n\n"
        "Checks that the field file holds exactly the levels of the source, that no field\n"
        "has outside cells enclosed by walls, that every\n"
        "level's stored solution, played with the move rules on the field loaded from\n"
        "the field file, solves it with its last move, and that the demo's recording of\n"
        "each of fields 1 to 20, found and read as the game's demo does, solves it.\n");
    return wantsHelp(args) ? 0 : 2;
  }
  const std::vector<Level> levels = readLevelFile(args[0]);
  const std::vector<Record> records = readFieldFile(args[1]);
  const std::string demo = readFile(args[2]);
  int errors = 0;
  auto fail = [&errors](const std::string& what) {
    std::fprintf(stderr, "kretdata check-content: %s\n", what.c_str());
    ++errors;
  };
  if (levels.size() != records.size()) {
    fail(args[1] + " holds " + std::to_string(records.size()) + " fields, " + args[0] + " has " +
         std::to_string(levels.size()) + " levels");
  }
  for (size_t i = 0; i < records.size(); ++i) {
    const int number = static_cast<int>(i) + 1;
    const std::string field = "field " + std::to_string(number);
    if (i < levels.size()) {
      std::string reason;
      if (recordOfLevel(levels[i], reason) != records[i]) {
        fail(field + " differs from " + levels[i].name(number) + " of " + args[0]);
      }
      const auto pockets = enclosedOutside(records[i]);
      if (!pockets.empty()) {
        fail(field + ": " + std::to_string(pockets.size()) +
             " outside cells enclosed by walls (row " + std::to_string(pockets[0].first) +
             ", column " + std::to_string(pockets[0].second) + "); store them as wall");
      }
      if (levels[i].solution.empty()) {
        fail(field + ": " + levels[i].name(number) + " has no stored solution");
      } else {
        const std::string why = replaySolution(loadRecord(records[i]), levels[i].solution);
        if (!why.empty()) fail(field + ": stored solution fails: " + why);
      }
    }
    if (number <= 20) {
      bool found = false;
      const std::string keys = shared::demoStepsOf(demo, number, found);
      if (!found) {
        fail(field + ": no recording in " + args[2]);
      } else {
        const std::string why = playDemoKeys(loadRecord(records[i]), keys);
        if (!why.empty()) fail(field + ": demo recording fails: " + why);
      }
    }
  }
  if (records.size() < size_t(shared::demoFieldCount)) {
    fail("the demo needs " + std::to_string(shared::demoFieldCount) + " fields, " + args[1] +
         " has fewer");
  }
  if (errors > 0) return 1;
  std::printf("%zu fields, their solutions and 20 demo recordings are correct\n", records.size());
  return 0;
}

}  // namespace tools
