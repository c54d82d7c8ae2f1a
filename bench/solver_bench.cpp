// SPDX-License-Identifier: GPL-3.0-or-later
// The solver on the fields of the shipped set it needs longest for: one run per field, with the
// time, the states expanded and the pushes found as counters.
#include <benchmark/benchmark.h>

#include <string>

#include "levels.h"
#include "solver.h"

namespace {

const std::vector<tools::Level>& shippedLevels() {
  static const std::vector<tools::Level> levels =
      tools::readLevelFile(std::string(KRET_SOURCE_DIR) + "/data/levels/kret.txt");
  return levels;
}

// By title, slowest first (kretdata rate-levels gives the times).
const char* const hardest[] = {"Hatch",     "Pallets",   "Moat",      "Library",
                               "Gatehouse", "Sheepfold", "Barn Door", "Staircase"};
constexpr int hardestCount = int(sizeof hardest / sizeof hardest[0]);

void solveField(benchmark::State& state) {
  const std::vector<tools::Level>& levels = shippedLevels();
  size_t index = 0;
  while (index < levels.size() && levels[index].title != hardest[state.range(0)]) ++index;
  if (index == levels.size()) {
    state.SkipWithError((std::string("no field \"") + hardest[state.range(0)] + "\"").c_str());
    return;
  }
  std::string reason;
  const tools::LoadedField field = tools::loadRecord(tools::recordOfLevel(levels[index], reason));
  tools::SolverResult r;
  for (auto _ : state) {
    r = tools::solveBest(field.grid, field.startX, field.startY, tools::SolverLimits{});
  }
  state.SetLabel("field " + std::to_string(index + 1) + " \"" + levels[index].title + "\"" +
                 (r.status == tools::SolverStatus::solved ? "" : " NOT SOLVED"));
  state.counters["nodes"] = double(r.nodes);
  state.counters["pushes"] = r.pushes;
  state.counters["moves"] = r.moves;
}
BENCHMARK(solveField)
    ->DenseRange(0, hardestCount - 1)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace
