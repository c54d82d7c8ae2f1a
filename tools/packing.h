// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Goal rooms: areas that hold destinations and open onto the rest of the field through one cell,
// and the order in which to fill their destinations so that no object bars the way of a later
// one. Computed once per field, by pulling the objects out of the full room backwards.
#include <cstdint>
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

// The pushes that take the object at `from` to `to` with the other objects of `boxAt` standing
// still and the You at `player`: fewest pushes, as directions, the last one `last` unless that is
// -1; false when there is no way. `boxAt` must show the object at `from`.
bool routeOfBox(const Board& board, Occupancy& boxAt, int player, int from, int to, int last,
                std::vector<int>& directions);

}  // namespace tools
