// SPDX-License-Identifier: GPL-3.0-or-later
// The demo file field.dmo: building it from the stored solutions and reading it back.
#include "demo.h"

#include <cctype>
#include <cstdio>
#include <string>

#include "commands.h"

namespace tools {

namespace {

constexpr size_t lineLength = 78;
constexpr int demoFields = shared::demoFieldCount;

char scanCharacterOf(char letter) {
  shared::Direction direction;
  return directionOfLetter(letter, direction) ? shared::scanOfDirection(direction) : 0;
}

}  // namespace

std::string buildDemo(const std::vector<std::string>& solutions) {
  std::string out;
  for (size_t i = 0; i < solutions.size(); ++i) {
    const int number = static_cast<int>(i) + 1;
    std::string line = shared::demoMarker(number);
    for (char letter : solutions[i]) {
      const char scan = scanCharacterOf(letter);
      if (!scan) continue;
      if (line.size() >= lineLength) {
        out += line + "\r\n";
        line.clear();
      }
      line += scan;
    }
    out += line + "\r\n";
  }
  return out;
}

std::string playDemoKeys(LoadedField field, const std::string& keys) {
  int x = field.startX, y = field.startY, placed = 0;
  for (char ch : keys) {
    shared::Direction direction;
    if (!shared::directionOfScan(ch, direction)) continue;
    const shared::MoveResult result = shared::applyMove(field.grid, x, y, placed, direction);
    if (result.kind == shared::MoveKind::push && placed == field.objectCount) return {};
  }
  return "the recording ends with " + std::to_string(placed) + " of " +
         std::to_string(field.objectCount) + " objects placed";
}

int makeDemo(const Args& args) {
  if (wantsHelp(args) || args.size() != 2) {
    std::fprintf(wantsHelp(args) ? stdout : stderr,
                 "Usage: kretdata make-demo SOURCE.txt DEMO.dmo\n\n"
                 "Writes the demo file from the solutions stored with levels 1 to 20 of the level\n"
                 "source: for each field its number as two digits (\"01\" to \"20\"), then one\n"
                 "scan character per step (H up, P down, K left, M right), in lines of at most\n"
                 "78 characters.\n");
    return wantsHelp(args) ? 0 : 2;
  }
  const std::vector<Level> levels = readLevelFile(args[0]);
  if (levels.size() < static_cast<size_t>(demoFields)) {
    std::fprintf(stderr, "kretdata make-demo: %s has %zu levels; the demo needs %d\n",
                 args[0].c_str(), levels.size(), demoFields);
    return 1;
  }
  std::vector<std::string> solutions;
  for (int i = 0; i < demoFields; ++i) {
    if (levels[i].solution.empty()) {
      std::fprintf(stderr, "kretdata make-demo: %s: %s has no solution\n", args[0].c_str(),
                   levels[i].name(i + 1).c_str());
      return 1;
    }
    solutions.push_back(levels[i].solution);
  }
  writeFile(args[1], buildDemo(solutions));
  std::printf("demo of fields 1 to %d written to %s\n", demoFields, args[1].c_str());
  return 0;
}

}  // namespace tools
