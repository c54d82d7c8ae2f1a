// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Packing orders: in which order a field's destinations can be filled so that no object bars the
// way of a later one. Goal rooms, areas that hold destinations and open onto the rest of the
// field through one cell, get a full order of their own; every field gets an order of all its
// destinations, and one of the cells where its objects start, for the search by pulls. All are
// computed once per field, by moving the objects off those cells one layer at a time.
#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "board.h"

namespace tools {

struct GoalRoom {
  int entrance = 0;        // the one cell through which objects come in
  std::vector<int> cells;  // the room without its entrance
  std::vector<int> order;  // its destinations, the first to fill first
};

// The goal rooms of a board whose objects stand on `boxes` and the You on `player`: at least two
// destinations each, no object and not the You inside, no two overlapping. Rooms for which no
// order is found are left out.
std::vector<GoalRoom> goalRooms(const Board& board, const std::vector<uint16_t>& boxes, int player);

// The ways of one object with the other objects standing still: a breadth-first search over
// (cell of the object, side the You pushed it from), fewest pushes first. The marks are stamps
// and the buffers are kept, so a new search costs nothing to clear.
class ObjectRoutes {
 public:
  // A state of the search: the object on `cell` after `pushes` pushes, the last in `direction`.
  struct State {
    int cell, direction, pushes;
  };
  // Searches from the object on `from` (boxAt shows it there; `reach` is the You's walk in
  // that position) until `done` says so for a state as it comes up, fewest pushes first, or no
  // state is left. Returns that state's number for directionsTo(), or -1.
  int search(const Board& board, Occupancy& boxAt, const Walker& reach, int from,
             const std::function<bool(const State&)>& done);
  // The directions of the pushes that lead to state `state` of the last search.
  void directionsTo(int state, std::vector<int>& directions) const;

  // The pushes that take the object at `from` to `to` with the You at `player`: fewest pushes,
  // as directions, the last one `last` unless that is -1; false when there is no way. `boxAt`
  // must show the object at `from`.
  bool route(const Board& board, Occupancy& boxAt, int player, int from, int to, int last,
             std::vector<int>& directions);

 private:
  std::vector<uint32_t> seen_ = std::vector<uint32_t>(size_t(boardCells) * 4);
  std::vector<int32_t> parent_ = std::vector<int32_t>(size_t(boardCells) * 4);
  std::vector<int16_t> pushes_ = std::vector<int16_t>(size_t(boardCells) * 4);
  uint32_t stamp_ = 0;
  std::vector<int> queue_;
  Walker start_, side_;
};

// The order in which the destinations of a field can be filled, wherever they lie: in rooms with
// several entrances, in clusters, with objects on some of them at the start. From the solved
// position, the objects that can be pulled away from the destinations with all the others in
// place are filled last; without them, the objects that can be pulled away then come before
// them, and so on, layer by layer. An object counts as away when it stands off the destinations
// with no other object around it, on a cell some object of the start can be pushed to, and can
// be pulled on from there. Objects on destinations at the start are judged like any other: one
// that bars an earlier destination is out of order until that one is filled.
//
// A filled destination is in order when the destinations that fill before it and matter to it
// are filled too: those of its cluster (destinations that touch, diagonals included) in earlier
// layers, and any destination that an object on it would bar, one whose pull went over it and
// fails with it full. The packing feature counts the destinations filled in order; a push onto
// a destination out of order is one that may have to be undone.
// An order of filling a set of cells: when each fills, and which of them must be full before an
// object on one is in order.
class FillOrder {
 public:
  // False when the order says nothing: every cell is in order whenever it is filled.
  bool ordered() const { return ordered_; }
  // When `cell` fills: 0 first, then 1 and so on (-1 off the set). Cells of one stage can be
  // filled in any order among themselves.
  int stage(int cell) const { return stage_[size_t(cell)]; }
  // The cells to fill before an object on `cell` is in order, sorted.
  const std::vector<int>& before(int cell) const;
  // Whether an object on `cell` is in order with the objects of boxAt (true off the set).
  bool inOrder(const Occupancy& boxAt, int cell) const;

 protected:
  FillOrder() {
    stage_.fill(-1);
    beforeOf_.fill(-1);
  }
  // Takes the lists of `before` (one per cell) for the cells `cells`.
  void keep(std::vector<std::vector<int>>& before, const std::vector<int>& cells);

  std::array<int, boardCells> stage_;
  std::array<int16_t, boardCells> beforeOf_;  // an index into before_, -1 for none
  std::vector<std::vector<int>> before_;
  bool ordered_ = false;
};

// The order in which the destinations of a field can be filled, wherever they lie: in rooms with
// several entrances, in clusters, with objects on some of them at the start. From the solved
// position, the objects that can be pulled away from the destinations with all the others in
// place are filled last; without them, the objects that can be pulled away then come before
// them, and so on, layer by layer. An object counts as away when it stands off the destinations
// with no other object around it, on a cell some object of the start can be pushed to, and can
// be pulled on from there. Objects on destinations at the start are judged like any other: one
// that bars an earlier destination is out of order until that one is filled.
//
// A filled destination is in order when the destinations that fill before it and matter to it
// are filled too: those of its cluster (destinations that touch, diagonals included) in earlier
// layers, and any destination that an object on it would bar, one whose pull went over it and
// fails with it full. The packing feature counts the destinations filled in order; a push onto
// a destination out of order is one that may have to be undone.
class PackingOrder : public FillOrder {
 public:
  PackingOrder(const Board& board, const std::vector<uint16_t>& boxes, int player);

  // The destinations, the first to fill first.
  const std::vector<int>& order() const { return order_; }
  // The cell the object left destination `cell` for, where it stood away from the others (-1
  // when there is none): the entrance of its part of the field.
  int entrance(int cell) const { return entrance_[size_t(cell)]; }

  // How many of the objects of boxAt stand on destinations in order.
  int packed(const Occupancy& boxAt) const;
  // The same for the object cells `boxes`, sorted.
  int packed(const uint16_t* boxes, int count) const;

 private:
  std::array<int, boardCells> entrance_;
  // The lists of before_ as bits over the destinations' numbers, `words_` words a list.
  std::array<int16_t, boardCells> goalNumber_;
  std::vector<uint64_t> beforeBits_;
  size_t words_ = 0;
  std::vector<int> order_;
};

// The order in which the search by pulls can fill the cells where the objects start, the
// packing order turned round: from the start position, the objects that can be pushed away
// with all the others in place are the last to be pulled home; without them, those that can be
// pushed away then come before them, and so on. A row of objects along a wall, each of which
// bars the way to the ones behind it, is filled from its far end.
class StartOrder : public FillOrder {
 public:
  StartOrder(const Board& board, const std::vector<uint16_t>& boxes);

  // How many objects of boxAt stand on start cells out of order, leaving out the one on `moving`.
  int outOfOrder(const Occupancy& boxAt, const uint16_t* boxes, int count, int moving = -1) const;
};

}  // namespace tools
