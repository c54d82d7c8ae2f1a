// SPDX-License-Identifier: GPL-3.0-or-later
// Deadlock tests and PI-corrals for the solver.
#include "deadlock.h"

#include <algorithm>

namespace tools {

bool FreezeTest::deadlocked(int cell) {
  offGoal_ = !board_.goal[size_t(cell)];
  asWall_.fill(false);
  if (!blocked(cell, 0) || !blocked(cell, 1)) return false;
  return offGoal_;
}

bool FreezeTest::frozen(int cell) {
  asWall_.fill(false);
  return blocked(cell, 0) && blocked(cell, 1);
}

bool FreezeTest::blocked(int cell, int axis) {
  const int s = axis == 0 ? 1 : boardWidth;
  const size_t a = size_t(cell - s), b = size_t(cell + s);
  if (board_.wall[a] || board_.wall[b] || asWall_[a] || asWall_[b]) return true;
  if (board_.dead[a] && board_.dead[b]) return true;
  asWall_[size_t(cell)] = true;
  bool result = false;
  if (boxAt_[a] && blocked(int(a), 1 - axis)) {
    result = true;
    if (!board_.goal[a]) offGoal_ = true;
  } else if (boxAt_[b] && blocked(int(b), 1 - axis)) {
    result = true;
    if (!board_.goal[b]) offGoal_ = true;
  }
  asWall_[size_t(cell)] = false;
  return result;
}

namespace {

// Cell codes of a window, three bits each.
enum : uint64_t { floorCode = 0, wallCode = 1, deadCode = 2, goalCode = 3, boxCode = 4 };

}  // namespace

bool PatternTable::deadlocked(const Occupancy& boxAt, int cell) {
  const int column = cell % boardWidth, row = cell / boardWidth;
  for (int wy = 1; wy <= 2; ++wy) {
    for (int wx = 1; wx <= 2; ++wx) {
      uint64_t key = 0;
      int boxes = 0, offGoal = 0;
      for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
          const int c = column - wx + x, r = row - wy + y;
          uint64_t code = wallCode;
          if (c >= 0 && c < boardWidth && r >= 0 && r < boardHeight) {
            const size_t i = size_t(boardIndex(c, r));
            code = board_.wall[i]   ? wallCode
                   : board_.dead[i] ? deadCode
                   : board_.goal[i] ? goalCode
                                    : floorCode;
            if (boxAt[i]) {
              code |= boxCode;
              ++boxes;
              offGoal += !board_.goal[i];
            }
          }
          key = key << 3 | code;
        }
      }
      if (boxes >= 2 && offGoal > 0 && lost(key)) return true;
    }
  }
  return false;
}

bool PatternTable::lost(uint64_t key) {
  const auto known = judged_.find(key);
  if (known != judged_.end()) return known->second;
  constexpr int cells = side * side;
  uint16_t walls = 0, dead = 0, goals = 0, start = 0;
  for (int i = 0; i < cells; ++i) {
    const uint64_t code = key >> (3 * (cells - 1 - i)) & 7;
    const uint16_t bit = uint16_t(1u << i);
    if ((code & 3) == wallCode) walls |= bit;
    if ((code & 3) == deadCode) dead |= bit;
    if ((code & 3) == goalCode) goals |= bit;
    if (code & boxCode) start |= bit;
  }
  // Depth first over the objects left in the window, pushes that take an object out of it
  // tried first; the You may stand on any open cell.
  constexpr size_t cap = 2000;
  if (seen_.empty()) seen_.assign(size_t(1) << cells, 0);
  if (++stamp_ == 0) {
    std::fill(seen_.begin(), seen_.end(), 0);
    stamp_ = 1;
  }
  queue_.assign(1, start);
  seen_[start] = stamp_;
  bool result = (start & ~goals) != 0;
  size_t expanded = 0;
  const int dx[] = {0, 0, -1, 1}, dy[] = {-1, 1, 0, 0};
  std::array<uint16_t, 64> inner{}, out{};
  while (!queue_.empty() && result) {
    if (++expanded > cap) {
      result = false;  // too large to judge here: not known to be lost
      break;
    }
    const uint16_t boxes = queue_.back();
    queue_.pop_back();
    size_t innerCount = 0, outCount = 0;
    for (int i = 0; i < cells; ++i) {
      if (!(boxes >> i & 1)) continue;
      const int x = i % side, y = i / side;
      for (int k = 0; k < 4; ++k) {
        const int fx = x - dx[k], fy = y - dy[k], tx = x + dx[k], ty = y + dy[k];
        const bool fromInside = fx >= 0 && fx < side && fy >= 0 && fy < side;
        if (fromInside) {
          const uint16_t bit = uint16_t(1u << (fy * side + fx));
          if ((walls | boxes) & bit) continue;
        }
        uint16_t next = uint16_t(boxes & ~(1u << i));
        const bool leaves = !(tx >= 0 && tx < side && ty >= 0 && ty < side);
        if (!leaves) {
          const uint16_t bit = uint16_t(1u << (ty * side + tx));
          if ((walls | dead | boxes) & bit) continue;
          next |= bit;
        }
        if (seen_[next] == stamp_) continue;
        seen_[next] = stamp_;
        if ((next & ~goals) == 0) {
          result = false;
          break;
        }
        if (leaves) {
          out[outCount++] = next;
        } else {
          inner[innerCount++] = next;
        }
      }
      if (!result) break;
    }
    queue_.insert(queue_.end(), inner.begin(), inner.begin() + std::ptrdiff_t(innerCount));
    queue_.insert(queue_.end(), out.begin(), out.begin() + std::ptrdiff_t(outCount));
  }
  if (judged_.size() > (size_t(1) << 20)) judged_.clear();  // some tens of megabytes at most
  judged_.emplace(key, result);
  return result;
}

const FrozenGoals::Walls& FrozenGoals::wallsOf(const std::vector<int>& frozen) {
  uint64_t key = 0;
  for (int c : frozen) key = key * 0x9E3779B97F4A7C15ull + uint64_t(c) + 1;
  const auto known = known_.find(key);
  if (known != known_.end()) return known->second;
  if (known_.size() > 256) known_.clear();  // a few megabytes at most
  Walls& walls = known_[key];
  std::array<bool, boardCells> wall = board_.wall;
  for (int c : frozen) wall[size_t(c)] = true;
  for (int g : board_.goals) {
    if (wall[size_t(g)]) continue;
    walls.goals.push_back(g);
    auto& distance = walls.distance.emplace_back();
    distance.fill(int16_t(unreachable));
    distance[size_t(g)] = 0;
    std::vector<int> queue{g};
    for (size_t at = 0; at < queue.size(); ++at) {
      const int to = queue[at];
      for (int d : stepOf) {
        const int from = to - d, player = from - d;
        if (player < 0 || player >= boardCells || wall[size_t(from)] || wall[size_t(player)] ||
            distance[size_t(from)] != unreachable)
          continue;
        distance[size_t(from)] = int16_t(distance[size_t(to)] + 1);
        queue.push_back(from);
      }
    }
  }
  return walls;
}

bool FrozenGoals::lost(const Occupancy& boxAt, const std::vector<int>& frozen) {
  const Walls& walls = wallsOf(frozen);
  std::vector<int> loose;
  for (int c = 0; c < boardCells; ++c) {
    if (boxAt[size_t(c)] && !std::binary_search(frozen.begin(), frozen.end(), c)) {
      loose.push_back(c);
    }
  }
  for (const auto& distance : walls.distance) {
    bool reached = false;
    for (int b : loose) reached = reached || distance[size_t(b)] != unreachable;
    if (!reached) return true;
  }
  for (int b : loose) {
    bool reaches = false;
    for (const auto& distance : walls.distance)
      reaches = reaches || distance[size_t(b)] != unreachable;
    if (!reaches) return true;
  }
  return false;
}

CorralFinder::CorralFinder(const Board& board) : board_(board) {
  for (int c = 0; c < boardCells; ++c) {
    if (!board.wall[size_t(c)]) floor_.push_back(c);
  }
}

const std::vector<Push>& CorralFinder::pushes(const Occupancy& boxAt, const Walker& reach) {
  best_.clear();
  if (label_ > 0xf0000000u) {
    area_.fill(0);
    rimMark_.fill(0);
    label_ = 0;
  }
  const uint32_t first = label_ + 1;
  for (int start : floor_) {
    if (boxAt[size_t(start)] || reach.reached(start) || area_[size_t(start)] >= first) continue;
    const uint32_t label = ++label_;
    queue_.assign(1, start);
    area_[size_t(start)] = label;
    rim_.clear();
    bool goalInside = false;
    for (size_t at = 0; at < queue_.size(); ++at) {
      const int cell = queue_[at];
      goalInside = goalInside || board_.goal[size_t(cell)];
      for (int d : stepOf) {
        const size_t next = size_t(cell + d);
        if (board_.wall[next]) continue;
        if (boxAt[next]) {
          if (rimMark_[next] != label) {
            rimMark_[next] = label;
            rim_.push_back(int(next));
          }
          continue;
        }
        if (area_[next] == label) continue;
        area_[next] = label;
        queue_.push_back(int(next));
      }
    }
    bool settled = !goalInside;
    for (int b : rim_) settled = settled && board_.goal[size_t(b)];
    if (settled) continue;  // nothing in or around it needs to change
    auto inside = [&](size_t cell) { return area_[cell] == label; };
    auto rimBox = [&](size_t cell) { return boxAt[cell] && rimMark_[cell] == label; };
    candidate_.clear();
    bool qualifies = true;
    for (size_t r = 0; r < rim_.size() && qualifies; ++r) {
      const int b = rim_[r];
      for (int k = 0; k < 4 && qualifies; ++k) {
        const size_t from = size_t(b - stepOf[size_t(k)]), to = size_t(b + stepOf[size_t(k)]);
        const bool fromClosed = board_.wall[from] || rimBox(from) || inside(from);
        if (inside(to)) {
          if (board_.dead[to] || fromClosed) continue;
          if (reach.reached(int(from))) {
            candidate_.push_back({b, k});
          } else {
            qualifies = false;  // a push into the corral the You cannot make now
          }
        } else if (!(board_.wall[to] || board_.dead[to] || rimBox(to)) && !fromClosed) {
          qualifies = false;  // the object may be pushed out of the rim
        }
      }
    }
    if (qualifies && !candidate_.empty() && (best_.empty() || candidate_.size() < best_.size())) {
      best_ = candidate_;
    }
  }
  return best_;
}

}  // namespace tools
