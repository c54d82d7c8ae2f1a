// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A Sokoban solver over the field grid: A* over pushes with fewest pushes first and fewest moves
// second, A* over pushes alone, a search by features of the position for large rooms and one
// backwards by pulls; dead cells, frozen objects, objects frozen on destinations that cut others
// off, lost small patterns and PI-corrals cut the search; node, time and memory limits; moves
// optimisation of a found solution.
#include <string>

#include "shared/move_rules.h"

namespace tools {

enum class SearchKind { exact, pushes, features, pulls, featuresAndPulls };

struct SolverLimits {
  // States expanded per search; 0: no limit, the time and the memory stop a search (a count
  // would stop the cheap searches long before the time is up, the pull search after half a minute).
  long maxNodes = 0;
  double maxSeconds = 60.0;
  // exact: the You's cell is part of a state, so the solution has the fewest pushes and, among
  // those, the fewest moves. pushes: states that differ only in where the You stands within one
  // region are merged: still the fewest pushes, but the moves are only those of the first push
  // sequence found; a much smaller search. features: a search by features of the position with
  // tunnel and goal-room macros and objects taken straight to the next destinations of the
  // packing order, for rooms too large for the others; any number of pushes.
  // pulls: backwards from the solved position (pull_search.h); any number of pushes.
  // featuresAndPulls: those two by turns, joined where they reach the same position.
  SearchKind search = SearchKind::exact;
  // The pushes search orders states by pushes + weight * (lower bound on the pushes left): 1
  // finds the fewest pushes; more finds a solution sooner, with perhaps more pushes.
  double weight = 1.0;
  // The transposition table holds at most as many states as fit in this many megabytes; a search
  // that fills it gives up with "memory limit".
  int maxMegabytes = 2048;
  // The exact search leaves out states that need more pushes than this (0: no limit).
  int maxPushes = 0;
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
  // When it gave up: the position nearest its end that the feature or pull search reached, as
  // map rows with a line naming the search and its figure above each, to see what stops it.
  std::string nearest;
};

// Solves the field in grid (codes as loaded) with the You starting at pixel position (x, y).
SolverResult solveGrid(const shared::Grid& grid, int startX, int startY,
                       const SolverLimits& limits);

// The cheapest assignment of the objects of the grid to its destinations, each object pushed
// alone: a lower bound on the pushes of any solution (a very large number when there is none).
int pushLowerBound(const shared::Grid& grid);

// The pushes search for the fewest pushes with 25 % of the time (10 % when the bound at the start
// is over 120 pushes); when it finds them, the exact search kept to that many pushes, up to
// exactNodes states, for the fewest moves among them; when it runs out, on a field of two rooms
// joined through one cell (rooms.h) a room at a time with 30 % of the time left, and then the
// feature search and the pull search by turns, in growing stretches of states (not of time, so
// that they meet the same way on a loaded machine), with the time left (three parts to one at
// first, the pull search's share growing to three parts to one of its own), joined where they reach
// the same position; the pull search also meets the states of the pushes search, kept while they
// take no more than half the memory (the other two share what is left). A solution not known to
// have the fewest moves then goes through optimiseMoves with up to a fifth of the time. The
// result's method says which search found it and whether its moves were optimised; *usedExact
// whether the exact search did.
constexpr long exactNodes = 300'000;
SolverResult solveBest(const shared::Grid& grid, int startX, int startY, const SolverLimits& limits,
                       bool* usedExact = nullptr);

// A solution with as many pushes or fewer and as few moves as a search of a few pushes at a time
// finds within `seconds`: each stretch of the solution between two of its positions is replaced
// by the fewest moves that lead from the first to the second. Returns the solution itself when
// nothing shorter is found.
std::string optimiseMoves(const shared::Grid& grid, int startX, int startY,
                          const std::string& solution, double seconds);

}  // namespace tools
