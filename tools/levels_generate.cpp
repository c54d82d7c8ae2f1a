// SPDX-License-Identifier: GPL-3.0-or-later
// generate-levels: random fields made by playing backwards from the solved state. Walls are
// dropped at random into a room, boxes start on the goals and are pulled away by a breadth-first
// search over pulls; the state farthest from the solved one (in pushes) becomes the level, so its
// fewest pushes are known exactly. The output is raw material to be curated by hand.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <random>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "board.h"
#include "commands.h"
#include "levels.h"

namespace tools {

namespace {

// Whether every cell that is not wall can be reached from every other.
bool connected(const CellMask& wall) {
  const auto first = std::find(wall.begin(), wall.end(), false);
  if (first == wall.end()) return false;
  const CellMask reached = floodFill(wall, {int(first - wall.begin())});
  for (size_t i = 0; i < size_t(boardCells); ++i) {
    if (!wall[i] && !reached[i]) return false;
  }
  return true;
}

// Wall pieces, as cell offsets.
const std::vector<std::vector<std::pair<int, int>>> pieces = {
    {{0, 0}},
    {{0, 0}, {1, 0}},
    {{0, 0}, {0, 1}},
    {{0, 0}, {1, 0}, {2, 0}},
    {{0, 0}, {0, 1}, {0, 2}},
    {{0, 0}, {1, 0}, {0, 1}},
    {{0, 0}, {1, 0}, {1, 1}},
    {{0, 0}, {1, 0}, {0, 1}, {1, 1}},
    {{0, 0}, {1, 0}, {2, 0}, {1, 1}},
};

// The walls of a random room of width x height cells (its outer walls included), placed in the
// field area from its top-left cell; every other cell is wall.
CellMask makeRoom(std::mt19937& random, int width, int height, double density) {
  CellMask wall;
  wall.fill(true);
  auto at = [&](int c, int r) -> bool& { return wall[size_t(boardIndex(c + 1, r + 1))]; };
  for (int r = 1; r < height - 1; ++r) {
    for (int c = 1; c < width - 1; ++c) at(c, r) = false;
  }
  // Cut wall blocks off some corners so that not every room is a rectangle.
  for (int corner = 0; corner < 4; ++corner) {
    if (random() % 2 != 0) continue;
    const int w = 1 + static_cast<int>(random() % std::max(1, (width - 2) / 3));
    const int h = 1 + static_cast<int>(random() % std::max(1, (height - 2) / 3));
    for (int r = 0; r < h; ++r) {
      for (int c = 0; c < w; ++c) {
        at(corner % 2 ? width - 2 - c : 1 + c, corner / 2 ? height - 2 - r : 1 + r) = true;
      }
    }
  }
  const int interior = (width - 2) * (height - 2);
  int walls = 0, tries = 0;
  while (walls < density * interior && tries++ < 4000) {
    const auto& piece = pieces[random() % pieces.size()];
    const int c0 = 1 + static_cast<int>(random() % (width - 2));
    const int r0 = 1 + static_cast<int>(random() % (height - 2));
    std::vector<std::pair<int, int>> placed;
    for (auto [dc, dr] : piece) {
      const int c = c0 + dc, r = r0 + dr;
      if (c >= width - 1 || r >= height - 1 || at(c, r)) continue;
      at(c, r) = true;
      placed.push_back({c, r});
    }
    if (!connected(wall)) {
      for (auto [c, r] : placed) at(c, r) = false;
    } else {
      walls += static_cast<int>(placed.size());
    }
  }
  // Fill the dead ends: cells with three walls around them, until none is left.
  for (int pass = 0; pass < width * height; ++pass) {
    bool filled = false;
    for (int r = 1; r < height - 1; ++r) {
      for (int c = 1; c < width - 1; ++c) {
        if (at(c, r)) continue;
        if (at(c - 1, r) + at(c + 1, r) + at(c, r - 1) + at(c, r + 1) >= 3) {
          at(c, r) = true;
          filled = true;
        }
      }
    }
    if (!filled) break;
  }
  return wall;
}

// Backwards search over pulls from the board's destinations. A state is the sorted box cells and
// the smallest cell of the player's region.
class Puller {
 public:
  explicit Puller(const Board& board) : board_(board) {}

  struct Result {
    int pushes = 0;
    std::vector<int> boxes;
    int player = -1;
    std::string solution;
    int boxChanges = 0;  // how often the solution turns to another box
  };

  bool run(long maxStates, std::mt19937& random, Result& out) {
    boxCount_ = board_.goals.size();
    const std::vector<int>& boxes = board_.goals;
    // One start state per player region of the solved position.
    CellMask covered{};
    for (int i : boxes) covered[size_t(i)] = true;
    for (int i = 0; i < boardCells; ++i) {
      if (board_.wall[size_t(i)] || covered[size_t(i)]) continue;
      reach(boxes, i);
      for (int j : you_.cells()) covered[size_t(j)] = true;
      add(boxes, you_.smallest(), i, -1, -1, 0);
    }
    if (parents_.empty()) return false;
    std::vector<int> layerStart{0};
    for (size_t at = 0; at < parents_.size(); ++at) {
      if (static_cast<long>(parents_.size()) > maxStates) break;
      if (depth_[at] + 1 > static_cast<int>(layerStart.size())) layerStart.push_back(at);
      expand(static_cast<int>(at));
    }
    // Deepest layer with a state that has no box on a goal and room for the player off the goals.
    for (int d = *std::max_element(depth_.begin(), depth_.end()); d > 0; --d) {
      std::vector<int> candidates;
      for (size_t i = 0; i < depth_.size(); ++i) {
        if (depth_[i] != d || !usable(static_cast<int>(i))) continue;
        candidates.push_back(static_cast<int>(i));
      }
      if (candidates.empty()) continue;
      // Prefer states whose solution changes boxes often.
      int best = -1, bestChanges = -1;
      std::shuffle(candidates.begin(), candidates.end(), random);
      if (candidates.size() > 200) candidates.resize(200);
      for (int c : candidates) {
        const int changes = boxChangesOf(c);
        if (changes > bestChanges) {
          best = c;
          bestChanges = changes;
        }
      }
      out.pushes = d;
      out.boxes = boxesOf(best);
      out.player = playerCellOf(best);
      out.solution = solutionOf(best);
      out.boxChanges = bestChanges;
      return true;
    }
    return false;
  }

 private:
  std::vector<int> boxesOf(int s) const {
    return std::vector<int>(boxes_.begin() + s * boxCount_, boxes_.begin() + (s + 1) * boxCount_);
  }

  // Walks the player from `from` with the boxes on `boxes`.
  void reach(const std::vector<int>& boxes, int from) {
    for (int b : boxes) boxAt_[size_t(b)] = 1;
    you_.walk(board_, boxAt_, from);
    for (int b : boxes) boxAt_[size_t(b)] = 0;
  }

  std::string keyOf(const std::vector<int>& boxes, int player) const {
    std::string key;
    for (int b : boxes) key += static_cast<char>(b & 0xff), key += static_cast<char>(b >> 8);
    key += static_cast<char>(player & 0xff);
    key += static_cast<char>(player >> 8);
    return key;
  }

  void add(const std::vector<int>& boxes, int keyPlayer, int player, int parent, int moved,
           int depth) {
    const std::string key = keyOf(boxes, keyPlayer);
    if (seen_.count(key)) return;
    seen_.emplace(key, static_cast<int>(parents_.size()));
    boxes_.insert(boxes_.end(), boxes.begin(), boxes.end());
    players_.push_back(player);
    parents_.push_back(parent);
    movedTo_.push_back(moved);
    depth_.push_back(depth);
  }

  void expand(int s) {
    const std::vector<int> boxes = boxesOf(s);
    reach(boxes, players_[size_t(s)]);
    std::vector<std::pair<size_t, int>> pulls;  // box, direction
    Occupancy box{};
    for (int b : boxes) box[size_t(b)] = 1;
    for (size_t i = 0; i < boxes.size(); ++i) {
      // Left, right, up, down: the order that numbers the states, on which a seed's levels rest.
      for (int d : {-1, 1, -boardWidth, boardWidth}) {
        const int b = boxes[i], p = b + d, q = b + 2 * d;
        if (!you_.reached(p) || board_.wall[size_t(q)] || box[size_t(q)]) continue;
        pulls.push_back({i, d});
      }
    }
    for (auto [i, d] : pulls) {
      std::vector<int> next = boxes;
      next[i] = boxes[i] + d;
      std::sort(next.begin(), next.end());
      const int q = boxes[i] + 2 * d;
      reach(next, q);
      add(next, you_.smallest(), q, s, boxes[i] + d, depth_[size_t(s)] + 1);
    }
  }

  bool usable(int s) {
    for (int b : boxesOf(s)) {
      if (board_.goal[size_t(b)]) return false;
    }
    return playerCellOf(s) >= 0;
  }

  // The player's start cell: where the last pull left it, or the smallest other cell of its region
  // that is not a goal.
  int playerCellOf(int s) {
    const int player = players_[size_t(s)];
    if (!board_.goal[size_t(player)]) return player;
    reach(boxesOf(s), player);
    int start = -1;
    for (int i : you_.cells()) {
      if (!board_.goal[size_t(i)] && (start < 0 || i < start)) start = i;
    }
    return start;
  }

  int boxChangesOf(int s) const {
    int changes = 0, last = -1;
    for (int t = s; parents_[size_t(t)] >= 0; t = parents_[size_t(t)]) {
      // Forward, the box at movedTo_[t] goes back to where it came from; track the cell it
      // leaves as the box's identity along the chain.
      const int cell = movedTo_[size_t(t)];
      if (last >= 0 && cell != last) ++changes;
      last = pulledFrom(t);
    }
    return changes;
  }

  // The cell the pulled box stood on before the pull that made state t.
  int pulledFrom(int t) const {
    const std::vector<int> a = boxesOf(parents_[size_t(t)]), b = boxesOf(t);
    for (int cell : a) {
      if (!std::binary_search(b.begin(), b.end(), cell)) return cell;
    }
    return -1;
  }

  // Forward solution from state s: each pull undone as a push, with the walks between.
  std::string solutionOf(int s) {
    std::string out;
    int player = playerCellOf(s);
    for (int t = s; parents_[size_t(t)] >= 0; t = parents_[size_t(t)]) {
      const int boxCell = movedTo_[size_t(t)], target = pulledFrom(t);
      const int d = target - boxCell;
      reach(boxesOf(t), boxCell - d);
      you_.appendWalk(player, boxCell - d, out);
      const auto step = std::find(stepOf.begin(), stepOf.end(), d);
      out += letterOf(static_cast<shared::Direction>(step - stepOf.begin()), true);
      player = boxCell;
    }
    return out;
  }

  const Board& board_;
  size_t boxCount_ = 0;
  Occupancy boxAt_{};
  Walker you_;
  std::unordered_map<std::string, int> seen_;
  std::vector<int> boxes_, players_, parents_, movedTo_, depth_;
};

}  // namespace

int generateLevels(const Args& args) {
  if (wantsHelp(args) || args.empty()) {
    std::fprintf(wantsHelp(args) ? stdout : stderr,
                 "Usage: kretdata generate-levels OUT.txt [--seed S] [--count N] [--width W]\n"
                 "       [--height H] [--boxes B] [--walls PERCENT] [--states N]\n"
                 "       [--min-pushes P] [--rooms ROOMS.txt]\n\n"
                 "Makes random levels by pulling boxes away from their goals (breadth first, up\n"
                 "to N states) and keeping the state farthest from the solved one. Each level\n"
                 "comes with its fewest pushes and a solution. Raw material: curate by hand.\n"
                 "A random room is W x H cells with its outer walls (default 9 x 9, at most\n"
                 "21 x 23: a field).\n"
                 "With --rooms, the walls and goals of each level in ROOMS.txt are used instead\n"
                 "of random ones (its boxes and player are ignored), N tries each; a level\n"
                 "already written is not written again.\n");
    return wantsHelp(args) ? 0 : 2;
  }
  std::mt19937 random(static_cast<unsigned>(intArg(args, "--seed", 1)));
  const int count = intArg(args, "--count", 10);
  const int width = intArg(args, "--width", 9), height = intArg(args, "--height", 9);
  const int boxes = intArg(args, "--boxes", 3);
  const double walls = intArg(args, "--walls", 20) / 100.0;
  const long states = intArg(args, "--states", 300000);
  const int minPushes = intArg(args, "--min-pushes", 10);
  std::string out;
  int made = 0;
  std::set<std::string> written;
  // The room of width x height cells at the top left of the field area, with a level's boxes and
  // player.
  auto emit = [&](const Board& board, int width, int height, const Puller::Result& result,
                  const std::string& title) {
    std::vector<char> cells(size_t(width * height));
    for (int r = 0; r < height; ++r) {
      for (int c = 0; c < width; ++c) {
        const int i = boardIndex(c + 1, r + 1);
        char& cell = cells[size_t(r * width + c)];
        cell = board.wall[size_t(i)] ? '#' : board.goal[size_t(i)] ? '.' : ' ';
        if (std::binary_search(result.boxes.begin(), result.boxes.end(), i)) cell = '$';
        if (i == result.player) cell = '@';
      }
    }
    // Walls with no floor next to them (diagonals included) are outside the field.
    std::vector<char> shown = cells;
    for (int r = 0; r < height; ++r) {
      for (int c = 0; c < width; ++c) {
        bool nearFloor = false;
        for (int dr = -1; dr <= 1; ++dr) {
          for (int dc = -1; dc <= 1; ++dc) {
            const int rr = r + dr, cc = c + dc;
            if (rr >= 0 && cc >= 0 && rr < height && cc < width && cells[rr * width + cc] != '#') {
              nearFloor = true;
            }
          }
        }
        if (cells[r * width + c] == '#' && !nearFloor) shown[r * width + c] = ' ';
      }
    }
    cells = shown;
    std::string map;
    for (int r = 0; r < height; ++r) {
      std::string row(cells.begin() + r * width, cells.begin() + (r + 1) * width);
      while (!row.empty() && row.back() == ' ') row.pop_back();
      map += row + "\n";
    }
    // A drawn room tried again often ends in the same farthest position: write it once.
    if (!written.insert(map).second) return;
    out += "\n" + map;
    out += "Title: " + title + "\n";
    out += "; pushes " + std::to_string(result.pushes) + ", box changes " +
           std::to_string(result.boxChanges) + "\n";
    out += "Solution: " + result.solution + "\n";
    ++made;
    std::fprintf(stderr, "level %d: %d pushes, %d box changes\n", made, result.pushes,
                 result.boxChanges);
  };
  std::string rooms;
  for (size_t i = 0; i + 1 < args.size(); ++i) {
    if (args[i] == "--rooms") rooms = args[i + 1];
  }
  if (!rooms.empty()) {
    // Drawn rooms: walls and goals as drawn, the boxes pulled out from the goals.
    for (const Level& level : readLevelFile(rooms)) {
      const Board board = boardOfRoom(level);
      size_t width = 0;
      for (const std::string& row : level.rows) width = std::max(width, row.size());
      for (int seed = 0; seed < count; ++seed) {
        Puller puller(board);
        Puller::Result result;
        if (puller.run(states, random, result) && result.pushes >= minPushes) {
          emit(board, int(width), int(level.rows.size()), result,
               level.title + " " + std::to_string(seed));
        }
      }
    }
    writeFile(args[0], out);
    return 0;
  }
  if (width < 3 || height < 3 || width > shared::fieldColumns || height > shared::fieldRows) {
    std::fprintf(stderr,
                 "kretdata generate-levels: a room is 3 to 21 cells wide and 3 to 23 tall, "
                 "its outer walls included\n");
    return 2;
  }
  for (int attempt = 0; made < count && attempt < count * 20; ++attempt) {
    const CellMask wall = makeRoom(random, width, height, walls);
    std::vector<int> floors;
    for (int i = 0; i < boardCells; ++i) {
      if (!wall[size_t(i)]) floors.push_back(i);
    }
    if (static_cast<int>(floors.size()) < boxes * 3 + 4) continue;
    std::shuffle(floors.begin(), floors.end(), random);
    const Board board = boardOfWalls(wall, {floors.begin(), floors.begin() + boxes});
    Puller puller(board);
    Puller::Result result;
    if (!puller.run(states, random, result) || result.pushes < minPushes) continue;
    emit(board, width, height, result,
         "g" + std::to_string(intArg(args, "--seed", 1)) + "-" + std::to_string(attempt));
  }
  writeFile(args[0], out);
  return 0;
}

}  // namespace tools
