// SPDX-License-Identifier: GPL-3.0-or-later
// walk-levels: starting positions for drawn rooms, made by many random walks backwards from the
// solved position. Each walk puts the objects on their destinations and the You somewhere, then
// pulls objects at random (keeping on with the same object and direction now and then, and
// preferring positions the walk has not had yet). Every position of a walk with no object on a
// destination is scored by the cheapest assignment of objects to destinations; the best of each
// walk joins a pool, and the best of the pool are handed to the solver, which proves them and
// gives their fewest pushes. What comes out per room are the proven positions with the most
// pushes, searches that need many states, pushes well over the plain distances, little success
// for naive play and most of the floor used. Backward walks scale to rooms with a dozen objects,
// where a breadth-first search over pulls runs out of states long before it gets far.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <unordered_set>
#include <vector>

#include "assignment.h"
#include "board.h"
#include "commands.h"
#include "levels.h"
#include "solver.h"

namespace tools {

namespace {

// Cheapest assignment of objects to destinations over the pushes each needs alone, the You's
// access ignored: a cheap stand-in for the true distances while walking. Every position a walk
// reaches has an assignment of finite pushes (each object back to the destination it came from),
// so an unreachable pair is never part of the cheapest.
int assignmentCost(const std::vector<int>& boxes, const Board& board) {
  const int n = static_cast<int>(boxes.size());
  std::vector<int> cost(size_t(n) * size_t(n));
  for (int i = 0; i < n; ++i) {
    for (int j = 0; j < n; ++j) {
      cost[size_t(i) * n + j] = board.pushesToGoal[size_t(j)][size_t(boxes[size_t(i)])];
    }
  }
  static CheapestAssignment assign;
  const std::vector<int>& objectOf = assign(cost, n);
  int total = 0;
  for (int j = 0; j < n; ++j) total += cost[size_t(objectOf[size_t(j)]) * n + j];
  return total;
}

struct Position {
  std::vector<int> boxes;  // sorted
  int player = 0;
  int bound = 0;
  int onGoals = 0;
  uint64_t key = 0;
};

class BackwardWalks {
 public:
  // `map` is the room's drawn map: the keys are drawn over it and its ring, row by row, as many as
  // it has cells, so that a seed gives the walks it always gave.
  BackwardWalks(const Board& board, const std::vector<std::string>& map, std::mt19937_64& random)
      : board_(board), random_(random) {
    size_t columns = 0;
    for (const std::string& row : map) columns = std::max(columns, row.size());
    for (int r = 0; r < int(map.size()) + 2; ++r) {
      for (int c = 0; c < int(columns) + 2; ++c) zobrist_[size_t(boardIndex(c, r))] = random_();
    }
  }

  // Cells off the destinations that an object can be pulled to: where the objects can start.
  int liveCells() const {
    int live = 0;
    for (size_t i = 0; i < size_t(boardCells); ++i) {
      live += !board_.goal[i] && !board_.wall[i] && board_.goalDistance[i] < unreachable;
    }
    return live;
  }

  // One walk of up to `length` pulls from `from` (the solved position when it has no objects);
  // returns the walk's best position (bound 0 when it had none). `seed` gets the position of the
  // walk with the fewest objects on destinations and, among those, the highest bound: where a
  // later walk may go on from.
  Position walk(int length, const Position& from, Position& seed) {
    seed = Position{};
    seed.onGoals = 1 << 20;
    std::vector<int> boxes = from.boxes.empty() ? board_.goals : from.boxes;
    boxAt_.fill(0);
    for (int b : boxes) boxAt_[size_t(b)] = true;
    Position best;
    int player = from.player;
    if (from.boxes.empty()) {
      std::vector<int> floor;
      for (int i = 0; i < boardCells; ++i) {
        if (!board_.wall[size_t(i)] && !board_.goal[size_t(i)]) floor.push_back(i);
      }
      if (floor.empty()) return best;
      player = floor[random_() % floor.size()];
    }
    uint64_t key = 0;
    for (int b : boxes) key ^= zobrist_[size_t(b)];
    std::unordered_set<uint64_t> visited{key};
    int lastBox = -1, lastDir = -1;
    struct Pull {
      int box, dir;
      uint64_t key;
      double weight;
    };
    std::vector<Pull> pulls;
    struct Step {
      std::vector<int> boxes;
      int player;
      uint64_t key;
    };
    std::vector<Step> history;
    for (int step = 0; step < length; ++step) {
      you_.walk(board_, boxAt_, player);
      pulls.clear();
      double total = 0;
      int keepOn = -1;
      for (size_t i = 0; i < boxes.size(); ++i) {
        for (int dir = 0; dir < 4; ++dir) {
          const int b = boxes[i], d = stepOf[size_t(dir)], p = b + d, q = p + d;
          if (!you_.reached(p) || board_.wall[size_t(q)] || boxAt_[size_t(q)]) continue;
          const uint64_t next = key ^ zobrist_[size_t(b)] ^ zobrist_[size_t(p)];
          // Favour pulls that take an object off a destination or farther from all of them,
          // and positions this walk has not had.
          double weight = 1;
          if (board_.goal[size_t(b)]) weight *= 12;
          if (board_.goal[size_t(p)]) weight *= 0.04;
          const int gain = board_.goalDistance[size_t(p)] - board_.goalDistance[size_t(b)];
          weight *= gain > 0 ? 2.5 : gain < 0 ? 0.6 : 1;
          if (visited.count(next)) weight *= 0.1;
          if (int(i) == lastBox && dir == lastDir) keepOn = int(pulls.size());
          pulls.push_back({int(i), dir, next, weight});
          total += weight;
        }
      }
      if (pulls.empty()) {
        // A dead end (the You shut in where it cannot pull): back a few pulls and on.
        if (history.empty()) break;
        const size_t back = std::min(history.size(), size_t(1 + random_() % 6));
        const Step to = history[history.size() - back];
        history.resize(history.size() - back);
        for (int b : boxes) boxAt_[size_t(b)] = 0;
        boxes = to.boxes;
        for (int b : boxes) boxAt_[size_t(b)] = 1;
        player = to.player;
        key = to.key;
        lastBox = lastDir = -1;
        continue;
      }
      history.push_back({boxes, player, key});
      size_t pick = 0;
      if (keepOn >= 0 && random_() % 100 < 45) {
        pick = size_t(keepOn);
      } else {
        double at = std::uniform_real_distribution<double>(0, total)(random_);
        while (pick + 1 < pulls.size() && at >= pulls[pick].weight) at -= pulls[pick++].weight;
      }
      const Pull& pull = pulls[pick];
      const int d = stepOf[size_t(pull.dir)];
      boxAt_[size_t(boxes[size_t(pull.box)])] = 0;
      boxes[size_t(pull.box)] += d;
      boxAt_[size_t(boxes[size_t(pull.box)])] = 1;
      player = boxes[size_t(pull.box)] + d;
      key = pull.key;
      visited.insert(key);
      lastBox = pull.box, lastDir = pull.dir;
      int onGoals = 0;
      for (int b : boxes) onGoals += board_.goal[size_t(b)];
      const int bound = assignmentCost(boxes, board_);
      if (onGoals < seed.onGoals || (onGoals == seed.onGoals && bound > seed.bound)) {
        seed.boxes = boxes;
        seed.player = player;
        seed.bound = bound;
        seed.onGoals = onGoals;
        seed.key = key;
      }
      if (onGoals > 0 || bound < best.bound) continue;
      // The You must have a cell off the destinations (the field file has no You on one).
      int start = player;
      if (board_.goal[size_t(start)]) {
        you_.walk(board_, boxAt_, player);
        start = -1;
        for (int i = 0; i < boardCells && start < 0; ++i) {
          if (you_.reached(i) && !board_.goal[size_t(i)]) start = i;
        }
        if (start < 0) continue;
      }
      best.boxes = boxes;
      std::sort(best.boxes.begin(), best.boxes.end());
      best.player = start;
      best.bound = bound;
      best.key = key;
    }
    return best;
  }

 private:
  const Board& board_;
  std::mt19937_64& random_;
  std::array<uint64_t, boardCells> zobrist_{};
  Occupancy boxAt_{};
  Walker you_;
};

// The room's map with the objects and the You of a position.
Level levelOf(const Board& board, const Level& room, const Position& position) {
  Level level;
  level.title = room.title;
  for (size_t r = 0; r < room.rows.size(); ++r) {
    std::string row = room.rows[r];
    for (size_t c = 0; c < row.size(); ++c) {
      const int i = boardIndex(int(c) + 1, int(r) + 1);
      if (board.wall[size_t(i)]) {
        if (row[c] != '#') row[c] = ' ';
        continue;
      }
      row[c] = board.goal[size_t(i)] ? '.' : ' ';
      if (std::binary_search(position.boxes.begin(), position.boxes.end(), i)) row[c] = '$';
      if (i == position.player) row[c] = '@';
    }
    while (!row.empty() && row.back() == ' ') row.pop_back();
    level.rows.push_back(row);
  }
  return level;
}

struct Found {
  Level level;
  double score = 0;
  std::string figures;
};

}  // namespace

int walkLevels(const Args& args) {
  if (wantsHelp(args) || args.size() < 2) {
    std::fprintf(
        wantsHelp(args) ? stdout : stderr,
        "Usage: kretdata walk-levels ROOMS.txt OUT.txt [--walks N] [--solve M] [--count K]\n"
        "       [--seconds S] [--seed X] [--room R] [--max-bound B]\n\n"
        "For each room of ROOMS.txt (walls and destinations; objects and You are ignored), N\n"
        "random walks backwards from the solved position (default 3000), each pulling objects\n"
        "for 2 to 14 pulls per object. The best position of each walk (every object off its\n"
        "destination, scored by the cheapest assignment to destinations) joins a pool; the M\n"
        "best of the pool (default 30) are solved, each within S seconds (default 8), and the\n"
        "K that score best (default 3) are written with their figures and solution. Score:\n"
        "pushes + 10 log10(1 + states) + 20 (1 - naive placed share) + 15 min(excess - 1, 1),\n"
        "less 2 per point of floor use under 85 %%. --room R: only the R-th room (1-based).\n"
        "--max-bound B: only positions whose assignment bound is at most B (for rooms where\n"
        "the farthest positions are beyond the solver).\n");
    return wantsHelp(args) ? 0 : 2;
  }
  const int walks = intArg(args, "--walks", 3000), toSolve = intArg(args, "--solve", 30);
  const int count = intArg(args, "--count", 3), only = intArg(args, "--room", 0);
  const double seconds = intArg(args, "--seconds", 8);
  const int maxBound = intArg(args, "--max-bound", 1 << 20);
  std::mt19937_64 random(uint64_t(intArg(args, "--seed", 1)));
  const std::vector<Level> rooms = readLevelFile(args[0]);
  std::string out;
  for (size_t n = 0; n < rooms.size(); ++n) {
    if (only > 0 && int(n) + 1 != only) continue;
    const Board board = boardOfRoom(rooms[n]);
    const int objects = static_cast<int>(board.goals.size());
    BackwardWalks walker(board, rooms[n].rows, random);
    std::vector<Position> pool;
    std::unordered_set<uint64_t> pooled;
    // A quarter of the walks start from the solved position, the rest go on from one of the
    // best positions found so far (fewest objects on destinations, then highest bound).
    std::vector<Position> seeds;
    std::unordered_set<uint64_t> seeded;
    const auto better = [](const Position& a, const Position& b) {
      return a.onGoals != b.onGoals ? a.onGoals < b.onGoals : a.bound > b.bound;
    };
    for (int w = 0; w < walks; ++w) {
      const int length = objects * (2 + int(random() % 13));
      Position from, seed;
      if (w >= walks / 4 && !seeds.empty()) from = seeds[random() % seeds.size()];
      Position p = walker.walk(from.boxes.empty() ? length : length / 2, from, seed);
      if (!seed.boxes.empty() && seeded.insert(seed.key).second) {
        seeds.push_back(std::move(seed));
        std::sort(seeds.begin(), seeds.end(), better);
        if (seeds.size() > 40) seeds.resize(40);
      }
      if (p.bound == 0 || p.bound > maxBound || !pooled.insert(p.key).second) continue;
      pool.push_back(std::move(p));
    }
    std::sort(pool.begin(), pool.end(),
              [](const Position& a, const Position& b) { return a.bound > b.bound; });
    std::fprintf(stderr,
                 "%s: %d objects, %d floor, %d live cells off the destinations, %zu "
                 "positions, bounds %d..%d\n",
                 rooms[n].title.c_str(), objects, floorCells(board), walker.liveCells(),
                 pool.size(), pool.empty() ? 0 : pool.back().bound,
                 pool.empty() ? 0 : pool.front().bound);
    // Solve the best by bound, and some from further down for variety.
    std::vector<size_t> chosen;
    for (size_t i = 0; i < pool.size() && int(chosen.size()) < toSolve; ++i) {
      if (int(i) < toSolve * 2 / 3 || random() % 4 == 0) chosen.push_back(i);
    }
    std::vector<Found> found;
    for (size_t i : chosen) {
      const Position& p = pool[i];
      Level level = levelOf(board, rooms[n], p);
      std::string reason;
      const Record record = recordOfLevel(level, reason);
      if (record.empty()) {
        std::fprintf(stderr, "  bound %d: refused: %s\n", p.bound, reason.c_str());
        continue;
      }
      const LoadedField field = loadRecord(record);
      SolverLimits limits;
      limits.maxSeconds = seconds;
      const SolverResult r = solveBest(field.grid, field.startX, field.startY, limits);
      if (r.status != SolverStatus::solved) {
        std::fprintf(stderr, "  bound %d: %s after %.1f s\n", p.bound,
                     r.status == SolverStatus::gaveUp ? "gave up" : "unsolvable", r.seconds);
        continue;
      }
      const int plain = pushLowerBound(field.grid);
      const double excess = plain > 0 ? double(r.pushes) / plain : 1.0;
      const double used = solutionFigures(field, r.solution).usedShare();
      const NaivePlay naive = naivePlay(field, 100);
      double score = r.pushes + 10 * std::log10(1.0 + double(r.nodes)) + 20 * (1 - naive.placed) +
                     15 * std::min(excess - 1, 1.0);
      if (used < 0.85) score -= 200 * (0.85 - used);
      char figures[200];
      std::snprintf(figures, sizeof figures,
                    "; score %.1f: pushes %d, moves %d, states %ld, %.2f s, excess %.2f, naive "
                    "placed %.0f %%, floor used %.0f %%%s",
                    score, r.pushes, r.moves, r.nodes, r.seconds, excess, 100 * naive.placed,
                    100 * used, r.weight > 1 ? ", weighted search" : "");
      std::fprintf(stderr, "  bound %d: %s\n", p.bound, figures + 2);
      level.solution = r.solution;
      found.push_back({std::move(level), score, figures});
    }
    std::sort(found.begin(), found.end(),
              [](const Found& a, const Found& b) { return a.score > b.score; });
    for (size_t k = 0; k < found.size() && int(k) < count; ++k) {
      out += "\n";
      for (const std::string& row : found[k].level.rows) out += row + "\n";
      out += "Title: " + found[k].level.title + "\n" + found[k].figures + "\n";
      out += "Solution: " + found[k].level.solution + "\n";
    }
  }
  writeFile(args[1], out);
  return 0;
}

}  // namespace tools
