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
#include <queue>
#include <random>
#include <vector>

#include "assignment.h"
#include "levels.h"

namespace tools {

namespace {

// The field with a ring of walls around it: columns 0..22, rows 0..24.
constexpr int boardWidth = shared::fieldColumns + 2;
constexpr int boardHeight = shared::fieldRows + 2;
constexpr int boardCells = boardWidth * boardHeight;
constexpr int unreachable = 0x7fff;
// Offsets of the directions in the order of shared::Direction: up, down, left, right.
constexpr std::array<int, 4> stepOf{-boardWidth, boardWidth, -1, 1};

int boardIndex(int column, int row) {
  return row * boardWidth + column;
}

struct Board {
  std::array<bool, boardCells> wall{};
  std::array<bool, boardCells> goal{};
  std::array<bool, boardCells> dead{};
  std::array<int, boardCells> goalDistance{};  // fewest pushes to the nearest goal, alone
  // fewest pushes of a box alone from each cell to goal k (unreachable when it cannot get there)
  std::vector<std::array<int16_t, boardCells>> pushesToGoal;
  std::array<uint64_t, boardCells> boxKey{}, playerKey{};
};

void prepareBoard(Board& board) {
  std::vector<int> goals;
  for (int i = 0; i < boardCells; ++i) {
    if (board.goal[i]) goals.push_back(i);
  }
  board.goalDistance.fill(unreachable);
  // Pull each goal's box backwards: a box at y reaches y + d when y - d and y + d are open.
  std::vector<int> distance(boardCells);
  std::vector<int> queue;
  for (int g : goals) {
    std::fill(distance.begin(), distance.end(), unreachable);
    distance[g] = 0;
    queue.assign(1, g);
    for (size_t at = 0; at < queue.size(); ++at) {
      const int to = queue[at];
      for (int d : stepOf) {
        const int from = to - d, player = from - d;
        if (board.wall[from] || board.wall[player] || distance[from] != unreachable) continue;
        distance[from] = distance[to] + 1;
        queue.push_back(from);
      }
    }
    auto& toGoal = board.pushesToGoal.emplace_back();
    for (int i = 0; i < boardCells; ++i) {
      board.goalDistance[i] = std::min(board.goalDistance[i], distance[i]);
      toGoal[i] = static_cast<int16_t>(distance[i]);
    }
  }
  for (int i = 0; i < boardCells; ++i) {
    board.dead[i] = !board.wall[i] && board.goalDistance[i] == unreachable;
  }
  std::mt19937_64 random(20240611);
  for (int i = 0; i < boardCells; ++i) {
    board.boxKey[i] = random();
    board.playerKey[i] = random();
  }
}

// Freeze test of the box at cell: it can move along neither axis, its neighbours included.
class FreezeTest {
 public:
  FreezeTest(const Board& board, const std::array<int16_t, boardCells>& boxAt)
      : board_(board), boxAt_(boxAt) {}

  // True when the box just pushed to cell can never move again while some frozen box stands off
  // a goal.
  bool deadlocked(int cell) {
    offGoal_ = !board_.goal[cell];
    asWall_.fill(false);
    if (!blocked(cell, 0) || !blocked(cell, 1)) return false;
    return offGoal_;
  }

 private:
  bool blocked(int cell, int axis) {
    const int s = axis == 0 ? 1 : boardWidth;
    const int a = cell - s, b = cell + s;
    if (board_.wall[a] || board_.wall[b] || asWall_[a] || asWall_[b]) return true;
    if (board_.dead[a] && board_.dead[b]) return true;
    asWall_[cell] = true;
    bool result = false;
    if (boxAt_[a] && blocked(a, 1 - axis)) {
      result = true;
      if (!board_.goal[a]) offGoal_ = true;
    } else if (boxAt_[b] && blocked(b, 1 - axis)) {
      result = true;
      if (!board_.goal[b]) offGoal_ = true;
    }
    asWall_[cell] = false;
    return result;
  }

  const Board& board_;
  const std::array<int16_t, boardCells>& boxAt_;
  std::array<bool, boardCells> asWall_{};
  bool offGoal_ = false;
};

// Lower bound on the pushes still needed: the cheapest assignment of boxes to goals, one box per
// goal, each costing its pushes alone (Hungarian method, O(n^3)). A box that can reach no goal
// left to it makes the bound "unreachable": no solution from this state.
class AssignmentBound {
 public:
  explicit AssignmentBound(const Board& board) : board_(board) {}

  int operator()(const uint16_t* boxes, int n) {
    constexpr int big = 4096;
    cost_.resize(size_t(n) * n);
    for (int i = 0; i < n; ++i) {
      for (int j = 0; j < n; ++j) {
        const int d = board_.pushesToGoal[size_t(j)][boxes[i]];
        cost_[size_t(i) * n + j] = d >= unreachable ? big : d;
      }
    }
    const std::vector<int>& objectOf = assign_(cost_, n);
    int total = 0;
    for (int j = 1; j <= n; ++j) {
      const int c = cost_[size_t(objectOf[size_t(j - 1)]) * n + (j - 1)];
      if (c >= big) return unreachable;
      total += c;
    }
    return total;
  }

 private:
  const Board& board_;
  std::vector<int> cost_;
  CheapestAssignment assign_;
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

  void update(double seconds, long nodes, size_t states, int bound) {
    if (!on_ || seconds < next_) return;
    next_ = std::floor(seconds) + 1;
    std::fprintf(stderr, "%s%s: %.0f s, %ld states expanded, %zu stored, bound %d%s",
                 tty_ ? "\r" : "", what_, seconds, nodes, states, bound, tty_ ? "  " : "\n");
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
      : board_(board), limits_(limits), boxCount_(static_cast<int>(boxes.size())) {
    std::sort(boxes.begin(), boxes.end());
    slots_.assign(1 << 16, -1);
    start_ = std::chrono::steady_clock::now();
    boxAt_.fill(0);
    for (uint16_t b : boxes) boxAt_[b] = 1;
    add(boxes.data(), player, -1, 0, 0);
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
        progress.update(seconds, result.nodes, pushes_.size(), int(entry.f));
      }
      if (result.nodes > limits_.maxNodes) {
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

  const uint16_t* boxesOf(int index) const {
    return &boxes_[static_cast<size_t>(index) * boxCount_];
  }

  bool solved(int index) const {
    const uint16_t* b = boxesOf(index);
    for (int i = 0; i < boxCount_; ++i) {
      if (!board_.goal[b[i]]) return false;
    }
    return true;
  }

  int heuristic(const uint16_t* b) { return bound_(b, boxCount_); }

  uint64_t hashOf(const uint16_t* b, int keyPlayer) const {
    uint64_t h = board_.playerKey[keyPlayer];
    for (int i = 0; i < boxCount_; ++i) h += board_.boxKey[b[i]];
    return h;
  }

  // Player cell that identifies a state: its own cell, or the smallest cell of its region.
  int keyPlayerOf(int player) {
    if (limits_.exact) return player;
    ++stamp_;
    int best = player;
    queue_.assign(1, player);
    seen_[player] = stamp_;
    for (size_t at = 0; at < queue_.size(); ++at) {
      const int cell = queue_[at];
      best = std::min(best, cell);
      for (int d : stepOf) {
        const int next = cell + d;
        if (board_.wall[next] || boxAt_[next] || seen_[next] == stamp_) continue;
        seen_[next] = stamp_;
        queue_.push_back(next);
      }
    }
    return best;
  }

  void grow() {
    std::vector<int32_t> slots(slots_.size() * 2, -1);
    const size_t mask = slots.size() - 1;
    for (int32_t index : slots_) {
      if (index < 0) continue;
      size_t s = hashes_[index] & mask;
      while (slots[s] >= 0) s = (s + 1) & mask;
      slots[s] = index;
    }
    slots_.swap(slots);
  }

  // Adds or improves the state (sorted boxes, player); boxAt_ must show these boxes.
  void add(const uint16_t* b, int player, int parent, int pushes, uint32_t moves) {
    const int h = heuristic(b);
    if (h >= unreachable) return;
    const int keyPlayer = keyPlayerOf(player);
    const uint64_t hash = hashOf(b, keyPlayer);
    if (hashes_.size() * 2 >= slots_.size()) grow();
    const size_t mask = slots_.size() - 1;
    size_t s = hash & mask;
    while (slots_[s] >= 0) {
      const int index = slots_[s];
      if (hashes_[index] == hash && keyPlayers_[index] == keyPlayer &&
          std::equal(b, b + boxCount_, boxesOf(index))) {
        if (closed_[index]) return;
        if (pushes < pushes_[index] || (pushes == pushes_[index] && moves < moves_[index])) {
          pushes_[index] = pushes;
          moves_[index] = moves;
          parents_[index] = parent;
          players_[index] = static_cast<uint16_t>(player);
          open_.push(
              {static_cast<uint32_t>(pushes + h), moves, static_cast<uint32_t>(pushes), index});
        }
        return;
      }
      s = (s + 1) & mask;
    }
    const int index = static_cast<int>(hashes_.size());
    slots_[s] = index;
    hashes_.push_back(hash);
    boxes_.insert(boxes_.end(), b, b + boxCount_);
    players_.push_back(static_cast<uint16_t>(player));
    keyPlayers_.push_back(static_cast<uint16_t>(keyPlayer));
    parents_.push_back(parent);
    pushes_.push_back(pushes);
    moves_.push_back(moves);
    closed_.push_back(0);
    open_.push({static_cast<uint32_t>(pushes + h), moves, static_cast<uint32_t>(pushes), index});
  }

  // Walking distances from the player over cells free of walls and boxes.
  void walk(int from) {
    ++stamp_;
    queue_.assign(1, from);
    seen_[from] = stamp_;
    distance_[from] = 0;
    for (size_t at = 0; at < queue_.size(); ++at) {
      const int cell = queue_[at];
      for (int d : stepOf) {
        const int next = cell + d;
        if (board_.wall[next] || boxAt_[next] || seen_[next] == stamp_) continue;
        seen_[next] = stamp_;
        distance_[next] = distance_[cell] + 1;
        queue_.push_back(next);
      }
    }
  }

  void expand(int index) {
    std::vector<uint16_t> b(boxesOf(index), boxesOf(index) + boxCount_);
    const int pushes = pushes_[index];
    const uint32_t moves = moves_[index];
    for (int i = 0; i < boxCount_; ++i) boxAt_[b[i]] = static_cast<int16_t>(i + 1);
    walk(players_[index]);
    const uint32_t walkStamp = stamp_;
    std::vector<int> walkDistance(boxCount_ * 4, -1);
    for (int i = 0; i < boxCount_; ++i) {
      for (int k = 0; k < 4; ++k) {
        const int p = b[i] - stepOf[k];
        if (seen_[p] == walkStamp) walkDistance[i * 4 + k] = distance_[p];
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
          // The boxes in order with this one moved.
          int n = 0;
          for (int j = 0; j < boxCount_; ++j) {
            if (j != i) child[n++] = b[j];
          }
          child[n] = static_cast<uint16_t>(to);
          for (int j = n; j > 0 && child[j] < child[j - 1]; --j) std::swap(child[j], child[j - 1]);
          add(child.data(), from, index, pushes + 1,
              moves + static_cast<uint32_t>(walkDistance[i * 4 + k]) + 1);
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
      int from = -1, to = -1;
      for (int i = 0; i < boxCount_; ++i) {
        if (!std::binary_search(after, after + boxCount_, before[i])) from = before[i];
        if (!std::binary_search(before, before + boxCount_, after[i])) to = after[i];
      }
      const int k =
          static_cast<int>(std::find(stepOf.begin(), stepOf.end(), to - from) - stepOf.begin());
      for (int i = 0; i < boxCount_; ++i) boxAt_[before[i]] = 1;
      out += walkPath(players_[chain[n - 1]], from - stepOf[k]);
      for (int i = 0; i < boxCount_; ++i) boxAt_[before[i]] = 0;
      out += letterOf(static_cast<shared::Direction>(k), true);
    }
    return out;
  }

  std::string walkPath(int from, int to) {
    walk(to);  // distances to the target; step downhill from the start
    std::string out;
    int at = from;
    while (at != to) {
      for (int k = 0; k < 4; ++k) {
        const int next = at + stepOf[k];
        if (seen_[next] == stamp_ && distance_[next] == distance_[at] - 1) {
          out += letterOf(static_cast<shared::Direction>(k), false);
          at = next;
          break;
        }
      }
    }
    return out;
  }

  const Board& board_;
  SolverLimits limits_;
  int boxCount_;
  AssignmentBound bound_{board_};
  std::chrono::steady_clock::time_point start_;
  std::array<int16_t, boardCells> boxAt_{};
  std::array<uint32_t, boardCells> seen_{};
  std::array<int, boardCells> distance_{};
  uint32_t stamp_ = 0;
  std::vector<int> queue_;
  std::vector<int32_t> slots_;
  std::vector<uint64_t> hashes_;
  std::vector<uint16_t> boxes_, players_, keyPlayers_;
  std::vector<int32_t> parents_, pushes_;
  std::vector<uint32_t> moves_;
  std::vector<uint8_t> closed_;
  std::priority_queue<Entry> open_;
};

// The search over states without the You's own cell: a state is the boxes and the region the You
// can reach, named by its smallest cell. Best first by pushes plus the assignment bound (the bound
// times a weight), taken from a bucket queue; the hash slots hold a tag beside the state's index,
// so most probes need no second load; the buffers of an expansion are kept between expansions.
class FastSearch {
 public:
  FastSearch(const Board& board, std::vector<uint16_t> boxes, int player,
             const SolverLimits& limits)
      : board_(board), limits_(limits), n_(static_cast<int>(boxes.size())), bound_(board) {
    std::sort(boxes.begin(), boxes.end());
    start_ = std::chrono::steady_clock::now();
    slots_.assign(size_t(1) << 16, 0);
    current_.resize(size_t(n_));
    child_.resize(size_t(n_));
    for (uint16_t b : boxes) boxAt_[b] = 1;
    const int key = regionKey(player);
    for (uint16_t b : boxes) boxAt_[b] = 0;
    add(boxes.data(), key, player, -1, 0);
  }

  SolverResult run() {
    SolverResult result;
    Progress progress(limits_.progress, limits_.weight > 1 ? "weighted search" : "pushes search");
    const size_t maxStates = statesWithin(limits_.maxMegabytes, 2 * size_t(n_) + 48);
    for (;;) {
      while (lowest_ < buckets_.size() && buckets_[lowest_].empty()) ++lowest_;
      if (lowest_ >= buckets_.size()) break;
      const int index = buckets_[lowest_].back();
      buckets_[lowest_].pop_back();
      if (closed_[size_t(index)] || priorityOf(index) != lowest_) continue;  // a stale entry
      closed_[size_t(index)] = 1;
      ++result.nodes;
      if ((result.nodes & 1023) == 0) {
        const double seconds = elapsed();
        if (seconds > limits_.maxSeconds) {
          result.limit = "time limit";
          break;
        }
        progress.update(seconds, result.nodes, g_.size(), int(lowest_));
      }
      if (result.nodes > limits_.maxNodes) {
        result.limit = "node limit";
        break;
      }
      if (g_.size() > maxStates) {
        result.limit = "memory limit";
        break;
      }
      if (h_[size_t(index)] == 0 && solved(index)) {
        result.status = SolverStatus::solved;
        result.pushes = g_[size_t(index)];
        result.solution = path(index);
        result.moves = static_cast<int>(result.solution.size());
        result.weight = limits_.weight;
        break;
      }
      expand(index);
    }
    if (result.status != SolverStatus::solved && result.limit.empty()) {
      result.status = SolverStatus::unsolvable;
    }
    result.seconds = elapsed();
    return result;
  }

 private:
  static constexpr uint16_t deadBound = 0xffff;

  double elapsed() const {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
  }
  const uint16_t* boxesOf(int index) const { return &boxes_[size_t(index) * size_t(n_)]; }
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
  uint64_t hashOf(const uint16_t* b, int key) const {
    uint64_t h = board_.playerKey[size_t(key)];
    for (int i = 0; i < n_; ++i) h += board_.boxKey[b[i]];
    return h * 0x9E3779B97F4A7C15ull;
  }
  void push(int index) {
    const size_t f = priorityOf(index);
    if (f >= buckets_.size()) buckets_.resize(f + 1);
    buckets_[f].push_back(index);
    lowest_ = std::min(lowest_, f);
  }

  // The smallest cell of the You's region; boxAt_ shows the boxes.
  int regionKey(int player) {
    ++markStamp_;
    int best = player;
    queue_.assign(1, player);
    mark_[size_t(player)] = markStamp_;
    for (size_t at = 0; at < queue_.size(); ++at) {
      const int cell = queue_[at];
      best = std::min(best, cell);
      for (int d : stepOf) {
        const int next = cell + d;
        if (board_.wall[size_t(next)] || boxAt_[size_t(next)] || mark_[size_t(next)] == markStamp_)
          continue;
        mark_[size_t(next)] = markStamp_;
        queue_.push_back(next);
      }
    }
    return best;
  }

  void grow() {
    std::vector<uint64_t> slots(slots_.size() * 2, 0);
    const size_t mask = slots.size() - 1;
    for (size_t index = 0; index < g_.size(); ++index) {
      const uint64_t hash = hashOf(boxesOf(int(index)), keys_[index]);
      size_t s = hash & mask;
      while (slots[s]) s = (s + 1) & mask;
      slots[s] = (hash & 0xffffffff00000000ull) | (index + 1);
    }
    slots_.swap(slots);
  }

  void add(const uint16_t* b, int key, int player, int parent, int g) {
    const uint64_t hash = hashOf(b, key);
    const uint64_t tag = hash & 0xffffffff00000000ull;
    if ((g_.size() + 1) * 2 > slots_.size()) grow();
    const size_t mask = slots_.size() - 1;
    size_t s = hash & mask;
    for (; slots_[s]; s = (s + 1) & mask) {
      if ((slots_[s] & 0xffffffff00000000ull) != tag) continue;
      const int index = static_cast<int>(slots_[s] & 0xffffffffu) - 1;
      if (keys_[size_t(index)] != key || !std::equal(b, b + n_, boxesOf(index))) continue;
      if (h_[size_t(index)] != deadBound && g < g_[size_t(index)]) {
        g_[size_t(index)] = static_cast<uint16_t>(g);
        parents_[size_t(index)] = parent;
        players_[size_t(index)] = static_cast<uint16_t>(player);
        closed_[size_t(index)] = 0;
        push(index);
      }
      return;
    }
    const int h = bound_(b, n_);
    const int index = static_cast<int>(g_.size());
    slots_[s] = tag | uint64_t(index + 1);
    boxes_.insert(boxes_.end(), b, b + n_);
    keys_.push_back(static_cast<uint16_t>(key));
    players_.push_back(static_cast<uint16_t>(player));
    parents_.push_back(parent);
    g_.push_back(static_cast<uint16_t>(g));
    // A state from which no assignment exists is kept, so that it is not judged again.
    h_.push_back(h >= unreachable ? deadBound : static_cast<uint16_t>(h));
    closed_.push_back(h >= unreachable ? 1 : 0);
    if (h < unreachable) push(index);
  }

  // Marks the cells the You reaches from `from` (reach_ == reachStamp_), with their distances.
  void walk(int from) {
    ++reachStamp_;
    queue_.assign(1, from);
    reach_[size_t(from)] = reachStamp_;
    distance_[size_t(from)] = 0;
    for (size_t at = 0; at < queue_.size(); ++at) {
      const int cell = queue_[at];
      for (int d : stepOf) {
        const int next = cell + d;
        if (board_.wall[size_t(next)] || boxAt_[size_t(next)] ||
            reach_[size_t(next)] == reachStamp_)
          continue;
        reach_[size_t(next)] = reachStamp_;
        distance_[size_t(next)] = distance_[size_t(cell)] + 1;
        queue_.push_back(next);
      }
    }
  }

  void expand(int index) {
    std::copy(boxesOf(index), boxesOf(index) + n_, current_.begin());
    const int g = g_[size_t(index)];
    for (int i = 0; i < n_; ++i) boxAt_[current_[size_t(i)]] = static_cast<int16_t>(i + 1);
    walk(players_[size_t(index)]);
    const uint32_t reached = reachStamp_;
    for (int i = 0; i < n_; ++i) {
      const int from = current_[size_t(i)];
      for (int k = 0; k < 4; ++k) {
        if (reach_[size_t(from - stepOf[size_t(k)])] != reached) continue;
        const int to = from + stepOf[size_t(k)];
        if (board_.wall[size_t(to)] || boxAt_[size_t(to)] || board_.dead[size_t(to)]) continue;
        boxAt_[size_t(from)] = 0;
        boxAt_[size_t(to)] = static_cast<int16_t>(i + 1);
        if (!freeze_.deadlocked(to)) {
          int m = 0;
          for (int j = 0; j < n_; ++j) {
            if (j != i) child_[size_t(m++)] = current_[size_t(j)];
          }
          child_[size_t(m)] = static_cast<uint16_t>(to);
          for (int j = m; j > 0 && child_[size_t(j)] < child_[size_t(j - 1)]; --j)
            std::swap(child_[size_t(j)], child_[size_t(j - 1)]);
          add(child_.data(), regionKey(from), from, index, g + 1);
        }
        boxAt_[size_t(to)] = 0;
        boxAt_[size_t(from)] = static_cast<int16_t>(i + 1);
      }
    }
    for (int i = 0; i < n_; ++i) boxAt_[current_[size_t(i)]] = 0;
  }

  // The moves from the start to the state: walks and pushes.
  std::string path(int index) {
    std::vector<int> chain;
    for (int i = index; i >= 0; i = parents_[size_t(i)]) chain.push_back(i);
    std::reverse(chain.begin(), chain.end());
    std::string out;
    for (size_t n = 1; n < chain.size(); ++n) {
      const uint16_t* before = boxesOf(chain[n - 1]);
      const uint16_t* after = boxesOf(chain[n]);
      int from = -1, to = -1;
      for (int i = 0; i < n_; ++i) {
        if (!std::binary_search(after, after + n_, before[i])) from = before[i];
        if (!std::binary_search(before, before + n_, after[i])) to = after[i];
      }
      const int k =
          static_cast<int>(std::find(stepOf.begin(), stepOf.end(), to - from) - stepOf.begin());
      for (int i = 0; i < n_; ++i) boxAt_[before[i]] = 1;
      const int target = from - stepOf[size_t(k)];
      walk(target);  // distances to the target; step downhill from the You
      for (int at = players_[size_t(chain[n - 1])]; at != target;) {
        for (int d = 0; d < 4; ++d) {
          const int next = at + stepOf[size_t(d)];
          if (reach_[size_t(next)] == reachStamp_ &&
              distance_[size_t(next)] == distance_[size_t(at)] - 1) {
            out += letterOf(static_cast<shared::Direction>(d), false);
            at = next;
            break;
          }
        }
      }
      for (int i = 0; i < n_; ++i) boxAt_[before[i]] = 0;
      out += letterOf(static_cast<shared::Direction>(k), true);
    }
    return out;
  }

  const Board& board_;
  SolverLimits limits_;
  int n_;
  AssignmentBound bound_;
  std::chrono::steady_clock::time_point start_;
  std::array<int16_t, boardCells> boxAt_{};
  FreezeTest freeze_{board_, boxAt_};
  std::array<uint32_t, boardCells> reach_{}, mark_{};
  std::array<int, boardCells> distance_{};
  uint32_t reachStamp_ = 0, markStamp_ = 0;
  std::vector<int> queue_;
  std::vector<uint16_t> current_, child_;
  std::vector<uint64_t> slots_;
  std::vector<uint16_t> boxes_, keys_, players_, g_, h_;
  std::vector<int32_t> parents_;
  std::vector<uint8_t> closed_;
  std::vector<std::vector<int32_t>> buckets_;
  size_t lowest_ = 0;
};

// The board of a field's grid, prepared, with its objects' cells in `boxes`.
Board boardOfGrid(const shared::Grid& grid, std::vector<uint16_t>& boxes) {
  Board board;
  board.wall.fill(true);
  for (int c = 1; c <= shared::fieldColumns; ++c) {
    for (int r = 1; r <= shared::fieldRows; ++r) {
      const int16_t code = grid[c][r];
      const int i = boardIndex(c, r);
      board.wall[i] = code == shared::wallCell;
      board.goal[i] = code == shared::destinationCell || code == shared::placedCell;
      if (code == shared::objectCell || code == shared::placedCell) {
        boxes.push_back(static_cast<uint16_t>(i));
      }
    }
  }
  prepareBoard(board);
  return board;
}

}  // namespace

SolverResult solveGrid(const shared::Grid& grid, int startX, int startY,
                       const SolverLimits& limits) {
  std::vector<uint16_t> boxes;
  const Board board = boardOfGrid(grid, boxes);
  const shared::CellPos you = shared::cellOfPosition(startX, startY);
  SolverResult result;
  const int player = boardIndex(you.column, you.row);
  bool hopeless = boxes.empty() || you.column < 1 || you.column > shared::fieldColumns ||
                  you.row < 1 || you.row > shared::fieldRows || board.wall[player];
  for (uint16_t b : boxes) hopeless = hopeless || board.dead[b];
  if (hopeless) {
    result.status = SolverStatus::unsolvable;
    return result;
  }
  if (!limits.exact) return FastSearch(board, boxes, player, limits).run();
  Search search(board, boxes, player, limits);
  return search.run();
}

int pushLowerBound(const shared::Grid& grid) {
  std::vector<uint16_t> boxes;
  const Board board = boardOfGrid(grid, boxes);
  if (boxes.size() != board.pushesToGoal.size()) return unreachable;
  AssignmentBound bound(board);
  return bound(boxes.data(), static_cast<int>(boxes.size()));
}

SolverResult solveBest(const shared::Grid& grid, int startX, int startY, const SolverLimits& limits,
                       bool* usedExact) {
  // Fewest moves as well while the field is small enough for that; then the merged search for
  // the fewest pushes; then, if that runs out, a weighted one that settles for more pushes.
  SolverLimits exact = limits;
  exact.exact = true;
  exact.maxNodes = std::min(limits.maxNodes, exactNodes);
  SolverResult result = solveGrid(grid, startX, startY, exact);
  if (usedExact) *usedExact = true;
  result.method = "fewest pushes, then fewest moves";
  if (result.status != SolverStatus::gaveUp) return result;
  if (usedExact) *usedExact = false;
  long nodes = result.nodes;
  double seconds = result.seconds;
  for (double weight : {1.0, 3.0}) {
    SolverLimits merged = limits;
    merged.exact = false;
    merged.weight = weight;
    merged.maxSeconds = limits.maxSeconds - seconds;
    if (merged.maxSeconds <= 0) break;
    result = solveGrid(grid, startX, startY, merged);
    result.method = weight > 1 ? "weighted search" : "fewest pushes";
    nodes += result.nodes;
    seconds += result.seconds;
    if (result.status != SolverStatus::gaveUp) break;
  }
  result.nodes = nodes;
  result.seconds = seconds;
  return result;
}

}  // namespace tools
