// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Tests that prove a position of the solver lost, and the corral that limits the pushes worth
// trying from a position.
#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "board.h"

namespace tools {

// Freeze test of the object at a cell: it can move along neither axis, its neighbours included.
class FreezeTest {
 public:
  FreezeTest(const Board& board, const Occupancy& boxAt) : board_(board), boxAt_(boxAt) {}

  // True when the object just pushed to cell can never move again while some frozen object
  // stands off a destination.
  bool deadlocked(int cell);
  // True when the object at cell can never move again, on a destination or not.
  bool frozen(int cell);

 private:
  bool blocked(int cell, int axis);

  const Board& board_;
  const Occupancy& boxAt_;
  std::array<bool, boardCells> asWall_{};
  bool offGoal_ = false;
};

// Small patterns of walls, objects and destinations in a 4 x 4 window, each judged once by a
// search of its own and remembered: a pattern is lost when its objects can neither all reach
// destinations inside the window nor leave it, even with the You free to stand anywhere that is
// not a wall or an object and everything outside the window open floor.
class PatternTable {
 public:
  explicit PatternTable(const Board& board) : board_(board) {}

  // True when some window that holds `cell` shows a lost pattern.
  bool deadlocked(const Occupancy& boxAt, int cell);

  size_t size() const { return judged_.size(); }

 private:
  static constexpr int side = 4;
  bool lost(uint64_t key);

  const Board& board_;
  std::unordered_map<uint64_t, bool> judged_;
  std::vector<uint16_t> queue_;
  std::vector<uint32_t> seen_;
  uint32_t stamp_ = 0;
};

// Objects frozen on destinations are walls for good: the position is lost when, with them as
// walls, some free destination can be reached by no other object or some other object can reach
// no free destination. The pull distances of each set of frozen objects are remembered.
class FrozenGoals {
 public:
  explicit FrozenGoals(const Board& board) : board_(board) {}
  // `frozen`: the cells of the frozen objects, sorted.
  bool lost(const Occupancy& boxAt, const std::vector<int>& frozen);

 private:
  struct Walls {
    std::vector<int> goals;  // the free destinations
    std::vector<std::array<int16_t, boardCells>> distance;
  };
  const Walls& wallsOf(const std::vector<int>& frozen);

  const Board& board_;
  std::unordered_map<uint64_t, Walls> known_;
};

// The pushes worth trying from a position when an unreachable area of the board is a
// PI-corral: the objects on its rim can be pushed only into it, and the You reaches every push
// into it. Some push into such a corral has to come before the area can be entered or its rim
// changed, so the pushes of all other objects can wait. `reach` is the You's walk in the
// position. Returns the pushes into the corral with the fewest of them, as (object cell,
// direction) pairs, or an empty list when no corral qualifies.
struct Push {
  int cell, direction;
};
class CorralFinder {
 public:
  explicit CorralFinder(const Board& board);
  const std::vector<Push>& pushes(const Occupancy& boxAt, const Walker& reach);

 private:
  const Board& board_;
  std::vector<int> floor_;  // the cells that are not wall
  // Labels of areas and of the rims' objects; never reused, so nothing needs clearing.
  std::array<uint32_t, boardCells> area_{}, rimMark_{};
  uint32_t label_ = 0;
  std::vector<int> queue_, rim_;
  std::vector<Push> candidate_, best_;
};

}  // namespace tools
