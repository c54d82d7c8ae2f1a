// SPDX-License-Identifier: GPL-3.0-or-later
// rate-levels: figures per field for judging and ordering the set: size, objects, floor cells,
// the share of the floor that the stored solution uses, its pushes and moves, how far its pushes
// exceed the plain distances of objects to destinations, how far naive play gets, what the solver
// needs for it, and a difficulty made of these that orders the set.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <numeric>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "board.h"
#include "commands.h"
#include "levels.h"
#include "solver.h"

namespace tools {

namespace {

// A field as the figures see it: its board, where its objects stand and where the You starts.
struct Start {
  Board board;
  std::vector<int> boxes;
  int player = 0;
};

Start startOf(const LoadedField& field) {
  Start start;
  std::vector<uint16_t> boxes;
  start.board = boardOfGrid(field.grid, boxes);
  start.boxes.assign(boxes.begin(), boxes.end());
  // Numbered column by column, as naive play has always numbered them: its random orders are
  // drawn over these numbers.
  std::sort(start.boxes.begin(), start.boxes.end(), [](int a, int b) {
    return std::pair(a % boardWidth, a / boardWidth) < std::pair(b % boardWidth, b / boardWidth);
  });
  const shared::CellPos you = shared::cellOfPosition(field.startX, field.startY);
  start.player = boardIndex(you.column, you.row);
  return start;
}

// Naive play of one object: the fewest moves that bring it onto some free destination, the other
// objects standing still. Moves the object and the You there; false when there is no way.
bool pushHome(const Board& board, std::vector<int>& boxes, size_t which, int& player,
              std::vector<uint32_t>& seen, uint32_t& stamp) {
  std::vector<bool> other(boardCells, false);
  for (size_t i = 0; i < boxes.size(); ++i) {
    if (i != which) other[size_t(boxes[i])] = true;
  }
  ++stamp;
  std::vector<std::pair<int, int>> queue{{boxes[which], player}};
  seen[size_t(boxes[which]) * boardCells + size_t(player)] = stamp;
  for (size_t at = 0; at < queue.size(); ++at) {
    const auto [box, you] = queue[at];
    if (board.goal[size_t(box)] && at > 0) {
      boxes[which] = box;
      player = you;
      return true;
    }
    for (int d : stepOf) {
      int nextBox = box, nextYou = you + d;
      if (board.wall[size_t(nextYou)] || other[size_t(nextYou)]) continue;
      if (nextYou == box) {
        nextBox = box + d;
        if (board.wall[size_t(nextBox)] || other[size_t(nextBox)]) continue;
      }
      uint32_t& mark = seen[size_t(nextBox) * boardCells + size_t(nextYou)];
      if (mark == stamp) continue;
      mark = stamp;
      queue.push_back({nextBox, nextYou});
    }
  }
  return false;
}

// Whether any object can still be pushed from where it starts onto destination `target` when the
// cell `blocked` holds an object for good: pulls backwards from the destination, the You's cell
// part of the state.
bool reachableWithout(const Start& field, int target, int blocked, std::vector<uint32_t>& seen,
                      uint32_t& stamp) {
  ++stamp;
  auto free = [&](int i) {
    return i >= 0 && i < boardCells && !field.board.wall[size_t(i)] && i != blocked;
  };
  std::vector<std::pair<int, int>> queue;
  for (int d : stepOf) {
    if (free(target - d)) queue.push_back({target, target - d});
  }
  for (const auto& [box, you] : queue) seen[size_t(box) * boardCells + size_t(you)] = stamp;
  std::vector<bool> start(boardCells, false);
  for (int b : field.boxes) start[size_t(b)] = true;
  auto visit = [&](int box, int you) {
    uint32_t& mark = seen[size_t(box) * boardCells + size_t(you)];
    if (mark == stamp) return;
    mark = stamp;
    queue.push_back({box, you});
  };
  for (size_t at = 0; at < queue.size(); ++at) {
    const auto [box, you] = queue[at];
    if (start[size_t(box)]) return true;
    for (int d : stepOf) {
      if (!free(you + d) || you + d == box) continue;
      visit(box, you + d);
      // Stepping away from the object with it in tow: the pull that undoes a push.
      if (you - d == box) visit(you, you + d);
    }
  }
  return false;
}

bool hasDestinationBlock(const Board& board) {
  for (int i = 0; i < boardCells; ++i) {
    for (const auto& [w, h] : {std::pair{2, 3}, std::pair{3, 2}}) {
      bool all = true;
      for (int dy = 0; dy < h && all; ++dy) {
        for (int dx = 0; dx < w && all; ++dx) {
          const int j = i + dy * boardWidth + dx;
          all = j < boardCells && board.goal[size_t(j)];
        }
      }
      if (all) return true;
    }
  }
  return false;
}

}  // namespace

SolutionFigures solutionFigures(const LoadedField& field, const std::string& solution) {
  const Start start = startOf(field);
  const Board& board = start.board;
  SolutionFigures out;
  out.floor = floorCells(board);
  out.destinationBlock = hasDestinationBlock(board);

  // Destinations that must wait for another.
  {
    std::vector<uint32_t> seen(size_t(boardCells) * boardCells, 0);
    uint32_t stamp = 0;
    for (int waiting : board.goals) {
      for (int first : board.goals) {
        if (first != waiting && !reachableWithout(start, first, waiting, seen, stamp)) {
          ++out.ordered;
          break;
        }
      }
    }
  }

  // The solution played: cells entered, runs of pushes away from the destinations, borrowing.
  const std::array<int, boardCells>& distance = board.goalDistance;
  std::vector<int> objectAt(boardCells, -1);
  for (size_t i = 0; i < start.boxes.size(); ++i) objectAt[size_t(start.boxes[i])] = int(i);
  std::vector<int> where = start.boxes;
  std::vector<bool> moved(where.size(), false), goingAway(where.size(), false),
      borrowing(where.size(), false);
  std::set<int> used(start.boxes.begin(), start.boxes.end());
  used.insert(start.player);
  shared::Grid grid = field.grid;
  int x = field.startX, y = field.startY, placed = 0;
  for (char letter : solution) {
    shared::Direction d;
    if (!directionOfLetter(letter, d)) continue;
    const shared::MoveResult m = shared::applyMove(grid, x, y, placed, d);
    if (m.kind == shared::MoveKind::blocked) continue;
    ++out.moves;
    const shared::CellPos you = shared::cellOfPosition(x, y);
    const int youCell = boardIndex(you.column, you.row);
    used.insert(youCell);
    if (m.kind != shared::MoveKind::push) continue;
    ++out.pushes;
    const int to = boardIndex(m.objectTarget.column, m.objectTarget.row);
    used.insert(to);
    // The object came from the cell the You now stands on.
    const int which = objectAt[size_t(youCell)];
    if (which < 0) continue;
    objectAt[size_t(youCell)] = -1;
    objectAt[size_t(to)] = which;
    where[size_t(which)] = to;
    moved[size_t(which)] = true;
    const int before = distance[size_t(youCell)], after = distance[size_t(to)];
    if (after > before) {
      if (!goingAway[size_t(which)]) ++out.away;
      goingAway[size_t(which)] = true;
    } else if (after < before) {
      goingAway[size_t(which)] = false;
    }
    if (m.placedChange > 0) {
      for (size_t other = 0; other < where.size(); ++other) {
        if (int(other) == which || !moved[other] || borrowing[other]) continue;
        if (board.goal[size_t(where[other])]) continue;
        borrowing[other] = true;
        ++out.borrowed;
      }
    }
  }
  out.used = int(used.size());
  return out;
}

NaivePlay naivePlay(const LoadedField& field, int trials) {
  const Start start = startOf(field);
  const Board& board = start.board;
  std::mt19937 random(1995);
  std::vector<uint32_t> seen(size_t(boardCells) * boardCells, 0);
  uint32_t stamp = 0;
  NaivePlay out;
  if (start.boxes.empty() || trials <= 0) return out;
  for (int t = 0; t < trials; ++t) {
    std::vector<int> boxes = start.boxes;
    std::vector<size_t> order(boxes.size());
    std::iota(order.begin(), order.end(), size_t(0));
    std::shuffle(order.begin(), order.end(), random);
    int player = start.player;
    // Passes over the order until one places nothing: an object that cannot get home now may
    // get there once others have moved.
    for (bool moved = true; moved;) {
      moved = false;
      for (size_t which : order) {
        if (board.goal[size_t(boxes[which])]) continue;
        moved = pushHome(board, boxes, which, player, seen, stamp) || moved;
      }
    }
    size_t placed = 0;
    for (int b : boxes) placed += board.goal[size_t(b)];
    out.placed += double(placed) / double(boxes.size());
    out.solved += placed == boxes.size();
  }
  out.placed /= trials;
  out.solved /= trials;
  return out;
}

// The difficulty a player meets, for ordering the set: above all the ideas the solution needs,
// then how little naive play gets done, how far the pushes exceed the plain distances, the
// solver's effort and the length. Not the number of objects: many objects that go home one by
// one are legwork, not depth.
double difficulty(int ideas, long states, int pushes, double naivePlaced, double excess) {
  return 3 * ideas + 2 * std::log10(1.0 + double(states)) + pushes / 16.0 + 6 * (1 - naivePlaced) +
         4 * std::min(excess - 1, 1.0);
}

int rateLevels(const Args& args) {
  std::string source, orderOut;
  bool solver = true, usage = wantsHelp(args);
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--no-solver") {
      solver = false;
    } else if (args[i] == "--order" && i + 1 < args.size()) {
      orderOut = args[++i];
    } else if (source.empty()) {
      source = args[i];
    } else {
      usage = true;
    }
  }
  if (usage || source.empty() || (!solver && !orderOut.empty())) {
    std::fprintf(wantsHelp(args) ? stdout : stderr,
                 "Usage: kretdata rate-levels SOURCE.txt [--no-solver] [--order OUT.txt]\n\n"
                 "Prints a table with a row per level: size of the used area (w x h), objects,\n"
                 "floor cells, idle floor (the share of the floor the stored solution never\n"
                 "enters with the You or an object), pushes, moves and moves a push of the\n"
                 "stored solution, whether the destinations hold a solid 2 x 3 block, the ideas\n"
                 "the solution needs:\n"
                 "  away      runs of pushes taking an object farther from every destination\n"
                 "  ordered   destinations that must wait for another (an object on one cuts\n"
                 "            some other off from every object's start)\n"
                 "  borrowed  objects left off the destinations, after being moved, while\n"
                 "            another is brought home\n"
                 "  ideas     their sum\n"
                 "pushes over the plain distance (the cheapest assignment of objects to\n"
                 "destinations, each pushed alone), naive play over 200 random orders (each\n"
                 "object in turn pushed by the fewest moves to a free destination, passes\n"
                 "repeated while any gets home): the mean share of objects it places and the\n"
                 "share of orders it solves, the solver's states and seconds (not with\n"
                 "--no-solver), and the difficulty\n"
                 "  3 ideas + 2 log10(1 + states) + pushes / 16 + 6 (1 - placed)\n"
                 "  + 4 min(excess - 1, 1).\n"
                 "--order OUT.txt writes the source with its levels sorted by difficulty, the\n"
                 "first level kept first.\n");
    return wantsHelp(args) ? 0 : 2;
  }
  const std::vector<Level> levels = readLevelFile(source);
  std::vector<double> rating(levels.size(), 0.0);
  std::printf(
      "| # | title | size | objects | floor | idle | pushes | moves | moves a push | 2x3 block | "
      "away | ordered | borrowed | ideas | excess | naive placed | naive solves | nodes | "
      "seconds | difficulty |\n"
      "|---|---|---|---|---|---|---|---|---|---|---|---|---|---|---|---|---|---|---|---|\n");
  for (size_t i = 0; i < levels.size(); ++i) {
    const Level& level = levels[i];
    std::string reason;
    const Record record = recordOfLevel(level, reason);
    if (record.empty()) {
      std::printf("| %zu | %s | refused: %s |\n", i + 1, level.title.c_str(), reason.c_str());
      continue;
    }
    const LoadedField field = loadRecord(record);
    const SolutionFigures f = solutionFigures(field, level.solution);
    size_t columns = 0;
    for (const std::string& row : level.rows) columns = std::max(columns, row.size());
    const int plain = pushLowerBound(field.grid);
    const double excess = plain > 0 ? double(f.pushes) / plain : 1.0;
    const NaivePlay naive = naivePlay(field, 200);
    std::string nodes = "-", seconds = "-", rated = "-";
    if (solver) {
      const SolverResult r = solveBest(field.grid, field.startX, field.startY, SolverLimits{});
      nodes = r.status == SolverStatus::solved ? std::to_string(r.nodes) : "not solved";
      char text[32];
      std::snprintf(text, sizeof text, "%.2f", r.seconds);
      seconds = text;
      rating[i] = difficulty(f.ideas(), r.status == SolverStatus::solved ? r.nodes : 10'000'000,
                             f.pushes, naive.placed, excess);
      std::snprintf(text, sizeof text, "%.1f", rating[i]);
      rated = text;
    }
    std::printf(
        "| %zu | %s | %zux%zu | %zu | %d | %.0f %% | %d | %d | %.1f | %s | %d | %d | %d | %d | "
        "%.2f | %.0f %% | %.0f %% | %s | %s | %s |\n",
        i + 1, level.title.c_str(), columns, level.rows.size(), size_t(field.objectCount), f.floor,
        100 * f.idleShare(), f.pushes, f.moves, f.movesPerPush(), f.destinationBlock ? "yes" : "-",
        f.away, f.ordered, f.borrowed, f.ideas(), excess, 100 * naive.placed, 100 * naive.solved,
        nodes.c_str(), seconds.c_str(), rated.c_str());
    std::fflush(stdout);
  }
  if (!orderOut.empty() && !levels.empty()) {
    // Each level's lines as they stand, from its map to its last line; the lines before the first
    // map (the file's comments) stay in front.
    std::vector<std::string> lines;
    {
      const std::string text = readFile(source);
      size_t at = 0;
      while (at < text.size()) {
        const size_t end = text.find('\n', at);
        lines.push_back(text.substr(at, end == std::string::npos ? end : end - at));
        at = end == std::string::npos ? text.size() : end + 1;
      }
    }
    std::string out;
    for (int l = 0; l + 1 < levels[0].firstLine; ++l) out += lines[size_t(l)] + "\n";
    while (out.size() >= 2 && out[out.size() - 2] == '\n') out.pop_back();
    std::vector<size_t> order(levels.size());
    std::iota(order.begin(), order.end(), size_t(0));
    std::stable_sort(order.begin() + 1, order.end(),
                     [&](size_t a, size_t b) { return rating[a] < rating[b]; });
    for (size_t i : order) {
      out += "\n";
      int last = levels[i].lastLine;
      while (last > levels[i].firstLine && lines[size_t(last - 1)].empty()) --last;
      for (int l = levels[i].firstLine; l <= last; ++l) out += lines[size_t(l - 1)] + "\n";
    }
    writeFile(orderOut, out);
  }
  return 0;
}

}  // namespace tools
