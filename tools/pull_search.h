// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The search backwards: from the solved position, objects are pulled off the destinations until
// they stand where the field starts them and the You can reach its start. A field whose
// destinations must be filled in a strict order (a row of them along a corridor, a cross of
// them in the middle of the room) is hard forwards, where most ways of filling them bar a later
// one, and easy backwards, where an object pulled off the edge of a full area frees the next.
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "board.h"
#include "solver.h"

namespace tools {

// Searches by pulls for a solution of the field with its objects on `boxes` and the You on
// `player`, within the limits (time, states, memory, progress line); states are ordered by
// pulls + weight * (lower bound on the pulls left), weight 2 unless the limits ask for more. The
// bound counts each object on a start cell out of the start order (packing.h) as one more
// object with an average object's pulls ahead of it.
// The solution is given forwards, as pushes. Never proves a field unsolvable.
SolverResult pullSearch(const Board& board, const std::vector<uint16_t>& boxes, int player,
                        const SolverLimits& limits);

// The same search in stretches: run() searches on from where the last stretch stopped until
// `until`, or until it holds `upTo` states when that is not 0 (or a limit of its own), and says
// how far it got; a stretch stopped by either alone has limit "time limit" or "turn" and can be
// followed by another.
class PullSearch {
 public:
  // `endNear`: when not -1, only solutions that leave the You in the region of that cell.
  PullSearch(const Board& board, const std::vector<uint16_t>& boxes, int player,
             const SolverLimits& limits, int endNear = -1);
  ~PullSearch();
  PullSearch(const PullSearch&) = delete;
  PullSearch& operator=(const PullSearch&) = delete;
  SolverResult run(std::chrono::steady_clock::time_point until, size_t upTo = 0);

  // The stored state of objects `boxes` (sorted) with the You's region named by its smallest
  // cell `key`, or -1.
  int find(const uint16_t* boxes, int key) const;
  // Each new state is given to `other` (a search forwards), which answers with its own state of
  // the same position or -1; one found there ends the search with limit "met".
  void meet(std::function<int(const uint16_t*, int)> other);
  // The state both searches hold, once met: the other's, this one's.
  std::pair<int, int> met() const;
  // The pushes from a stored state, the You on `you` in its region, to the solved position.
  std::string finish(int index, int you);

 private:
  class Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace tools
