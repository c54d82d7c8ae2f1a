// SPDX-License-Identifier: GPL-3.0-or-later
// Sokoban solver: A* over pushes on the padded field, fewest pushes first, then fewest moves.
#include "solver.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <optional>
#include <queue>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "assignment.h"
#include "board.h"
#include "deadlock.h"
#include "levels.h"
#include "packing.h"
#include "pull_search.h"
#include "rooms.h"
#include "state_table.h"

namespace tools {

namespace {

// Lower bound on the pushes still needed: the cheapest assignment of boxes to goals, one box per
// goal, each costing its pushes alone (Hungarian method). A box that can reach no goal left to it
// makes the bound "unreachable": no solution from this state. The assignment of the position
// last prepared is kept: the next one, and each position one push from it, costs O(n^2) or less.
class AssignmentBound {
 public:
  explicit AssignmentBound(const Board& board)
      : kept_(costsByCell(board.pushesToGoal), int(board.pushesToGoal.size())) {}

  // The bound of the objects on `boxes` (as many as destinations), kept for moved().
  int prepare(const uint16_t* boxes) {
    const int total = kept_.assign(boxes);
    return total < 0 ? unreachable : total;
  }
  // The bound of the prepared objects with the one on `from` moved to `to`.
  int moved(int from, int to) {
    const int total = kept_.moved(from, to);
    return total < 0 ? unreachable : total;
  }

 private:
  CellAssignment kept_;
};

// Once a second after the first, a line on standard error with the states searched so far; on a
// terminal the line is rewritten in place and wiped at the end.
class Progress {
 public:
  Progress(bool on, const char* what) : on_(on), what_(what), tty_(isatty(2) != 0) {}
  ~Progress() {
    if (shown_ && tty_) std::fprintf(stderr, "\r%*s\r", 78, "");
  }
  Progress(const Progress&) = delete;
  Progress& operator=(const Progress&) = delete;

  // `figure` is the search's own measure of how far it got, named by `label`.
  void update(double seconds, long nodes, size_t states, const char* label, int figure) {
    if (!on_ || seconds < next_) return;
    next_ = std::floor(seconds) + 1;
    std::fprintf(stderr, "%s%s: %.0f s, %ld states expanded, %zu stored, %s %d%s", tty_ ? "\r" : "",
                 what_, seconds, nodes, states, label, figure, tty_ ? "  " : "\n");
    std::fflush(stderr);
    shown_ = true;
  }

 private:
  bool on_;
  const char* what_;
  bool tty_;
  bool shown_ = false;
  double next_ = 1;
};

// States that fit in the memory budget, at `bytes` each.
size_t statesWithin(int megabytes, size_t bytes) {
  return std::max<size_t>(1000, size_t(megabytes) * 1024 * 1024 / bytes);
}

class Search {
 public:
  Search(const Board& board, std::vector<uint16_t> boxes, int player, const SolverLimits& limits)
      : board_(board),
        limits_(limits),
        boxCount_(static_cast<int>(boxes.size())),
        table_(board, boxCount_) {
    std::sort(boxes.begin(), boxes.end());
    start_ = std::chrono::steady_clock::now();
    boxAt_.fill(0);
    for (uint16_t b : boxes) boxAt_[b] = 1;
    add(boxes.data(), player, -1, 0, 0, bound_.prepare(boxes.data()));
    for (uint16_t b : boxes) boxAt_[b] = 0;
  }

  SolverResult run() {
    SolverResult result;
    Progress progress(limits_.progress, "exact search");
    const size_t maxStates = statesWithin(limits_.maxMegabytes, 2 * size_t(boxCount_) + 64);
    while (!open_.empty()) {
      const Entry entry = open_.top();
      open_.pop();
      const int index = entry.index;
      if (closed_[index] || entry.moves != moves_[index] ||
          entry.pushes != static_cast<uint32_t>(pushes_[index])) {
        continue;
      }
      closed_[index] = 1;
      ++result.nodes;
      if ((result.nodes & 1023) == 0) {
        const double seconds = elapsed();
        if (seconds > limits_.maxSeconds) {
          result.limit = "time limit";
          break;
        }
        progress.update(seconds, result.nodes, pushes_.size(), "bound", int(entry.f));
      }
      if (limits_.maxNodes > 0 && result.nodes > limits_.maxNodes) {
        result.limit = "node limit";
        break;
      }
      if (pushes_.size() > maxStates) {
        result.limit = "memory limit";
        break;
      }
      if (solved(index)) {
        result.status = SolverStatus::solved;
        result.pushes = pushes_[index];
        result.moves = static_cast<int>(moves_[index]);
        result.solution = path(index);
        break;
      }
      expand(index);
    }
    if (open_.empty() && result.status != SolverStatus::solved && result.limit.empty()) {
      result.status = SolverStatus::unsolvable;
    }
    result.seconds = elapsed();
    return result;
  }

 private:
  struct Entry {
    uint32_t f, moves, pushes;
    int32_t index;
    bool operator<(const Entry& o) const {  // for a min-heap on (f, moves, -pushes)
      if (f != o.f) return f > o.f;
      if (moves != o.moves) return moves > o.moves;
      return pushes < o.pushes;
    }
  };

  double elapsed() const {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
  }

  const uint16_t* boxesOf(int index) const { return table_.objects(index); }

  bool solved(int index) const {
    const uint16_t* b = boxesOf(index);
    for (int i = 0; i < boxCount_; ++i) {
      if (!board_.goal[b[i]]) return false;
    }
    return true;
  }

  // Adds or improves the state (sorted boxes, player) of bound `h`; boxAt_ must show these boxes.
  void add(const uint16_t* b, int player, int parent, int pushes, uint32_t moves, int h) {
    if (h >= unreachable || (limits_.maxPushes > 0 && pushes + h > limits_.maxPushes)) return;
    // The You's own cell is the key: states that differ only in where it stands stay apart.
    int index = table_.findForAdd(b, player);
    if (index >= 0) {
      if (closed_[index]) return;
      if (pushes < pushes_[index] || (pushes == pushes_[index] && moves < moves_[index])) {
        pushes_[index] = pushes;
        moves_[index] = moves;
        parents_[index] = parent;
        open_.push(
            {static_cast<uint32_t>(pushes + h), moves, static_cast<uint32_t>(pushes), index});
      }
      return;
    }
    index = table_.add(b, player);
    parents_.push_back(parent);
    pushes_.push_back(pushes);
    moves_.push_back(moves);
    closed_.push_back(0);
    open_.push({static_cast<uint32_t>(pushes + h), moves, static_cast<uint32_t>(pushes), index});
  }

  void expand(int index) {
    std::vector<uint16_t> b(boxesOf(index), boxesOf(index) + boxCount_);
    bound_.prepare(b.data());
    const int pushes = pushes_[index];
    const uint32_t moves = moves_[index];
    for (int i = 0; i < boxCount_; ++i) boxAt_[b[i]] = static_cast<int16_t>(i + 1);
    walker_.walk(board_, boxAt_, table_.key(index));
    std::vector<int> walkDistance(boxCount_ * 4, -1);
    for (int i = 0; i < boxCount_; ++i) {
      for (int k = 0; k < 4; ++k) {
        const int p = b[i] - stepOf[k];
        if (walker_.reached(p)) walkDistance[i * 4 + k] = walker_.distance(p);
      }
    }
    std::vector<uint16_t> child(boxCount_);
    for (int i = 0; i < boxCount_; ++i) {
      const int from = b[i];
      for (int k = 0; k < 4; ++k) {
        if (walkDistance[i * 4 + k] < 0) continue;
        const int to = from + stepOf[k];
        if (board_.wall[to] || boxAt_[to] || board_.dead[to]) continue;
        boxAt_[from] = 0;
        boxAt_[to] = static_cast<int16_t>(i + 1);
        FreezeTest freeze(board_, boxAt_);
        if (!freeze.deadlocked(to)) {
          moveObject(b.data(), boxCount_, from, to, child.data());
          add(child.data(), from, index, pushes + 1,
              moves + static_cast<uint32_t>(walkDistance[i * 4 + k]) + 1, bound_.moved(from, to));
        }
        boxAt_[to] = 0;
        boxAt_[from] = static_cast<int16_t>(i + 1);
      }
    }
    for (int i = 0; i < boxCount_; ++i) boxAt_[b[i]] = 0;
  }

  // The moves from the start to the state: walks and pushes.
  std::string path(int index) {
    std::vector<int> chain;
    for (int i = index; i >= 0; i = parents_[i]) chain.push_back(i);
    std::reverse(chain.begin(), chain.end());
    std::string out;
    for (size_t n = 1; n < chain.size(); ++n) {
      const uint16_t* before = boxesOf(chain[n - 1]);
      const uint16_t* after = boxesOf(chain[n]);
      const auto [from, to] = objectMoved(before, after, size_t(boxCount_));
      const int k =
          static_cast<int>(std::find(stepOf.begin(), stepOf.end(), to - from) - stepOf.begin());
      for (int i = 0; i < boxCount_; ++i) boxAt_[before[i]] = 1;
      const int target = from - stepOf[k];
      walker_.walk(board_, boxAt_, target);  // distances to the target; downhill from the You
      walker_.appendWalk(table_.key(chain[n - 1]), target, out);
      for (int i = 0; i < boxCount_; ++i) boxAt_[before[i]] = 0;
      out += letterOf(static_cast<shared::Direction>(k), true);
    }
    return out;
  }

  const Board& board_;
  SolverLimits limits_;
  int boxCount_;
  AssignmentBound bound_{board_};
  std::chrono::steady_clock::time_point start_;
  Occupancy boxAt_{};
  Walker walker_;
  StateTable table_;
  std::vector<int32_t> parents_, pushes_;
  std::vector<uint32_t> moves_;
  std::vector<uint8_t> closed_;
  std::priority_queue<Entry> open_;
};

// The search over states without the You's own cell: a state is the objects and the region the
// You can reach, named by its smallest cell. Two ways to choose the next state:
// - fewest pushes: best first by pushes plus the assignment bound (times a weight), from a
//   bucket queue;
// - by features: states are sorted into cells of a feature space (objects on destinations in
//   packing order, areas of floor the objects divide the field into and, on a field that starts
//   with some, objects on destinations out of order); the cells take turns, and each gives
//   its state with the least bound on the pushes left and, among those, of least weight, where
//   a push that improves a feature weighs nothing and any other push one. This search also pushes
//   an object on through a tunnel, takes an object that reaches the entrance of a goal room
//   straight to the room's next destination, and any object off the destinations that can get
//   to a free destination next in the packing order, the others standing still, straight there.
// Both cut off pushes into dead cells, frozen objects, lost small patterns and, when an area the
// You cannot reach is a PI-corral, every push that does not go into it; a position with a lost
// corral is not expanded.
class PushSearch {
 public:
  PushSearch(const Board& board, std::vector<uint16_t> boxes, int player,
             const SolverLimits& limits, bool features)
      : board_(board),
        limits_(limits),
        features_(features),
        n_(static_cast<int>(boxes.size())),
        bound_(board),
        patterns_(board),
        corrals_(board),
        packing_(board, boxes, player),
        table_(board, n_) {
    std::sort(boxes.begin(), boxes.end());
    start_ = std::chrono::steady_clock::now();
    current_.resize(size_t(n_));
    child_.resize(size_t(n_));
    if (features_) rooms_ = goalRooms(board, boxes, player);
    // Objects out of plan at the start: only then is their count a feature.
    outOfPlanAtStart_ = outOfPlan(boxes.data(), packing_.packed(boxes.data(), n_));
    for (int c = 0; c < boardCells; ++c) {
      if (!board_.wall[size_t(c)]) floor_.push_back(c);
    }
    for (uint16_t b : boxes) boxAt_[b] = 1;
    walker_.walk(board_, boxAt_, player);
    const int key = walker_.smallest();
    const int components = features_ ? componentsOf() : 0;
    for (uint16_t b : boxes) boxAt_[b] = 0;
    add(boxes.data(), key, player, -1, 0, 0, components, bound_.prepare(boxes.data()));
  }

  // The stored state of objects `b` (sorted) with the You's region named `key`, or -1.
  int find(const uint16_t* b, int key) const {
    const int index = table_.find(b, key);
    return index >= 0 && h_[size_t(index)] == deadBound ? -1 : index;
  }
  // Each new state is looked up in `other`; one found there ends the search with limit "met".
  void meet(PullSearch* other) { other_ = other; }
  // The state both searches hold, once met: this one's, the other's.
  std::pair<int, int> met() const { return met_; }
  // The memory its states take, as the limit counts it.
  int megabytes() const { return int(g_.size() * bytesPerState() >> 20); }
  // The moves from the start to a stored state, and the cell where the You stands then.
  std::string pathTo(int index) { return path(index); }
  int standOf(int index) const { return players_[size_t(index)]; }

  // Searches on until `until`, or until it holds `upTo` states when that is not 0, from where
  // the last call stopped: a search stopped by either alone ("time limit", "turn") can be taken
  // up again.
  SolverResult run(
      std::chrono::steady_clock::time_point until = std::chrono::steady_clock::time_point::max(),
      size_t upTo = 0) {
    SolverResult& result = result_;
    if (result.status != SolverStatus::gaveUp ||
        (!result.limit.empty() && result.limit != "time limit" && result.limit != "turn"))
      return result;
    result.limit.clear();
    const auto begun = std::chrono::steady_clock::now();
    Progress progress(limits_.progress, features_            ? "feature search"
                                        : limits_.weight > 1 ? "weighted search"
                                                             : "pushes search");
    const size_t maxStates = statesWithin(limits_.maxMegabytes, bytesPerState());
    for (;;) {
      if ((++ticks_ & 255) == 0) {
        const double seconds = elapsed();
        if (seconds > limits_.maxSeconds || std::chrono::steady_clock::now() > until) {
          result.limit = "time limit";
          break;
        }
        progress.update(seconds, result.nodes, g_.size(), features_ ? "most packed" : "bound",
                        features_ ? mostPacked_ : int(lowest_));
      }
      if (limits_.maxNodes > 0 && result.nodes > limits_.maxNodes) {
        result.limit = "node limit";
        break;
      }
      if (g_.size() > maxStates) {
        result.limit = "memory limit";
        break;
      }
      if (met_.first >= 0) {
        result.limit = "met";
        break;
      }
      if (upTo > 0 && g_.size() >= upTo) {
        result.limit = "turn";
        break;
      }
      const int index = features_ ? nextByFeatures() : nextByBound();
      if (index < 0) break;
      closed_[size_t(index)] = 1;
      ++result.nodes;
      if (h_[size_t(index)] == 0 && solved(index)) {
        result.status = SolverStatus::solved;
        result.solution = path(index);
        result.pushes = 0;
        for (char ch : result.solution) result.pushes += ch >= 'A' && ch <= 'Z';
        result.moves = static_cast<int>(result.solution.size());
        result.weight = limits_.weight;
        break;
      }
      expand(index);
    }
    if (result.status != SolverStatus::solved && result.limit.empty()) {
      // The feature search leaves pushes out (macros), so only the other proves there is none.
      if (features_) {
        result.limit = "search space";
      } else {
        result.status = SolverStatus::unsolvable;
      }
    }
    spent_ += std::chrono::duration<double>(std::chrono::steady_clock::now() - begun).count();
    result.seconds = spent_;
    if (features_ && result.status != SolverStatus::solved && nearest_ >= 0) {
      const int at = nearest_;
      result.nearest = "feature search: " + std::to_string(mostPacked_) + " of " +
                       std::to_string(n_) + " packed in order, " + std::to_string(g_[size_t(at)]) +
                       " pushes, bound " + std::to_string(h_[size_t(at)]) + "\n" +
                       mapOf(board_, boxesOf(at), n_, players_[size_t(at)]);
    }
    return result;
  }

 private:
  static constexpr uint16_t deadBound = 0xffff;
  struct Cell {
    // (bound, weight, index), least first
    std::priority_queue<std::tuple<uint16_t, uint32_t, int32_t>,
                        std::vector<std::tuple<uint16_t, uint32_t, int32_t>>, std::greater<>>
        open;
  };

  double elapsed() const {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
  }
  size_t bytesPerState() const { return 2 * size_t(n_) + 56; }
  // Objects on destinations out of packing order (out of plan): they must leave or wait. Where
  // objects placed at the start bar the first destinations, taking them off costs pushes and
  // packs nothing, and only a feature of its own gives such positions their turns.
  // `packed` is packing_.packed(b, n_).
  int outOfPlan(const uint16_t* b, int packed) const {
    int out = -packed;
    for (int i = 0; i < n_; ++i) out += board_.goal[b[i]];
    return out;
  }
  const uint16_t* boxesOf(int index) const { return table_.objects(index); }
  bool solved(int index) const {
    const uint16_t* b = boxesOf(index);
    for (int i = 0; i < n_; ++i) {
      if (!board_.goal[b[i]]) return false;
    }
    return true;
  }
  size_t priorityOf(int index) const {
    return size_t(g_[size_t(index)]) + size_t(limits_.weight * h_[size_t(index)] + 0.5);
  }

  int nextByBound() {
    for (;;) {
      while (lowest_ < buckets_.size() && buckets_[lowest_].empty()) ++lowest_;
      if (lowest_ >= buckets_.size()) return -1;
      const int index = buckets_[lowest_].back();
      buckets_[lowest_].pop_back();
      if (!closed_[size_t(index)] && priorityOf(index) == lowest_) return index;
    }
  }

  int nextByFeatures() {
    for (size_t tries = 0; tries < cells_.size(); ++tries) {
      turn_ = (turn_ + 1) % cells_.size();
      auto& open = cells_[turn_].open;
      while (!open.empty()) {
        const int index = std::get<2>(open.top());
        open.pop();
        if (!closed_[size_t(index)]) return index;
      }
    }
    return -1;  // every cell is empty
  }

  // Areas of floor that walls and objects divide the field into; boxAt_ shows the objects.
  int componentsOf() {
    ++areaStamp_;
    int count = 0;
    for (int start : floor_) {
      if (boxAt_[size_t(start)] || areaMark_[size_t(start)] == areaStamp_) continue;
      ++count;
      areaQueue_.assign(1, start);
      areaMark_[size_t(start)] = areaStamp_;
      for (size_t at = 0; at < areaQueue_.size(); ++at) {
        for (int d : stepOf) {
          const size_t next = size_t(areaQueue_[at] + d);
          if (board_.wall[next] || boxAt_[next] || areaMark_[next] == areaStamp_) continue;
          areaMark_[next] = areaStamp_;
          areaQueue_.push_back(int(next));
        }
      }
    }
    return count;
  }

  // The areas after one push from `from` to `to` (boxAt_ shows it made), from the count of
  // state `index` before it, when the change is plainly local; -1 otherwise. Closing `to`
  // parts the area it was in into the areas its sides touch; opening `from` joins those of its
  // sides into one.
  int componentsAfter(int index, int from, int to) {
    const int before = components_[size_t(index)];
    if (before >= 255) return -1;
    boxAt_[size_t(from)] = boxAt_[size_t(to)];
    const int parts = sideAreas_(board_, boxAt_, to), joined = sideAreas_(board_, boxAt_, from);
    boxAt_[size_t(from)] = 0;
    if (parts < 0 || joined < 0) return -1;
    return before + (parts - 1) + (1 - joined);
  }

  void push(int index) {
    const size_t f = priorityOf(index);
    if (f >= buckets_.size()) buckets_.resize(f + 1);
    buckets_[f].push_back(index);
    lowest_ = std::min(lowest_, f);
  }

  void pushByFeatures(int index, int packed, int outOfPlan, int components) {
    const uint32_t feature = uint32_t(packed) << 16 | uint32_t(std::min(outOfPlan, 255)) << 8 |
                             uint32_t(std::min(components, 255));
    auto [at, inserted] = cellOf_.try_emplace(feature, cells_.size());
    if (inserted) cells_.emplace_back();
    cells_[at->second].open.emplace(h_[size_t(index)], weights_[size_t(index)], index);
  }

  // Adds the start state.
  void add(const uint16_t* b, int key, int player, int parent, int g, uint32_t weight,
           int components, int h) {
    if (!known(b, key, player, parent, g)) insert(b, key, player, parent, g, weight, components, h);
  }

  // True when the state is stored already (then improved when g is less, in the pushes search);
  // otherwise the slot where insert() puts it is kept.
  bool known(const uint16_t* b, int key, int player, int parent, int g) {
    const int index = table_.findForAdd(b, key);
    if (index < 0) return false;
    if (h_[size_t(index)] != deadBound && g < g_[size_t(index)] && !features_) {
      g_[size_t(index)] = static_cast<uint16_t>(g);
      parents_[size_t(index)] = parent;
      players_[size_t(index)] = static_cast<uint16_t>(player);
      closed_[size_t(index)] = 0;
      push(index);
    }
    return true;
  }

  // Stores a new state in the slot known() found for it. `h` is its bound on the pushes left.
  void insert(const uint16_t* b, int key, int player, int parent, int g, uint32_t weight,
              int components, int h) {
    const int index = table_.add(b, key);
    players_.push_back(static_cast<uint16_t>(player));
    parents_.push_back(parent);
    g_.push_back(static_cast<uint16_t>(g));
    // A state from which no assignment exists is kept, so that it is not judged again.
    h_.push_back(h >= unreachable ? deadBound : static_cast<uint16_t>(h));
    closed_.push_back(h >= unreachable ? 1 : 0);
    if (features_) {
      weights_.push_back(weight);
      const int packed = packing_.packed(b, n_);
      components_.push_back(uint8_t(std::min(components, 255)));
      if (h < unreachable &&
          (packed > mostPacked_ ||
           (packed == mostPacked_ && (nearest_ < 0 || h < h_[size_t(nearest_)])))) {
        mostPacked_ = packed;
        nearest_ = index;
      }
      if (h < unreachable)
        pushByFeatures(index, packed, outOfPlanAtStart_ > 0 ? outOfPlan(b, packed) : 0, components);
      if (other_ && h < unreachable && met_.first < 0) {
        const int there = other_->find(b, key);
        if (there >= 0) met_ = {index, there};
      }
    } else if (h < unreachable) {
      push(index);
    }
  }

  bool lost(int cell) {
    if (freeze_.deadlocked(cell) || patterns_.deadlocked(boxAt_, cell)) return true;
    if (!board_.goal[size_t(cell)] || !freeze_.frozen(cell)) return false;
    // Frozen on a destination: a wall from now on, which may cut other destinations off.
    frozen_.clear();
    for (int c = 0; c < boardCells; ++c) {
      if (boxAt_[size_t(c)] && board_.goal[size_t(c)] && freeze_.frozen(c)) frozen_.push_back(c);
    }
    return frozenGoals_.lost(boxAt_, frozen_);
  }

  // Tunnel: walls on both sides across the direction of the push.
  bool tunnel(int cell, int k) const {
    const int across = k < 2 ? 1 : boardWidth;
    return board_.wall[size_t(cell - across)] && board_.wall[size_t(cell + across)];
  }

  // The room whose entrance is `cell`, filled so far in its order; -1 when there is none or
  // its destinations are not filled by the order.
  int roomAt(int cell, int& next) {
    for (size_t r = 0; r < rooms_.size(); ++r) {
      if (rooms_[r].entrance != cell) continue;
      const std::vector<int>& order = rooms_[r].order;
      size_t filled = 0;
      while (filled < order.size() && boxAt_[size_t(order[filled])]) ++filled;
      for (size_t j = filled; j < order.size(); ++j) {
        if (boxAt_[size_t(order[j])]) return -1;
      }
      for (int c : rooms_[r].cells) {
        if (boxAt_[size_t(c)] && !board_.goal[size_t(c)]) return -1;
      }
      if (filled == order.size()) return -1;
      next = order[filled];
      return int(r);
    }
    return -1;
  }

  void expand(int index) {
    std::copy(boxesOf(index), boxesOf(index) + n_, current_.begin());
    for (int i = 0; i < n_; ++i) boxAt_[current_[size_t(i)]] = static_cast<int16_t>(i + 1);
    walker_.walk(board_, boxAt_, players_[size_t(index)]);
    const std::vector<Push>& corral = corrals_.pushes(boxAt_, walker_);
    if (corrals_.lost(walker_)) {
      for (int i = 0; i < n_; ++i) boxAt_[current_[size_t(i)]] = 0;
      return;
    }
    bound_.prepare(current_.data());
    moves_.clear();
    if (!corral.empty()) {
      moves_ = corral;
    } else {
      for (int i = 0; i < n_; ++i) {
        const int from = current_[size_t(i)];
        for (int k = 0; k < 4; ++k) {
          if (!walker_.reached(from - stepOf[size_t(k)])) continue;
          const size_t to = size_t(from + stepOf[size_t(k)]);
          if (board_.wall[to] || boxAt_[to] || board_.dead[to]) continue;
          moves_.push_back({from, k});
        }
      }
    }
    for (const Push& m : moves_) {
      int from = m.cell, to = from + stepOf[size_t(m.direction)], k = m.direction;
      const int16_t id = boxAt_[size_t(from)];
      const int origin = from;
      boxAt_[size_t(from)] = 0;
      boxAt_[size_t(to)] = id;
      int pushes = 1;
      if (features_) {
        // On through a tunnel while the You stands in it too.
        while (!board_.goal[size_t(to)] && tunnel(to, k) && tunnel(from, k)) {
          const int ahead = to + stepOf[size_t(k)];
          if (board_.wall[size_t(ahead)] || boxAt_[size_t(ahead)] || board_.dead[size_t(ahead)])
            break;
          boxAt_[size_t(to)] = 0;
          boxAt_[size_t(ahead)] = id;
          from = to;
          to = ahead;
          ++pushes;
        }
        int target = 0;
        if (roomAt(to, target) >= 0 &&
            objectRoutes_.route(board_, boxAt_, from, to, target, -1, route_)) {
          // Straight to the room's next destination.
          boxAt_[size_t(to)] = 0;
          boxAt_[size_t(target)] = id;
          pushes += int(route_.size());
          if (!route_.empty()) {
            from = target - stepOf[size_t(route_.back())];
            to = target;
          }
        }
      }
      child(index, origin, from, to, pushes);
      boxAt_[size_t(to)] = 0;
      boxAt_[size_t(origin)] = id;
    }
    if (features_ && corral.empty()) {
      packingRoutes();
      for (const Route& r : routes_) {
        const int16_t id = boxAt_[size_t(r.origin)];
        boxAt_[size_t(r.origin)] = 0;
        boxAt_[size_t(r.target)] = id;
        child(index, r.origin, r.target - stepOf[size_t(r.last)], r.target, r.pushes);
        boxAt_[size_t(r.target)] = 0;
        boxAt_[size_t(r.origin)] = id;
      }
    }
    for (int i = 0; i < n_; ++i) boxAt_[current_[size_t(i)]] = 0;
  }

  // The state after the object on `origin` went to `to` in `pushes` pushes, the You last on
  // `from` (boxAt_ shows it moved), added when it is new and not lost.
  void child(int index, int origin, int from, int to, int pushes) {
    const int g = g_[size_t(index)];
    moveObject(current_.data(), n_, origin, to, child_.data());
    // One push changes the You's region near the object only, mostly.
    int key = pushes == 1 ? walker_.smallestAfter(board_, boxAt_, origin, to) : -1;
    if (key < 0) {
      keyWalker_.walk(board_, boxAt_, from);
      key = keyWalker_.smallest();
    }
    // A known state is only improved; the tests and figures are for new ones.
    if (known(child_.data(), key, from, index, g + pushes) || lost(to)) return;
    uint32_t weight = 0;
    int components = 0;
    if (features_) {
      components = componentsAfter(index, origin, to);
      if (components < 0) components = componentsOf();
      // Filling a destination out of its packing order is no progress.
      const bool packs =
          board_.goal[size_t(to)] && !board_.goal[size_t(origin)] && packing_.inOrder(boxAt_, to);
      weight = weights_[size_t(index)] + (packs || components < components_[size_t(index)] ? 0 : 1);
    }
    insert(child_.data(), key, from, index, g + pushes, weight, components,
           bound_.moved(origin, to));
  }

  // The packing advice: each object off the destinations that can be pushed, the others
  // standing still, onto a free destination that is in packing order now, taken there in one
  // move (the fewest pushes), so that a room far from its objects is filled a destination a
  // move rather than a push at a time. walker_ is the You's walk in the position.
  void packingRoutes() {
    routes_.clear();
    ++targetStamp_;
    targets_.clear();
    for (size_t k = 0; k < board_.goals.size(); ++k) {
      const int c = board_.goals[k];
      if (boxAt_[size_t(c)] || !packing_.inOrder(boxAt_, c)) continue;
      target_[size_t(c)] = targetStamp_;
      targets_.push_back(int(k));
    }
    if (targets_.empty()) return;
    for (int i = 0; i < n_; ++i) {
      const int origin = current_[size_t(i)];
      if (board_.goal[size_t(origin)]) continue;
      // Alone on the board it must reach one of them at least.
      bool reaches = false;
      for (int k : targets_)
        reaches = reaches || board_.pushesToGoal[size_t(k)][size_t(origin)] < unreachable;
      if (!reaches) continue;
      size_t found = 0;
      ++routeStamp_;
      objectRoutes_.search(board_, boxAt_, walker_, origin, [&](const ObjectRoutes::State& s) {
        if (target_[size_t(s.cell)] != targetStamp_ || targetSeen_[size_t(s.cell)] == routeStamp_)
          return false;
        targetSeen_[size_t(s.cell)] = routeStamp_;
        if (s.pushes > 1) routes_.push_back({origin, s.cell, s.direction, s.pushes});
        return ++found == targets_.size();
      });
    }
    // One object a destination: the one of the fewest pushes.
    std::sort(routes_.begin(), routes_.end(), [](const Route& a, const Route& b) {
      return std::tie(a.target, a.pushes) < std::tie(b.target, b.pushes);
    });
    routes_.erase(std::unique(routes_.begin(), routes_.end(),
                              [](const Route& a, const Route& b) { return a.target == b.target; }),
                  routes_.end());
  }

  // The moves from the start to the state: walks and pushes.
  std::string path(int index) {
    std::vector<int> chain;
    for (int i = index; i >= 0; i = parents_[size_t(i)]) chain.push_back(i);
    std::reverse(chain.begin(), chain.end());
    std::string out;
    int you = players_[size_t(chain[0])];
    for (size_t n = 1; n < chain.size(); ++n) {
      const uint16_t* before = boxesOf(chain[n - 1]);
      const uint16_t* after = boxesOf(chain[n]);
      const auto [from, to] = objectMoved(before, after, size_t(n_));
      const int stand = players_[size_t(chain[n])];  // the You after the last push
      int last = 0;
      while (last < 4 && to - stepOf[size_t(last)] != stand) ++last;
      for (int i = 0; i < n_; ++i) boxAt_[before[i]] = int16_t(i + 1);
      objectRoutes_.route(board_, boxAt_, you, from, to, last, route_);
      int box = from;
      for (int k : route_) {
        const int target = box - stepOf[size_t(k)];
        walker_.walk(board_, boxAt_, target);  // distances to the target; downhill from the You
        walker_.appendWalk(you, target, out);
        out += letterOf(static_cast<shared::Direction>(k), true);
        boxAt_[size_t(box)] = 0;
        you = box;
        box += stepOf[size_t(k)];
        boxAt_[size_t(box)] = 1;
      }
      boxAt_[size_t(box)] = 0;
      for (int i = 0; i < n_; ++i) boxAt_[before[i]] = 0;
    }
    return out;
  }

  const Board& board_;
  SolverLimits limits_;
  bool features_;
  int n_;
  AssignmentBound bound_;
  PatternTable patterns_;
  CorralFinder corrals_;
  const PackingOrder packing_;
  int outOfPlanAtStart_ = 0;
  std::vector<GoalRoom> rooms_;
  std::chrono::steady_clock::time_point start_;
  Occupancy boxAt_{};
  FreezeTest freeze_{board_, boxAt_};
  FrozenGoals frozenGoals_{board_};
  std::vector<int> frozen_;
  Walker walker_, keyWalker_;
  std::vector<int> floor_;  // the cells that are not wall
  std::array<uint32_t, boardCells> areaMark_{};
  uint32_t areaStamp_ = 0;
  SideAreas sideAreas_;
  std::vector<int> areaQueue_, route_;
  std::vector<Push> moves_;
  struct Route {
    int origin, target, last, pushes;
  };
  std::vector<Route> routes_;
  std::array<uint32_t, boardCells> target_{}, targetSeen_{};
  uint32_t targetStamp_ = 0;
  std::vector<int> targets_;
  uint32_t routeStamp_ = 0;
  ObjectRoutes objectRoutes_;
  std::vector<uint16_t> current_, child_;
  StateTable table_;
  std::vector<uint16_t> players_, g_, h_;
  std::vector<int32_t> parents_;
  std::vector<uint8_t> closed_, components_;
  std::vector<uint32_t> weights_;
  std::vector<std::vector<int32_t>> buckets_;
  size_t lowest_ = 0;
  std::vector<Cell> cells_;
  std::unordered_map<uint32_t, size_t> cellOf_;
  size_t turn_ = 0;
  int mostPacked_ = 0;
  int nearest_ = -1;  // the state of most objects packed, of least bound among those
  PullSearch* other_ = nullptr;
  std::pair<int, int> met_{-1, -1};
  SolverResult result_;
  long ticks_ = 0;
  double spent_ = 0;
};

// A field as the searches take it: its board, its objects and the You's cell; false when it
// plainly has no solution (no objects, as many destinations as objects, the You inside).
struct Setup {
  Board board;
  std::vector<uint16_t> boxes;
  int player = 0;
};
bool setUp(const shared::Grid& grid, int startX, int startY, Setup& setup) {
  setup.board = boardOfGrid(grid, setup.boxes);
  const shared::CellPos you = shared::cellOfPosition(startX, startY);
  setup.player = boardIndex(you.column, you.row);
  bool hopeless = setup.boxes.empty() || setup.boxes.size() != setup.board.goals.size() ||
                  you.column < 1 || you.column > shared::fieldColumns || you.row < 1 ||
                  you.row > shared::fieldRows || setup.board.wall[size_t(setup.player)];
  for (uint16_t b : setup.boxes) hopeless = hopeless || setup.board.dead[b];
  return !hopeless;
}

// The feature search and the pull search by turns, in stretches that grow, until one of them
// finds a solution or the time is up: each finds what the other misses (a strict order of
// filling is easy backwards, a long way home through the room forwards). The first stretches
// give three parts of the time to the feature search and one to the pull search; the pull
// search's stretches grow faster, so that after about 10 s it has the larger share and after
// 40 s about three parts to one: the long way home is found early or not at all, while the
// pull search, with its start order, finishes large rooms alone in half a minute, meeting the
// feature search's states near the start.
// A stretch ends when the search holds so many states, not on the clock, so that a run meets
// where it met before whatever the machine's load. Each search stores its states at a steady
// rate from field to field (where the states it expands a second differ fivefold), so the
// shares in states stay near those in time: the feature search's first stretch is about
// 0.75 s, the pull search's about 0.25 s.
SolverResult featuresAndPulls(const Setup& s, const SolverLimits& limits,
                              PushSearch* near = nullptr) {
  SolverLimits half = limits;
  half.maxMegabytes = std::max(1, limits.maxMegabytes / 2);
  half.search = SearchKind::features;
  PushSearch forwards(s.board, s.boxes, s.player, half, true);
  PullSearch backwards(s.board, s.boxes, s.player, half);
  // A state that both searches reach joins them: the pushes to it, then the pulls from the
  // solved position to it turned round. The pull search also looks among the states of `near`,
  // a pushes search that ran out of time: the positions a few pushes from the start.
  forwards.meet(&backwards);
  backwards.meet([&](const uint16_t* b, int key) {
    const int ahead = forwards.find(b, key);
    if (ahead >= 0) return 2 * ahead;
    const int there = near ? near->find(b, key) : -1;
    return there >= 0 ? 2 * there + 1 : -1;
  });
  const auto end = std::chrono::steady_clock::now() +
                   std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                       std::chrono::duration<double>(limits.maxSeconds));
  SolverResult ahead, back;
  bool aheadOn = true, backOn = true;
  double aheadUpTo = 0, backUpTo = 0;
  for (double stretch = 125'000, backStretch = 150'000;
       (aheadOn || backOn) && std::chrono::steady_clock::now() < end;
       stretch *= 1.2, backStretch *= 1.8) {
    for (int turn = 0; turn < 2; ++turn) {
      if (!(turn == 0 ? aheadOn : backOn)) continue;
      if (std::chrono::steady_clock::now() >= end) break;
      double& upTo = turn == 0 ? aheadUpTo : backUpTo;
      upTo += turn == 0 ? stretch : backStretch;
      SolverResult& r = turn == 0 ? ahead : back;
      r = turn == 0 ? forwards.run(end, size_t(upTo)) : backwards.run(end, size_t(upTo));
      if (r.limit == "met") {
        auto [there, here] = forwards.met();
        PushSearch* from = &forwards;
        if (turn == 1) {
          std::tie(there, here) = backwards.met();
          if (there % 2) from = near;
          there /= 2;
        }
        r.solution = from->pathTo(there) + backwards.finish(here, from->standOf(there));
        r.status = SolverStatus::solved;
        r.moves = int(r.solution.size());
        r.pushes = 0;
        for (char ch : r.solution) r.pushes += ch >= 'A' && ch <= 'Z';
        r.limit.clear();
        r.nodes = ahead.nodes + back.nodes;
        r.method = "feature and pull searches met: not the fewest pushes";
        return r;
      }
      if (r.status == SolverStatus::solved) {
        r.nodes = ahead.nodes + back.nodes;
        r.method = turn == 0 ? "feature search: not the fewest pushes"
                             : "pull search: not the fewest pushes";
        return r;
      }
      if (r.limit != "turn") (turn == 0 ? aheadOn : backOn) = false;
    }
  }
  ahead.nodes += back.nodes;
  ahead.method = "feature search: not the fewest pushes";
  ahead.nearest += back.nearest;
  return ahead;
}

}  // namespace

SolverResult solveGrid(const shared::Grid& grid, int startX, int startY,
                       const SolverLimits& limits) {
  Setup s;
  SolverResult result;
  if (!setUp(grid, startX, startY, s)) {
    result.status = SolverStatus::unsolvable;
    return result;
  }
  switch (limits.search) {
    case SearchKind::exact:
      result = Search(s.board, s.boxes, s.player, limits).run();
      result.method = "fewest pushes, then fewest moves";
      break;
    case SearchKind::pushes:
      result = PushSearch(s.board, s.boxes, s.player, limits, false).run();
      result.method =
          limits.weight > 1 ? "weighted search: perhaps not the fewest pushes" : "fewest pushes";
      break;
    case SearchKind::features:
      result = PushSearch(s.board, s.boxes, s.player, limits, true).run();
      result.method = "feature search: not the fewest pushes";
      break;
    case SearchKind::pulls:
      result = pullSearch(s.board, s.boxes, s.player, limits);
      break;
    case SearchKind::featuresAndPulls:
      result = featuresAndPulls(s, limits);
      break;
  }
  return result;
}

int pushLowerBound(const shared::Grid& grid) {
  std::vector<uint16_t> boxes;
  const Board board = boardOfGrid(grid, boxes);
  if (boxes.size() != board.pushesToGoal.size()) return unreachable;
  return AssignmentBound(board).prepare(boxes.data());
}

SolverResult solveBest(const shared::Grid& grid, int startX, int startY, const SolverLimits& limits,
                       bool* usedExact) {
  constexpr int longSolution = 120;
  // The fewest pushes first, with a share of the time; then, for the fewest moves among them,
  // the exact search kept to that many pushes. If the first runs out, the feature and pull
  // searches take the time that is left, and settle for more pushes.
  const auto start = std::chrono::steady_clock::now();
  auto left = [&] {
    return limits.maxSeconds -
           std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  };
  SolverLimits part = limits;
  part.search = SearchKind::pushes;
  part.weight = 1;
  // The effort of the pushes search grows steeply with the length of the solution; when the
  // bound alone says it is long, the search rarely finishes and gets less of the time.
  part.maxSeconds = limits.maxSeconds * (pushLowerBound(grid) > longSolution ? 0.1 : 0.25);
  Setup s;
  if (!setUp(grid, startX, startY, s)) {
    SolverResult none;
    none.status = SolverStatus::unsolvable;
    return none;
  }
  std::optional<PushSearch> pushes(std::in_place, s.board, s.boxes, s.player, part, false);
  SolverResult result = pushes->run();
  result.method = "fewest pushes";
  long nodes = result.nodes;
  if (usedExact) *usedExact = false;
  if (result.status == SolverStatus::solved) {
    pushes.reset();
    part.search = SearchKind::exact;
    part.maxPushes = result.pushes;
    part.maxNodes = limits.maxNodes > 0 ? std::min(limits.maxNodes, exactNodes) : exactNodes;
    part.maxSeconds = left() * 0.5;
    const SolverResult exact = solveGrid(grid, startX, startY, part);
    nodes += exact.nodes;
    if (exact.status == SolverStatus::solved && exact.pushes == result.pushes &&
        exact.moves <= result.moves) {
      result = exact;
      if (usedExact) *usedExact = true;
    }
  } else if (result.status == SolverStatus::gaveUp && left() > 0) {
    part.maxSeconds = left();
    // Its states stay for the pull search to meet while they take no more than half the memory;
    // the other two share what is left.
    const int used = pushes->megabytes();
    if (used > limits.maxMegabytes / 2) pushes.reset();
    part.maxMegabytes = limits.maxMegabytes - (pushes ? used : 0);
    // Two rooms joined through one cell: first a room at a time, with a share of the time.
    const RoomSplit split = splitIntoRooms(s.board, s.boxes, s.player);
    if (split.link >= 0) {
      SolverLimits share = part;
      share.maxSeconds = left() * 0.3;
      result = solveByRooms(s.board, s.boxes, s.player, split, share);
      nodes += result.nodes;
      part.maxSeconds = left();
    }
    if (result.status != SolverStatus::solved) {
      result = featuresAndPulls(s, part, pushes ? &*pushes : nullptr);
      nodes += result.nodes;
    }
  }
  if (result.status == SolverStatus::solved &&
      result.method.find("fewest moves") == std::string::npos && left() > 0) {
    const std::string shorter = optimiseMoves(grid, startX, startY, result.solution,
                                              std::min(left(), limits.maxSeconds * 0.2));
    if (shorter.size() < result.solution.size()) {
      result.solution = shorter;
      result.moves = int(shorter.size());
      result.pushes = 0;
      for (char ch : shorter) result.pushes += ch >= 'A' && ch <= 'Z';
      result.method += ", moves optimised";
    }
  }
  result.nodes = nodes;
  result.seconds = limits.maxSeconds - left();
  return result;
}

}  // namespace tools
