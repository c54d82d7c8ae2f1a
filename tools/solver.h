// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A Sokoban solver over the field grid: A* over pushes with fewest pushes first and fewest moves
// second, dead-square and freeze deadlock pruning, and node and time limits.
#include <string>

#include "shared/move_rules.h"

namespace tools {

struct SolverLimits {
  long maxNodes = 4'000'000;  // states expanded
  double maxSeconds = 60.0;
  // Exact: the player's cell is part of a state, so the solution has the fewest pushes and, among
  // those, the fewest moves. Otherwise states that differ only in where the player stands within
  // one region are merged: still the fewest pushes, but the moves are only those of the first
  // push sequence found. Much smaller search.
  bool exact = true;
  // The merged search orders states by pushes + weight * (lower bound on the pushes left): 1
  // finds the fewest pushes; more finds a solution sooner, with perhaps more pushes.
  double weight = 1.0;
  // The transposition table holds at most as many states as fit in this many megabytes; a search
  // that fills it gives up with "memory limit".
  int maxMegabytes = 1024;
  // A progress line on standard error, once a second, for searches that run longer than that.
  bool progress = false;
};

enum class SolverStatus { solved, unsolvable, gaveUp };

struct SolverResult {
  SolverStatus status = SolverStatus::gaveUp;
  std::string solution;  // l, u, r, d steps and L, U, R, D pushes
  int moves = 0;
  int pushes = 0;
  long nodes = 0;  // states expanded
  double seconds = 0;
  std::string limit;   // which limit stopped the search when it gave up
  double weight = 1;   // the weight of the merged search that found it (1: fewest pushes)
  std::string method;  // which search found it, in words
};

// Solves the field in grid (codes as loaded) with the You starting at pixel position (x, y).
SolverResult solveGrid(const shared::Grid& grid, int startX, int startY,
                       const SolverLimits& limits);

// The cheapest assignment of the objects of the grid to its destinations, each object pushed
// alone: a lower bound on the pushes of any solution (a very large number when there is none).
int pushLowerBound(const shared::Grid& grid);

// Exact search first, up to exactNodes states; when that runs out, the merged search for the
// fewest pushes and, when that runs out too, the merged search with weight 3, all within the
// time limit together. The result's weight says which one found the solution.
constexpr long exactNodes = 300'000;
SolverResult solveBest(const shared::Grid& grid, int startX, int startY, const SolverLimits& limits,
                       bool* usedExact = nullptr);

}  // namespace tools
