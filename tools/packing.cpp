// SPDX-License-Identifier: GPL-3.0-or-later
// Goal rooms, their packing orders, and routes of one object.
#include "packing.h"

#include <algorithm>
#include <unordered_set>

namespace tools {

namespace {

// Whether the object at `from` can be pulled onto `target` with the You starting at `player`
// and the other objects of boxAt standing still. boxAt shows the object at `from`.
bool pullsOut(const Board& board, Occupancy& boxAt, int player, int from, int target) {
  Walker walker;
  struct State {
    int box, player;
  };
  std::vector<State> queue{{from, player}};
  std::unordered_set<int> seen;
  const int16_t mark = boxAt[size_t(from)];
  boxAt[size_t(from)] = 0;
  bool found = false;
  for (size_t at = 0; at < queue.size() && !found; ++at) {
    const State s = queue[at];
    boxAt[size_t(s.box)] = mark;
    walker.walk(board, boxAt, s.player);
    if (!seen.insert(s.box * boardCells + walker.smallest()).second) {
      boxAt[size_t(s.box)] = 0;
      continue;
    }
    for (int d : stepOf) {
      const int stand = s.box + d, back = stand + d;
      if (!walker.reached(stand) || board.wall[size_t(back)] || boxAt[size_t(back)]) continue;
      if (stand == target) found = true;
      queue.push_back({stand, back});
    }
    boxAt[size_t(s.box)] = 0;
  }
  boxAt[size_t(from)] = mark;
  return found;
}

// The fill order of a room: with every destination taken, the objects are pulled out through
// the entrance one by one, the nearest first; the reverse of that is the order to fill.
std::vector<int> packingOrder(const Board& board, const GoalRoom& room) {
  Occupancy boxAt{};
  std::vector<int> inside;
  for (int g : room.cells) {
    if (board.goal[size_t(g)]) {
      boxAt[size_t(g)] = 1;
      inside.push_back(g);
    }
  }
  // Nearest to the entrance by walking over the empty room.
  Walker walker;
  const Occupancy empty{};
  walker.walk(board, empty, room.entrance);
  std::sort(inside.begin(), inside.end(),
            [&](int a, int b) { return walker.distance(a) < walker.distance(b); });
  std::vector<int> removed;
  while (!inside.empty()) {
    bool progress = false;
    for (size_t i = 0; i < inside.size(); ++i) {
      if (!pullsOut(board, boxAt, room.entrance, inside[i], room.entrance)) continue;
      boxAt[size_t(inside[i])] = 0;
      removed.push_back(inside[i]);
      inside.erase(inside.begin() + std::ptrdiff_t(i));
      progress = true;
      break;
    }
    if (!progress) return {};
  }
  std::reverse(removed.begin(), removed.end());
  return removed;
}

}  // namespace

std::vector<GoalRoom> goalRooms(const Board& board, const std::vector<uint16_t>& boxes,
                                int player) {
  std::array<bool, boardCells> boxCell{};
  for (uint16_t b : boxes) boxCell[b] = true;
  std::vector<GoalRoom> candidates;
  std::array<int, boardCells> mark{};
  int stamp = 0;
  for (int e = 0; e < boardCells; ++e) {
    if (board.wall[size_t(e)]) continue;
    const int before = stamp;
    for (int d : stepOf) {
      const int start = e + d;
      if (board.wall[size_t(start)] || mark[size_t(start)] > before) continue;
      ++stamp;
      // The area behind this side of e, with e closed.
      std::vector<int> area{start};
      mark[size_t(start)] = stamp;
      mark[size_t(e)] = stamp;
      int goals = 0;
      bool open = true;
      for (size_t at = 0; at < area.size() && open; ++at) {
        const int cell = area[at];
        if (boxCell[size_t(cell)] || cell == player) open = false;
        goals += board.goal[size_t(cell)];
        for (int s : stepOf) {
          const int next = cell + s;
          if (board.wall[size_t(next)] || mark[size_t(next)] == stamp) continue;
          mark[size_t(next)] = stamp;
          area.push_back(next);
        }
      }
      mark[size_t(e)] = 0;
      if (!open || goals < 2) continue;
      GoalRoom room;
      room.entrance = e;
      room.cells = area;
      candidates.push_back(room);
    }
  }
  // The largest rooms first; a room that overlaps one already taken is left out.
  std::sort(candidates.begin(), candidates.end(),
            [](const GoalRoom& a, const GoalRoom& b) { return a.cells.size() > b.cells.size(); });
  std::array<bool, boardCells> taken{};
  std::vector<GoalRoom> rooms;
  for (GoalRoom& room : candidates) {
    bool free = !taken[size_t(room.entrance)];
    for (int c : room.cells) free = free && !taken[size_t(c)];
    if (!free) continue;
    room.order = packingOrder(board, room);
    if (room.order.empty()) continue;
    taken[size_t(room.entrance)] = true;
    for (int c : room.cells) taken[size_t(c)] = true;
    rooms.push_back(std::move(room));
  }
  return rooms;
}

bool routeOfBox(const Board& board, Occupancy& boxAt, int player, int from, int to, int last,
                std::vector<int>& directions) {
  directions.clear();
  if (from == to) return true;
  // States: the object at a cell, the You behind it after pushing in direction k.
  constexpr int start = -1;
  std::vector<int> parent(size_t(boardCells) * 4, -2);
  std::vector<int> queue;
  Walker walker;
  const int16_t mark = boxAt[size_t(from)];
  auto expand = [&](int cell, int you, int self) {
    walker.walk(board, boxAt, you);
    for (int k = 0; k < 4; ++k) {
      const int behind = cell - stepOf[size_t(k)], ahead = cell + stepOf[size_t(k)];
      if (!walker.reached(behind) || board.wall[size_t(ahead)] || boxAt[size_t(ahead)] ||
          board.dead[size_t(ahead)])
        continue;
      const size_t state = size_t(ahead) * 4 + size_t(k);
      if (parent[state] != -2) continue;
      parent[state] = self;
      queue.push_back(int(state));
    }
  };
  expand(from, player, start);
  boxAt[size_t(from)] = 0;
  int found = -1;
  for (size_t at = 0; at < queue.size(); ++at) {
    const int state = queue[at];
    const int cell = state / 4, k = state % 4;
    if (cell == to && (last < 0 || k == last)) {
      found = state;
      break;
    }
    boxAt[size_t(cell)] = mark;
    expand(cell, cell - stepOf[size_t(k)], state);
    boxAt[size_t(cell)] = 0;
  }
  boxAt[size_t(from)] = mark;
  if (found < 0) return false;
  for (int s = found; s != start; s = parent[size_t(s)]) directions.push_back(s % 4);
  std::reverse(directions.begin(), directions.end());
  return true;
}

}  // namespace tools
