// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Tests that prove a position of the solver lost, and the corral that limits the pushes worth
// trying from a position.
#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <unordered_set>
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

// Small patterns of walls, objects and destinations in 4 x 4 windows of the field. A pattern is
// lost when its objects can neither all reach destinations inside the window nor leave it, even
// with the You free to stand anywhere that is not a wall or an object and everything outside the
// window open floor. Windows of the same layout (walls, dead cells, destinations) share one table
// of every set of objects on it, judged whole by a backward search from the won sets the first
// time a window of that layout is looked at; from then on a look-up is a table index.
class PatternTable {
 public:
  explicit PatternTable(const Board& board);

  // True when some window that holds `cell` shows a lost pattern (or the object at `cell` stands
  // on a dead cell).
  bool deadlocked(const Occupancy& boxAt, int cell);

  // The layouts judged so far.
  size_t size() const { return judged_; }

 private:
  static constexpr int side = 4;
  // Window origins from column and row -2 on: every window that holds a cell inside the ring.
  static constexpr int originColumns = boardWidth + 1, originRows = boardHeight + 1;
  struct Layout {
    uint32_t key = 0;  // two bits a cell, row by row: floor, wall, dead, destination
    // Bit y * side + x for the window's cell (x, y).
    uint16_t open = 0;   // the cells an object may stand on
    uint16_t walls = 0;  // and those the You cannot
    uint16_t goals = 0;
    std::vector<uint64_t> lost;  // a bit for each set of objects; empty until judged
  };
  void judge(Layout& layout);

  const Board& board_;
  std::vector<int32_t> layoutOf_;  // per window origin, -1 where no two objects can stand
  std::vector<Layout> layouts_;
  size_t judged_ = 0;
  std::vector<uint8_t> won_;
  std::vector<uint16_t> queue_;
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

  // After pushes(), with the same walk: true when some area the You cannot reach (a corral, PI
  // or not) has objects on its rim that can never all stand on destinations, even with every
  // other object gone, the You free to stand anywhere outside the corral and an object pushed
  // out of it taken off the board. A small search decides, remembered per set of rim objects
  // and region of the You; one too large to finish within a few states is not lost, nor is a
  // corral whose rim holds every object.
  bool lost(const Walker& reach);

 private:
  bool searchLost(uint32_t label, const std::vector<uint16_t>& boxes, int player);

  const Board& board_;
  std::vector<int> floor_;  // the cells that are not wall
  // Labels of areas and of the rims' objects; never reused, so nothing needs clearing.
  std::array<uint32_t, boardCells> area_{}, rimMark_{};
  uint32_t label_ = 0;
  std::vector<int> queue_, rim_;
  // The areas of the last pushes() whose objects are not all settled, first `corrals_` of them.
  struct Area {
    uint32_t label;
    std::vector<int> rim;
  };
  std::vector<Area> areas_;
  size_t corrals_ = 0;
  std::vector<uint16_t> boxes_;
  std::vector<Push> candidate_, best_;
  std::unordered_map<uint64_t, bool> judged_;
  Occupancy boxAt_{};
  // The corral's cells in its own search, marked by stamps, with their index.
  std::vector<int> cells_;
  std::array<uint32_t, boardCells> regionMark_{};
  std::array<uint8_t, boardCells> regionIndex_{};
  uint32_t stamp_ = 0;
  std::unordered_set<uint64_t> made_, expanded_;
};

}  // namespace tools
