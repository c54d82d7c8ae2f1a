// SPDX-License-Identifier: GPL-3.0-or-later
// Goal rooms, packing orders, and routes of one object.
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

// The cells a lone object can be pushed to from where some object of the start stands, the You
// starting on its own cell.
std::array<bool, boardCells> pushableTo(const Board& board, const std::vector<uint16_t>& boxes,
                                        int player) {
  std::array<bool, boardCells> reached{};
  std::vector<bool> seen(size_t(boardCells) * 4);
  std::vector<int> queue;  // the object on a cell, the You behind it after a push in direction k
  Occupancy boxAt{};
  Walker walker;
  auto expand = [&](int cell, int you) {
    reached[size_t(cell)] = true;
    boxAt[size_t(cell)] = 1;
    walker.walk(board, boxAt, you);
    boxAt[size_t(cell)] = 0;
    for (int k = 0; k < 4; ++k) {
      const int behind = cell - stepOf[size_t(k)], ahead = cell + stepOf[size_t(k)];
      const size_t state = size_t(ahead) * 4 + size_t(k);
      if (!walker.reached(behind) || board.wall[size_t(ahead)] || seen[state]) continue;
      seen[state] = true;
      queue.push_back(int(state));
    }
  };
  for (uint16_t b : boxes) {
    if (b != player) expand(b, player);
  }
  for (size_t at = 0; at < queue.size(); ++at) {
    const int cell = queue[at] / 4;
    expand(cell, cell - stepOf[size_t(queue[at] % 4)]);
  }
  return reached;
}

constexpr std::array<int, 8> around{-boardWidth - 1, -boardWidth, -boardWidth + 1, -1, 1,
                                    boardWidth - 1,  boardWidth,  boardWidth + 1};

// Moves of one object off a set of cells (the destinations, or the cells where the objects
// start) with the objects of `present` standing still: by pulls, to work back from the solved
// position, or by pushes, to work on from the start.
class Leaving {
 public:
  // `pushable` (when given) holds the cells a pulled object may end on.
  Leaving(const Board& board, const std::array<bool, boardCells>& cells, bool byPulls,
          const std::array<bool, boardCells>* pushable)
      : board_(board), cells_(cells), byPulls_(byPulls), pushable_(pushable) {}

  Occupancy present{};

  // Marks where the You may start: the areas, walled by the present objects, that hold a cell
  // off the set with no object around it (any cell off it when there is none).
  void startAreas() {
    ++startStamp_;
    bool any = false;
    for (bool strict : {true, false}) {
      for (int c = 0; c < boardCells; ++c) {
        if (board_.wall[size_t(c)] || cells_[size_t(c)] || present[size_t(c)] ||
            start_[size_t(c)] == startStamp_ || (strict && crowded(c, -1)))
          continue;
        walker_.walk(board_, present, c);
        for (int r : walker_.cells()) start_[size_t(r)] = startStamp_;
        any = true;
      }
      if (any) break;
    }
  }

  // Whether the object on `cell` can be moved to a cell away from the others, the You starting
  // in the areas startAreas() marked. On success, `trail` (when given) holds the cells the object
  // and the You went over and `away` the cell where the object ended.
  bool movesAway(int cell, std::vector<int>* trail, int* away) {
    queue_.clear();
    seen_.clear();
    const int16_t mark = present[size_t(cell)];
    present[size_t(cell)] = 0;
    for (int d : stepOf) {
      const Step step = stepFrom(cell, d);
      if (start_[size_t(step.stand)] == startStamp_ && !present[size_t(step.stand)] && step.open)
        queue_.push_back({cell + d, step.after, -1});
    }
    int found = -1;
    for (size_t at = 0; at < queue_.size(); ++at) {
      const State s = queue_[at];
      present[size_t(s.box)] = mark;
      walker_.walk(board_, present, s.you);
      present[size_t(s.box)] = 0;
      if (!seen_.insert(s.box * boardCells + walker_.smallest()).second) continue;
      const size_t first = queue_.size();
      for (int d : stepOf) {
        const Step step = stepFrom(s.box, d);
        if (walker_.reached(step.stand) && step.open)
          queue_.push_back({s.box + d, step.after, int(at)});
      }
      // Away: off the set, clear of the others, and free to move on (a pulled object that could
      // only have come by a way the others close is not).
      if (queue_.size() > first && !cells_[size_t(s.box)] &&
          (!pushable_ || (*pushable_)[size_t(s.box)]) && !crowded(s.box, s.box)) {
        found = int(at);
        onward_.assign(queue_.begin() + std::ptrdiff_t(first), queue_.end());
        break;
      }
    }
    present[size_t(cell)] = mark;
    if (found < 0) return false;
    if (away) *away = queue_[size_t(found)].box;
    if (trail) {
      // The way on counts too: by pulls, the cells of every pull from where the object
      // stopped; by pushes, the cell of the first push on.
      trail->clear();
      for (const State& s : onward_) {
        trail->push_back(s.box);
        if (!byPulls_) break;
        trail->push_back(s.you);
      }
      for (int at = found; at >= 0; at = queue_[size_t(at)].parent) {
        trail->push_back(queue_[size_t(at)].box);
        trail->push_back(queue_[size_t(at)].you);
      }
    }
    return true;
  }

 private:
  // One move of the object on `box` in direction d: where the You must stand, where it stands
  // after, and whether the cells the move takes are free.
  struct Step {
    int stand, after;
    bool open;
  };
  Step stepFrom(int box, int d) const {
    const int ahead = box + d;
    if (byPulls_) return {ahead, ahead + d, free(ahead) && free(ahead + d)};
    return {box - d, box, free(ahead) && !board_.dead[size_t(ahead)]};
  }
  bool free(int cell) const { return !board_.wall[size_t(cell)] && !present[size_t(cell)]; }
  // Whether a present object other than the one on `self` stands around `cell`.
  bool crowded(int cell, int self) const {
    for (int a : around) {
      const int c = cell + a;
      if (c != self && present[size_t(c)]) return true;
    }
    return false;
  }

  struct State {
    int box, you, parent;
  };
  const Board& board_;
  const std::array<bool, boardCells>& cells_;
  bool byPulls_;
  const std::array<bool, boardCells>* pushable_;
  Walker walker_;
  std::array<uint32_t, boardCells> start_{};
  uint32_t startStamp_ = 0;
  std::vector<State> queue_, onward_;
  std::unordered_set<int> seen_;
};

// The layers of `cells` (the cells of the set, as `leaving` takes them): the objects that can be
// moved away with all the others in place are the last layer, and so on back. Fills `stage` (0
// first, -1 off the cells), `away` (when given, where each cell's object ended) and, per cell,
// the sorted list of the cells to fill before it: one that a move went over and that, alone,
// keeps the object from moving away, and the earlier stages of its cluster (cells of the set
// that touch, diagonals included).
std::vector<std::vector<int>> layersOf(Leaving& leaving, const std::vector<int>& cells,
                                       const std::array<bool, boardCells>& in,
                                       std::array<int, boardCells>& stage,
                                       std::array<int, boardCells>* away) {
  for (int c : cells) leaving.present[size_t(c)] = 1;
  // Layer 1 moves away first and so fills last.
  std::array<int, boardCells> layer{};
  std::vector<std::vector<int>> trails(cells.size());
  std::vector<int> left = cells, movable;
  int round = 0;
  std::vector<int> trail;
  while (!left.empty()) {
    ++round;
    leaving.startAreas();
    movable.clear();
    for (size_t i = 0; i < cells.size(); ++i) {
      const int c = cells[i];
      if (layer[size_t(c)] || !leaving.movesAway(c, &trail, away ? &(*away)[size_t(c)] : nullptr))
        continue;
      movable.push_back(c);
      trails[i] = trail;
    }
    if (movable.empty()) break;
    for (int c : movable) {
      layer[size_t(c)] = round;
      leaving.present[size_t(c)] = 0;
      left.erase(std::find(left.begin(), left.end(), c));
    }
  }
  // Those that cannot move away at all fill first, in any order.
  for (int c : left) layer[size_t(c)] = round;
  for (int c : cells) stage[size_t(c)] = round - layer[size_t(c)];

  std::vector<std::vector<int>> before(boardCells);
  for (size_t i = 0; i < cells.size(); ++i) {
    const int c = cells[i];
    const int l = layer[size_t(c)];
    std::vector<int> over;
    for (int t : trails[i]) {
      if (in[size_t(t)] && t != c && layer[size_t(t)] < l &&
          std::find(over.begin(), over.end(), t) == over.end())
        over.push_back(t);
    }
    if (over.empty()) continue;
    for (int o : cells) leaving.present[size_t(o)] = layer[size_t(o)] >= l;
    for (int h : over) {
      leaving.present[size_t(h)] = 1;
      leaving.startAreas();
      if (!leaving.movesAway(c, nullptr, nullptr)) before[size_t(h)].push_back(c);
      leaving.present[size_t(h)] = 0;
    }
  }
  for (int c : cells) {
    std::vector<int> cluster{c};
    std::array<bool, boardCells> seen{};
    seen[size_t(c)] = true;
    for (size_t at = 0; at < cluster.size(); ++at) {
      for (int a : around) {
        const int n = cluster[at] + a;
        if (!in[size_t(n)] || seen[size_t(n)]) continue;
        seen[size_t(n)] = true;
        cluster.push_back(n);
      }
    }
    for (int n : cluster) {
      if (stage[size_t(n)] < stage[size_t(c)]) before[size_t(c)].push_back(n);
    }
  }
  for (int c : cells) {
    std::vector<int>& list = before[size_t(c)];
    std::sort(list.begin(), list.end());
    list.erase(std::unique(list.begin(), list.end()), list.end());
  }
  return before;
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

int ObjectRoutes::search(const Board& board, Occupancy& boxAt, const Walker& reach, int from,
                         const std::function<bool(const State&)>& done) {
  ++stamp_;
  queue_.clear();
  const int16_t mark = boxAt[size_t(from)];
  const auto open = [&](int c) { return !board.wall[size_t(c)] && !boxAt[size_t(c)]; };
  // States: the object at a cell, the You behind it after pushing in direction k.
  const auto add = [&](int cell, int k, int pushes, int parent) {
    const size_t state = size_t(cell) * 4 + size_t(k);
    if (seen_[state] == stamp_) return;
    seen_[state] = stamp_;
    parent_[state] = parent;
    pushes_[state] = int16_t(pushes);
    queue_.push_back(int(state));
  };
  for (int k = 0; k < 4; ++k) {
    const int ahead = from + stepOf[size_t(k)];
    if (reach.reached(from - stepOf[size_t(k)]) && open(ahead) && !board.dead[size_t(ahead)])
      add(ahead, k, 1, -1);
  }
  boxAt[size_t(from)] = 0;
  int found = -1;
  for (size_t at = 0; at < queue_.size(); ++at) {
    const int state = queue_[at], cell = state / 4, k = state % 4;
    const int pushes = pushes_[size_t(state)];
    if (done({cell, k, pushes})) {
      found = state;
      break;
    }
    boxAt[size_t(cell)] = mark;
    const int you = cell - stepOf[size_t(k)];
    // Where the open sides are joined round the object, the You gets to each of them.
    int sides = 0;
    const bool joined = joinedAround(board, boxAt, cell, sides);
    bool walked = false;
    for (int d = 0; d < 4; ++d) {
      const int behind = cell - stepOf[size_t(d)], ahead = cell + stepOf[size_t(d)];
      if (!open(ahead) || board.dead[size_t(ahead)] || !open(behind)) continue;
      if (seen_[size_t(ahead) * 4 + size_t(d)] == stamp_) continue;
      if (behind != you && !joined) {
        if (!walked) side_.walk(board, boxAt, you);
        walked = true;
        if (!side_.reached(behind)) continue;
      }
      add(ahead, d, pushes + 1, state);
    }
    boxAt[size_t(cell)] = 0;
  }
  boxAt[size_t(from)] = mark;
  return found;
}

void ObjectRoutes::directionsTo(int state, std::vector<int>& directions) const {
  directions.clear();
  for (int s = state; s >= 0; s = parent_[size_t(s)]) directions.push_back(s % 4);
  std::reverse(directions.begin(), directions.end());
}

bool ObjectRoutes::route(const Board& board, Occupancy& boxAt, int player, int from, int to,
                         int last, std::vector<int>& directions) {
  directions.clear();
  if (from == to) return true;
  start_.walk(board, boxAt, player);
  const int found = search(board, boxAt, start_, from, [&](const State& s) {
    return s.cell == to && (last < 0 || s.direction == last);
  });
  if (found < 0) return false;
  directionsTo(found, directions);
  return true;
}

void FillOrder::keep(std::vector<std::vector<int>>& before, const std::vector<int>& cells) {
  for (int c : cells) {
    std::vector<int>& list = before[size_t(c)];
    if (list.empty()) continue;
    beforeOf_[size_t(c)] = int16_t(before_.size());
    before_.push_back(std::move(list));
    ordered_ = true;
  }
}

const std::vector<int>& FillOrder::before(int cell) const {
  static const std::vector<int> none;
  const int16_t at = beforeOf_[size_t(cell)];
  return at < 0 ? none : before_[size_t(at)];
}

bool FillOrder::inOrder(const Occupancy& boxAt, int cell) const {
  for (int c : before(cell)) {
    if (!boxAt[size_t(c)]) return false;
  }
  return true;
}

PackingOrder::PackingOrder(const Board& board, const std::vector<uint16_t>& boxes, int player) {
  entrance_.fill(-1);
  const std::array<bool, boardCells> pushable = pushableTo(board, boxes, player);
  Leaving back(board, board.goal, true, &pushable);
  std::vector<std::vector<int>> before =
      layersOf(back, board.goals, board.goal, stage_, &entrance_);
  order_ = board.goals;
  std::stable_sort(order_.begin(), order_.end(),
                   [&](int a, int b) { return stage_[size_t(a)] < stage_[size_t(b)]; });
  keep(before, board.goals);
  goalNumber_.fill(-1);
  for (size_t i = 0; i < board.goals.size(); ++i) goalNumber_[size_t(board.goals[i])] = int16_t(i);
  words_ = (board.goals.size() + 63) / 64;
  beforeBits_.assign(before_.size() * words_, 0);
  for (size_t b = 0; b < before_.size(); ++b) {
    for (int g : before_[b]) {
      const size_t bit = size_t(goalNumber_[size_t(g)]);
      beforeBits_[b * words_ + bit / 64] |= uint64_t(1) << (bit % 64);
    }
  }
}

int PackingOrder::packed(const Occupancy& boxAt) const {
  int count = 0;
  for (int g : order_) count += boxAt[size_t(g)] && inOrder(boxAt, g);
  return count;
}

int PackingOrder::packed(const uint16_t* boxes, int count) const {
  // The full destinations as bits; an object is in order when its list has none they lack.
  std::array<uint64_t, (boardCells + 63) / 64> full{};
  for (int i = 0; i < count; ++i) {
    const int g = goalNumber_[boxes[i]];
    if (g >= 0) full[size_t(g) / 64] |= uint64_t(1) << (size_t(g) % 64);
  }
  int in = 0;
  for (int i = 0; i < count; ++i) {
    if (stage_[boxes[i]] < 0) continue;
    const int16_t list = beforeOf_[boxes[i]];
    bool ok = true;
    for (size_t w = 0; list >= 0 && w < words_; ++w) {
      ok = ok && (beforeBits_[size_t(list) * words_ + w] & ~full[w]) == 0;
    }
    in += ok;
  }
  return in;
}

StartOrder::StartOrder(const Board& board, const std::vector<uint16_t>& boxes) {
  std::array<bool, boardCells> start{};
  for (uint16_t b : boxes) start[b] = true;
  const std::vector<int> cells(boxes.begin(), boxes.end());
  Leaving away(board, start, false, nullptr);
  std::vector<std::vector<int>> before = layersOf(away, cells, start, stage_, nullptr);
  keep(before, cells);
}

int StartOrder::outOfOrder(const Occupancy& boxAt, const uint16_t* boxes, int count,
                           int moving) const {
  int out = 0;
  for (int i = 0; i < count; ++i) {
    if (boxes[i] != moving && !inOrder(boxAt, boxes[i])) ++out;
  }
  return out;
}

}  // namespace tools
