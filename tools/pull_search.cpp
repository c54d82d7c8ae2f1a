// SPDX-License-Identifier: GPL-3.0-or-later
// The search backwards by pulls, best first on pulls + weight * bound.
#include "pull_search.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <optional>
#include <string>

#include "assignment.h"
#include "levels.h"
#include "packing.h"
#include "state_table.h"

namespace tools {

// Searches from the solved position towards the start by pulling objects, and turns the pulls
// found into a solution by pushes. The constructor stores a root for each region the You may end
// in; run() then takes a state of lowest priority, compares it with the start and has expand()
// store its new children. A state is the object cells plus the smallest cell of the You's region,
// and its number indexes table_, parents_, g_ and h_ alike. boxAt_ is shared scratch space, left
// empty after each step. known() must have missed a state before insert() stores it.
class PullSearch::Impl {  // all of it public: only PullSearch sees it
 public:
  Impl(const Board& board, std::vector<uint16_t> boxes, int player, const SolverLimits& limits,
       int endNear)
      : board_(board),
        limits_(limits),
        n_(int(boxes.size())),
        startPlayer_(player),
        start_(std::move(boxes)),
        table_(board, n_),
        order_(board, start_) {
    clock_ = std::chrono::steady_clock::now();
    weight_ = limits.weight > 1 ? limits.weight : 2;
    std::sort(start_.begin(), start_.end());
    for (uint16_t s : start_) toStart_.push_back(pushDistances(board.wall, s));
    kept_.emplace(costsByCell(toStart_), n_);
    for (int c = 0; c < boardCells; ++c) {
      bool reaches = false;
      for (const auto& d : toStart_) reaches = reaches || d[size_t(c)] != unreachable;
      // Dead cells are walls and cells that are unreachable in the distance table of every start
      // cell. expand() pulls no object onto one, since it could not get home from there.
      dead_[size_t(c)] = board.wall[size_t(c)] || !reaches;
    }
    current_.resize(size_t(n_));
    child_.resize(size_t(n_));
    // The start as the search will meet it: its objects, the You's region.
    for (uint16_t s : start_) boxAt_[s] = 1;
    walker_.walk(board_, boxAt_, player);
    goalKey_ = walker_.smallest();
    for (uint16_t s : start_) boxAt_[s] = 0;
    // The roots: every destination full, the You in any region of what is left.
    std::vector<uint16_t> full(board.goals.begin(), board.goals.end());
    std::sort(full.begin(), full.end());
    for (uint16_t g : full) boxAt_[g] = 1;
    std::array<bool, boardCells> done{};
    // Each region left between the full destinations can give a root. `done` marks all cells of a
    // region at once, so that it is walked only once.
    for (int c = 0; c < boardCells; ++c) {
      if (board.wall[size_t(c)] || boxAt_[size_t(c)] || done[size_t(c)]) continue;
      walker_.walk(board_, boxAt_, c);
      for (int r : walker_.cells()) done[size_t(r)] = true;
      if (endNear >= 0 && !walker_.reached(endNear)) continue;
      const int h = bound(full.data());
      // An object on a start cell out of order has to be pulled off again and back: it counts
      // as the pulls of an average object from the solved position.
      if (order_.ordered() && h < unreachable) penalty_ = std::max(1, h / n_);
      if (h < unreachable && !known(full.data(), walker_.smallest())) {
        insert(full.data(), walker_.smallest(), -1, 0, h);
      }
    }
    for (uint16_t g : full) boxAt_[g] = 0;
  }

  SolverResult run(std::chrono::steady_clock::time_point until, size_t upTo) {
    SolverResult& result = result_;
    // Only a stop for time or turn can be taken up again; after any other end the stored result is
    // handed back as it is.
    if (result.status == SolverStatus::solved ||
        (!result.limit.empty() && result.limit != "time limit" && result.limit != "turn"))
      return result;
    result.limit.clear();
    // Turns the memory limit into a number of states, at 2 bytes for each object and 48 for the
    // rest: 100 megabytes and 10 objects give 104857600 / 68 = 1542023. A tiny limit still allows
    // 1000.
    const size_t maxStates =
        std::max<size_t>(1000, size_t(limits_.maxMegabytes) * 1024 * 1024 / (2 * size_t(n_) + 48));
    const bool tty = isatty(2) != 0;
    const auto begun = std::chrono::steady_clock::now();
    for (;;) {
      if ((++ticks_ & 15) == 0) {
        const auto now = std::chrono::steady_clock::now();
        const double seconds = elapsed();
        if (seconds > limits_.maxSeconds || now > until) {
          result.limit = "time limit";
          break;
        }
        if (limits_.progress && seconds >= nextLine_) {
          nextLine_ = std::floor(seconds) + 1;
          std::fprintf(
              stderr, "%spull search: %.0f s, %ld states expanded, %zu stored, least bound %d%s",
              tty ? "\r" : "", seconds, result.nodes, g_.size(), leastH_, tty ? "  " : "\n");
          std::fflush(stderr);
          shown_ = true;
        }
      }
      if (met_.first >= 0) {
        result.limit = "met";
        break;
      }
      if (upTo > 0 && g_.size() >= upTo) {
        result.limit = "turn";
        break;
      }
      if (limits_.maxNodes > 0 && result.nodes >= limits_.maxNodes) {
        result.limit = "node limit";
        break;
      }
      if (g_.size() > maxStates) {
        result.limit = "memory limit";
        break;
      }
      // The stops above come before a state is taken from the buckets, so a paused search loses
      // none and the next run() carries on where it was.
      const int index = next();
      if (index < 0) {
        result.limit = "search space";
        break;
      }
      ++result.nodes;
      // The bound goes first as a cheap filter. The key matters too: the same object cells with
      // the You shut in another region are a different state, one the start position does not
      // match.
      if (h_[size_t(index)] == 0 && table_.key(index) == goalKey_ &&
          std::equal(start_.begin(), start_.end(), boxesOf(index))) {
        result.status = SolverStatus::solved;
        result.solution = finish(index, startPlayer_);
        for (char ch : result.solution) result.pushes += ch >= 'A' && ch <= 'Z';
        result.moves = int(result.solution.size());
        break;
      }
      expand(index);
    }
    if (shown_ && tty) std::fprintf(stderr, "\r%*s\r", 78, "");
    shown_ = false;
    spent_ += std::chrono::duration<double>(std::chrono::steady_clock::now() - begun).count();
    result.seconds = spent_;
    result.weight = weight_;
    result.method = "pull search: not the fewest pushes";
    if (result.status != SolverStatus::solved && nearest_ >= 0) {
      // The You is shown on the smallest cell of its region.
      result.nearest = "pull search: bound " + std::to_string(leastH_) + " after " +
                       std::to_string(g_[size_t(nearest_)]) + " pulls\n" +
                       mapOf(board_, boxesOf(nearest_), n_, table_.key(nearest_));
    }
    return result;
  }

  double elapsed() const {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - clock_).count();
  }
  const uint16_t* boxesOf(int index) const { return table_.objects(index); }

  // The cheapest assignment of the objects to the cells where they start, by pulls alone; kept
  // for boundMoved().
  int bound(const uint16_t* b) {
    const int total = kept_->assign(b);
    return total < 0 ? unreachable : total;
  }
  // The same with the object on `from` pulled to `to`.
  int boundMoved(int from, int to) {
    const int total = kept_->moved(from, to);
    return total < 0 ? unreachable : total;
  }

  size_t priorityOf(int index) const {
    // Rounded to a whole number so that it can index a bucket: with weight 2.5, 5 pulls and a
    // bound of 7 it is 5 + 18 = 23.
    return size_t(g_[size_t(index)]) + size_t(weight_ * h_[size_t(index)] + 0.5);
  }
  int next() {
    while (lowest_ < buckets_.size() && buckets_[lowest_].empty()) ++lowest_;
    if (lowest_ >= buckets_.size()) return -1;
    const int index = buckets_[lowest_].back();
    buckets_[lowest_].pop_back();
    return index;
  }

  // Whether the state is stored; otherwise insert() may store it.
  bool known(const uint16_t* b, int key) { return table_.findForAdd(b, key) >= 0; }

  void insert(const uint16_t* b, int key, int parent, int g, int h) {
    if (h < leastH_) {
      leastH_ = h;
      nearest_ = table_.size();
    }
    if (other_ && met_.first < 0) {
      const int there = other_(b, key);
      if (there >= 0) met_ = {there, table_.size()};
    }
    const int index = table_.add(b, key);
    parents_.push_back(parent);
    g_.push_back(uint16_t(std::min(g, 0xffff)));
    h_.push_back(uint16_t(h));
    const size_t f = priorityOf(index);
    if (f >= buckets_.size()) buckets_.resize(f + 1);
    buckets_[f].push_back(index);
    // A child can rank below the bucket last read, so the mark has to move back for next() to see
    // it.
    lowest_ = std::min(lowest_, f);
  }

  void expand(int index) {
    std::copy(boxesOf(index), boxesOf(index) + n_, current_.begin());
    for (int i = 0; i < n_; ++i) boxAt_[current_[size_t(i)]] = int16_t(i + 1);
    walker_.walk(board_, boxAt_, table_.key(index));
    // Sets up the assignment of the parent, from which boundMoved() works out each child; it must
    // come before the loops.
    bound(current_.data());
    const int g = g_[size_t(index)];
    for (int i = 0; i < n_; ++i) {
      const int box = current_[size_t(i)];
      for (int d : stepOf) {
        // The You on `stand` steps back to `back`, taking the object along.
        const int stand = box + d, back = stand + d;
        if (!walker_.reached(stand) || board_.wall[size_t(back)] || boxAt_[size_t(back)] ||
            dead_[size_t(stand)])
          continue;
        moveObject(current_.data(), n_, box, stand, child_.data());
        boxAt_[size_t(box)] = 0;
        boxAt_[size_t(stand)] = int16_t(i + 1);
        int key = walker_.smallestAfter(board_, boxAt_, box, stand);
        // A negative key means that smallestAfter() gave no answer, and the region is walked in
        // full. keyWalker_ does it because walker_ must keep the parent's reach for the pulls
        // still to try.
        if (key < 0) {
          keyWalker_.walk(board_, boxAt_, back);
          key = keyWalker_.smallest();
        }
        boxAt_[size_t(stand)] = 0;
        boxAt_[size_t(box)] = int16_t(i + 1);
        // A state met again is dropped even if this way takes fewer pulls, so its stored count
        // belongs to the first way found, not the shortest.
        if (known(child_.data(), key)) continue;
        int h = boundMoved(box, stand);
        if (h >= unreachable) continue;
        // The object is set down on `stand` again only for children that got this far, as
        // outOfOrder() reads boxAt_. With a bound of 6, a penalty of 4 and two objects out of
        // order, the child is stored with 14.
        if (penalty_ > 0) {
          boxAt_[size_t(box)] = 0;
          boxAt_[size_t(stand)] = int16_t(i + 1);
          h += penalty_ * order_.outOfOrder(boxAt_, child_.data(), n_);
          boxAt_[size_t(stand)] = 0;
          boxAt_[size_t(box)] = int16_t(i + 1);
        }
        insert(child_.data(), key, index, g + 1, h);
      }
    }
    for (int i = 0; i < n_; ++i) boxAt_[current_[size_t(i)]] = 0;
  }

  int find(const uint16_t* b, int key) const { return table_.find(b, key); }

  // The pulls from the solved position to the state, turned round: the pushes from it, the You
  // starting on `you`.
  std::string finish(int index, int you) {
    std::string out;
    for (int i = index; parents_[size_t(i)] >= 0; i = parents_[size_t(i)]) {
      const uint16_t* now = boxesOf(i);
      const uint16_t* before = boxesOf(parents_[size_t(i)]);
      // `from` is the object's cell in this state, `to` its cell in the parent. A pull from 50 to
      // 51 left the You on 52; turned round, `from` is 51, `to` 50 and `behind` 52, and after the
      // push the You stands on 51.
      const auto [from, to] = objectMoved(now, before, size_t(n_));
      int k = 0;
      while (from + stepOf[size_t(k)] != to) ++k;
      for (int j = 0; j < n_; ++j) boxAt_[now[j]] = 1;
      const int behind = from - stepOf[size_t(k)];
      walker_.walk(board_, boxAt_, behind);
      walker_.appendWalk(you, behind, out);
      out += letterOf(static_cast<shared::Direction>(k), true);
      for (int j = 0; j < n_; ++j) boxAt_[now[j]] = 0;
      you = from;
    }
    return out;
  }

  const Board& board_;
  SolverLimits limits_;
  // Has to stand before start_: members are initialised in the order declared, and n_ reads the
  // size of `boxes` before start_ moves it away. table_ and order_ in turn need n_ and start_.
  int n_;
  int startPlayer_;
  double weight_ = 3;
  std::vector<uint16_t> start_;
  std::vector<std::array<int16_t, boardCells>> toStart_;
  std::array<bool, boardCells> dead_{};
  int goalKey_ = 0;
  std::chrono::steady_clock::time_point clock_;
  Occupancy boxAt_{};
  Walker walker_, keyWalker_;
  std::optional<CellAssignment> kept_;
  std::vector<uint16_t> current_, child_;
  StateTable table_;
  StartOrder order_;
  int penalty_ = 0;  // added to the bound for each object on a start cell out of order
  std::vector<uint16_t> g_, h_;
  std::vector<int32_t> parents_;
  std::vector<std::vector<int32_t>> buckets_;
  size_t lowest_ = 0;
  SolverResult result_;
  std::function<int(const uint16_t*, int)> other_;
  // Two numbers for the same state, the one other_ returned and the one in table_; -1 until a
  // match.
  std::pair<int, int> met_{-1, -1};
  long ticks_ = 0;
  int leastH_ = 1 << 30;
  int nearest_ = -1;  // the first state of the least bound
  double nextLine_ = 1, spent_ = 0;
  bool shown_ = false;
};

PullSearch::PullSearch(const Board& board, const std::vector<uint16_t>& boxes, int player,
                       const SolverLimits& limits, int endNear)
    : impl_(std::make_unique<Impl>(board, boxes, player, limits, endNear)) {}

// Defined here because deleting impl_ needs the complete type Impl.
PullSearch::~PullSearch() = default;

SolverResult PullSearch::run(std::chrono::steady_clock::time_point until, size_t upTo) {
  return impl_->run(until, upTo);
}

int PullSearch::find(const uint16_t* boxes, int key) const {
  return impl_->find(boxes, key);
}

void PullSearch::meet(std::function<int(const uint16_t*, int)> other) {
  // Asked by insert() from now on; the roots were stored in the constructor and are not offered to
  // it.
  impl_->other_ = std::move(other);
}

std::pair<int, int> PullSearch::met() const {
  return impl_->met_;
}

std::string PullSearch::finish(int index, int you) {
  return impl_->finish(index, you);
}

SolverResult pullSearch(const Board& board, const std::vector<uint16_t>& boxes, int player,
                        const SolverLimits& limits) {
  // With the latest possible time `until` never ends the run, which leaves that to `limits`.
  return PullSearch(board, boxes, player, limits).run(std::chrono::steady_clock::time_point::max());
}

}  // namespace tools
