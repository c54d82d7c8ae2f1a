// SPDX-License-Identifier: GPL-3.0-or-later
// rate-levels: figures per field for judging and ordering the set: size, objects, floor cells,
// the share of the floor that the stored solution uses, its pushes and moves, how far its pushes
// exceed the plain distances of objects to destinations, how far naive play gets, what the solver
// needs for it, and a difficulty made of these that orders the set.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numeric>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "commands.h"
#include "levels.h"
#include "solver.h"

namespace tools {

namespace {

constexpr int width = shared::fieldColumns + 2;
constexpr int cells = width * (shared::fieldRows + 2);
constexpr int steps[4] = {-width, width, -1, 1};

struct Board {
  std::vector<bool> wall = std::vector<bool>(cells, true);
  std::vector<bool> goal = std::vector<bool>(cells, false);
  std::vector<int> boxes;
  int player = 0;
};

Board boardOf(const LoadedField& field) {
  Board b;
  for (int c = 1; c <= shared::fieldColumns; ++c) {
    for (int r = 1; r <= shared::fieldRows; ++r) {
      const int16_t code = field.grid[size_t(c)][size_t(r)];
      const int i = r * width + c;
      b.wall[size_t(i)] = code == shared::wallCell;
      b.goal[size_t(i)] = code == shared::destinationCell || code == shared::placedCell;
      if (code == shared::objectCell || code == shared::placedCell) b.boxes.push_back(i);
    }
  }
  const shared::CellPos you = shared::cellOfPosition(field.startX, field.startY);
  b.player = you.row * width + you.column;
  return b;
}

// Naive play of one object: the fewest moves that bring it onto some free destination, the other
// objects standing still. Moves the object and the You there; false when there is no way.
bool pushHome(const Board& board, std::vector<int>& boxes, size_t which, int& player,
              std::vector<uint32_t>& seen, uint32_t& stamp) {
  std::vector<bool> other(cells, false);
  for (size_t i = 0; i < boxes.size(); ++i) {
    if (i != which) other[size_t(boxes[i])] = true;
  }
  ++stamp;
  std::vector<std::pair<int, int>> queue{{boxes[which], player}};
  seen[size_t(boxes[which]) * cells + size_t(player)] = stamp;
  for (size_t at = 0; at < queue.size(); ++at) {
    const auto [box, you] = queue[at];
    if (board.goal[size_t(box)] && at > 0) {
      boxes[which] = box;
      player = you;
      return true;
    }
    for (int d : steps) {
      int nextBox = box, nextYou = you + d;
      if (board.wall[size_t(nextYou)] || other[size_t(nextYou)]) continue;
      if (nextYou == box) {
        nextBox = box + d;
        if (board.wall[size_t(nextBox)] || other[size_t(nextBox)]) continue;
      }
      uint32_t& mark = seen[size_t(nextBox) * cells + size_t(nextYou)];
      if (mark == stamp) continue;
      mark = stamp;
      queue.push_back({nextBox, nextYou});
    }
  }
  return false;
}

}  // namespace

NaivePlay naivePlay(const LoadedField& field, int trials) {
  const Board board = boardOf(field);
  std::mt19937 random(1995);
  std::vector<uint32_t> seen(size_t(cells) * cells, 0);
  uint32_t stamp = 0;
  NaivePlay out;
  if (board.boxes.empty() || trials <= 0) return out;
  for (int t = 0; t < trials; ++t) {
    std::vector<int> boxes = board.boxes;
    std::vector<size_t> order(boxes.size());
    std::iota(order.begin(), order.end(), size_t(0));
    std::shuffle(order.begin(), order.end(), random);
    int player = board.player;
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

// The difficulty a player meets, for ordering the set: solver effort, length, how little naive
// play gets done, how far the pushes exceed the plain distances, and the number of objects.
double difficulty(long states, int pushes, double naivePlaced, double excess, size_t objects) {
  return 2 * std::log10(1.0 + double(states)) + pushes / 8.0 + 6 * (1 - naivePlaced) +
         4 * std::min(excess - 1, 1.0) + double(objects) / 2;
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
                 "Prints a table with a row per level: size of the used area, objects, floor\n"
                 "cells, the share of the floor the stored solution enters (You or object),\n"
                 "pushes and moves of the stored solution, pushes over the plain distance (the\n"
                 "cheapest assignment of objects to destinations, each pushed alone), naive play\n"
                 "over 200 random orders (each object in turn pushed by the fewest moves to a\n"
                 "free destination, passes repeated while any gets home): the mean share of\n"
                 "objects it places and the share of orders it solves, the solver's states and\n"
                 "seconds (not with --no-solver), and the difficulty\n"
                 "  2 log10(1 + states) + pushes / 8 + 6 (1 - placed) + 4 min(excess - 1, 1)\n"
                 "  + objects / 2.\n"
                 "--order OUT.txt writes the source with its levels sorted by difficulty, the\n"
                 "first level kept first.\n");
    return wantsHelp(args) ? 0 : 2;
  }
  const std::vector<Level> levels = readLevelFile(source);
  std::vector<double> rating(levels.size(), 0.0);
  std::printf(
      "| # | title | size | objects | floor | used | pushes | moves | excess | naive placed | "
      "naive solves | nodes | seconds | difficulty |\n"
      "|---|---|---|---|---|---|---|---|---|---|---|---|---|---|\n");
  for (size_t i = 0; i < levels.size(); ++i) {
    const Level& level = levels[i];
    std::string reason;
    const Record record = recordOfLevel(level, reason);
    if (record.empty()) {
      std::printf("| %zu | %s | refused: %s |\n", i + 1, level.title.c_str(), reason.c_str());
      continue;
    }
    const LoadedField field = loadRecord(record);
    const Board board = boardOf(field);
    int floor = 0;
    for (int c = 1; c <= shared::fieldColumns; ++c) {
      for (int r = 1; r <= shared::fieldRows; ++r) floor += !board.wall[size_t(r * width + c)];
    }
    size_t columns = 0;
    for (const std::string& row : level.rows) columns = std::max(columns, row.size());
    // Cells the stored solution enters.
    std::set<int> used(board.boxes.begin(), board.boxes.end());
    used.insert(board.player);
    shared::Grid grid = field.grid;
    int x = field.startX, y = field.startY, placed = 0, pushes = 0;
    for (char letter : level.solution) {
      shared::Direction d;
      if (!directionOfLetter(letter, d)) continue;
      const shared::MoveResult m = shared::applyMove(grid, x, y, placed, d);
      const shared::CellPos you = shared::cellOfPosition(x, y);
      used.insert(you.row * width + you.column);
      if (m.kind == shared::MoveKind::push) {
        ++pushes;
        used.insert(m.objectTarget.row * width + m.objectTarget.column);
      }
    }
    const int plain = pushLowerBound(field.grid);
    const double excess = plain > 0 ? double(pushes) / plain : 1.0;
    const NaivePlay naive = naivePlay(field, 200);
    std::string nodes = "-", seconds = "-", rated = "-";
    if (solver) {
      const SolverResult r = solveBest(field.grid, field.startX, field.startY, SolverLimits{});
      nodes = r.status == SolverStatus::solved ? std::to_string(r.nodes) : "not solved";
      char text[32];
      std::snprintf(text, sizeof text, "%.2f", r.seconds);
      seconds = text;
      rating[i] = difficulty(r.status == SolverStatus::solved ? r.nodes : 10'000'000, pushes,
                             naive.placed, excess, board.boxes.size());
      std::snprintf(text, sizeof text, "%.1f", rating[i]);
      rated = text;
    }
    std::printf(
        "| %zu | %s | %zux%zu | %zu | %d | %.0f %% | %d | %zu | %.2f | %.0f %% | %.0f %% | %s | "
        "%s | %s |\n",
        i + 1, level.title.c_str(), columns, level.rows.size(), board.boxes.size(), floor,
        100.0 * double(used.size()) / floor, pushes, level.solution.size(), excess,
        100 * naive.placed, 100 * naive.solved, nodes.c_str(), seconds.c_str(), rated.c_str());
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
