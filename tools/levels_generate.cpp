// SPDX-License-Identifier: GPL-3.0-or-later
// generate-levels: random fields made by playing backwards from the solved state. Walls are
// dropped at random into a room, boxes start on the goals and are pulled away by a breadth-first
// search over pulls; the state farthest from the solved one (in pushes) becomes the level, so its
// fewest pushes are known exactly. The output is raw material to be curated by hand.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

#include "commands.h"
#include "levels.h"

namespace tools {

namespace {

struct Room {
  int width = 0, height = 0;  // with the outer walls
  std::vector<char> cells;    // '#' or ' '
  char& at(int c, int r) { return cells[r * width + c]; }
  char at(int c, int r) const { return cells[r * width + c]; }
};

bool connected(const Room& room) {
  const int n = room.width * room.height;
  int start = -1, floors = 0;
  for (int i = 0; i < n; ++i) {
    if (room.cells[i] != '#') {
      ++floors;
      if (start < 0) start = i;
    }
  }
  if (start < 0) return false;
  std::vector<bool> seen(n, false);
  std::vector<int> todo{start};
  seen[start] = true;
  int count = 0;
  while (!todo.empty()) {
    const int i = todo.back();
    todo.pop_back();
    ++count;
    for (int d : {-1, 1, -room.width, room.width}) {
      const int j = i + d;
      if (room.cells[j] != '#' && !seen[j]) {
        seen[j] = true;
        todo.push_back(j);
      }
    }
  }
  return count == floors;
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

Room makeRoom(std::mt19937& random, int width, int height, double density) {
  Room room;
  room.width = width;
  room.height = height;
  room.cells.assign(width * height, ' ');
  for (int c = 0; c < width; ++c) room.at(c, 0) = room.at(c, height - 1) = '#';
  for (int r = 0; r < height; ++r) room.at(0, r) = room.at(width - 1, r) = '#';
  // Cut wall blocks off some corners so that not every room is a rectangle.
  for (int corner = 0; corner < 4; ++corner) {
    if (random() % 2 != 0) continue;
    const int w = 1 + static_cast<int>(random() % std::max(1, (width - 2) / 3));
    const int h = 1 + static_cast<int>(random() % std::max(1, (height - 2) / 3));
    for (int r = 0; r < h; ++r) {
      for (int c = 0; c < w; ++c) {
        room.at(corner % 2 ? width - 2 - c : 1 + c, corner / 2 ? height - 2 - r : 1 + r) = '#';
      }
    }
  }
  const int interior = (width - 2) * (height - 2);
  int walls = 0, tries = 0;
  while (walls < density * interior && tries++ < 4000) {
    const auto& piece = pieces[random() % pieces.size()];
    const int c0 = 1 + static_cast<int>(random() % (width - 2));
    const int r0 = 1 + static_cast<int>(random() % (height - 2));
    std::vector<int> placed;
    for (auto [dc, dr] : piece) {
      const int c = c0 + dc, r = r0 + dr;
      if (c >= width - 1 || r >= height - 1 || room.at(c, r) == '#') continue;
      room.at(c, r) = '#';
      placed.push_back(r * width + c);
    }
    if (!connected(room)) {
      for (int i : placed) room.cells[i] = ' ';
    } else {
      walls += static_cast<int>(placed.size());
    }
  }
  // Fill the dead ends: cells with three walls around them, until none is left.
  for (int pass = 0; pass < width * height; ++pass) {
    bool filled = false;
    for (int r = 1; r < height - 1; ++r) {
      for (int c = 1; c < width - 1; ++c) {
        if (room.at(c, r) == '#') continue;
        const int around = (room.at(c - 1, r) == '#') + (room.at(c + 1, r) == '#') +
                           (room.at(c, r - 1) == '#') + (room.at(c, r + 1) == '#');
        if (around >= 3) {
          room.at(c, r) = '#';
          filled = true;
        }
      }
    }
    if (!filled) break;
  }
  return room;
}

// Backwards search over pulls. A state is the sorted box cells and the smallest cell of the
// player's region.
class Puller {
 public:
  explicit Puller(const Room& room) : room_(room), n_(room.width * room.height) {}

  struct Result {
    int pushes = 0;
    std::vector<int> boxes;
    int player = -1;
    std::string solution;
    int boxChanges = 0;  // how often the solution turns to another box
  };

  bool run(const std::vector<int>& goals, long maxStates, std::mt19937& random, Result& out) {
    goals_ = goals;
    std::vector<int> boxes = goals;
    std::sort(boxes.begin(), boxes.end());
    // One start state per player region of the solved position.
    std::vector<bool> covered(n_, false);
    for (int i : goals) covered[i] = true;
    for (int i = 0; i < n_; ++i) {
      if (room_.cells[i] == '#' || covered[i]) continue;
      std::vector<int> region = regionOf(boxes, i);
      for (int j : region) covered[j] = true;
      add(boxes, region.front(), i, -1, -1, 0);
    }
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
    return std::vector<int>(boxes_.begin() + s * goals_.size(),
                            boxes_.begin() + (s + 1) * goals_.size());
  }
  bool isGoal(int cell) const {
    return std::find(goals_.begin(), goals_.end(), cell) != goals_.end();
  }

  std::vector<int> regionOf(const std::vector<int>& boxes, int from) const {
    std::vector<bool> blocked(n_, false);
    for (int b : boxes) blocked[b] = true;
    std::vector<int> region{from};
    std::vector<bool> seen(n_, false);
    seen[from] = true;
    for (size_t at = 0; at < region.size(); ++at) {
      for (int d : {-1, 1, -room_.width, room_.width}) {
        const int j = region[at] + d;
        if (room_.cells[j] == '#' || blocked[j] || seen[j]) continue;
        seen[j] = true;
        region.push_back(j);
      }
    }
    std::sort(region.begin(), region.end());
    return region;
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
    const std::vector<int> region = regionOf(boxes, players_[s]);
    std::vector<bool> reach(n_, false), box(n_, false);
    for (int i : region) reach[i] = true;
    for (int b : boxes) box[b] = true;
    for (size_t i = 0; i < boxes.size(); ++i) {
      for (int d : {-1, 1, -room_.width, room_.width}) {
        const int b = boxes[i], p = b + d, q = b + 2 * d;
        if (!reach[p] || q < 0 || q >= n_ || room_.cells[q] == '#' || box[q]) continue;
        std::vector<int> next = boxes;
        next[i] = p;
        std::sort(next.begin(), next.end());
        const std::vector<int> nextRegion = regionOf(next, q);
        add(next, nextRegion.front(), q, s, p, depth_[s] + 1);
      }
    }
  }

  bool usable(int s) const {
    for (int b : boxesOf(s)) {
      if (isGoal(b)) return false;
    }
    return playerCellOf(s) >= 0;
  }

  // The player's start cell: where the last pull left it, or another cell of its region that is
  // not a goal.
  int playerCellOf(int s) const {
    if (!isGoal(players_[s])) return players_[s];
    for (int i : regionOf(boxesOf(s), players_[s])) {
      if (!isGoal(i)) return i;
    }
    return -1;
  }

  int boxChangesOf(int s) const {
    int changes = 0, last = -1;
    for (int t = s; parents_[t] >= 0; t = parents_[t]) {
      // Forward, the box at movedTo_[t] goes back to where it came from; track the cell it
      // leaves as the box's identity along the chain.
      const int cell = movedTo_[t];
      if (last >= 0 && cell != last) ++changes;
      last = pulledFrom(t);
    }
    return changes;
  }

  // The cell the pulled box stood on before the pull that made state t.
  int pulledFrom(int t) const {
    const std::vector<int> a = boxesOf(parents_[t]), b = boxesOf(t);
    for (int cell : a) {
      if (!std::binary_search(b.begin(), b.end(), cell)) return cell;
    }
    return -1;
  }

  std::string walk(const std::vector<int>& boxes, int from, int to) const {
    std::vector<int> distance(n_, -1);
    std::vector<bool> box(n_, false);
    for (int b : boxes) box[b] = true;
    std::vector<int> queue{to};
    distance[to] = 0;
    for (size_t at = 0; at < queue.size(); ++at) {
      for (int d : {-1, 1, -room_.width, room_.width}) {
        const int j = queue[at] + d;
        if (room_.cells[j] == '#' || box[j] || distance[j] >= 0) continue;
        distance[j] = distance[queue[at]] + 1;
        queue.push_back(j);
      }
    }
    std::string out;
    for (int at = from; at != to;) {
      for (auto [d, letter] : {std::pair{-room_.width, 'u'}, std::pair{room_.width, 'd'},
                               std::pair{-1, 'l'}, std::pair{1, 'r'}}) {
        const int j = at + d;
        if (distance[j] >= 0 && distance[j] == distance[at] - 1) {
          out += letter;
          at = j;
          break;
        }
      }
    }
    return out;
  }

  // Forward solution from state s: each pull undone as a push, with the walks between.
  std::string solutionOf(int s) const {
    std::string out;
    int player = playerCellOf(s);
    for (int t = s; parents_[t] >= 0; t = parents_[t]) {
      const int boxCell = movedTo_[t], target = pulledFrom(t);
      const int d = target - boxCell;
      out += walk(boxesOf(t), player, boxCell - d);
      out += d == -room_.width ? 'U' : d == room_.width ? 'D' : d == -1 ? 'L' : 'R';
      player = boxCell;
    }
    return out;
  }

  const Room& room_;
  int n_;
  std::vector<int> goals_;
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
                 "With --rooms, the walls and goals of each level in ROOMS.txt are used instead\n"
                 "of random ones (its boxes and player are ignored), N times each.\n");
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
  auto emit = [&](const Room& room, const std::vector<int>& goals, const Puller::Result& result,
                  const std::string& title) {
    const int width = room.width, height = room.height;
    std::vector<char> cells = room.cells;
    for (int g : goals) cells[g] = '.';
    for (int b : result.boxes) cells[b] = '$';
    cells[result.player] = '@';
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
    out += "\n";
    for (int r = 0; r < height; ++r) {
      std::string row(cells.begin() + r * width, cells.begin() + (r + 1) * width);
      while (!row.empty() && row.back() == ' ') row.pop_back();
      out += row + "\n";
    }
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
      Room room;
      room.height = static_cast<int>(level.rows.size());
      for (const std::string& row : level.rows) {
        room.width = std::max(room.width, static_cast<int>(row.size()));
      }
      room.cells.assign(size_t(room.width * room.height), '#');
      std::vector<int> goals;
      for (int r = 0; r < room.height; ++r) {
        const std::string& row = level.rows[size_t(r)];
        for (int c = 0; c < static_cast<int>(row.size()); ++c) {
          const char ch = row[size_t(c)];
          if (ch != '#') room.at(c, r) = ' ';
          if (ch == '.' || ch == '*' || ch == '+') goals.push_back(r * room.width + c);
        }
      }
      // Only the floor connected to the goals belongs to the room; the rest is wall.
      std::vector<bool> inside(room.cells.size(), false);
      std::vector<int> todo = goals;
      for (int g : goals) inside[size_t(g)] = true;
      while (!todo.empty()) {
        const int at = todo.back();
        todo.pop_back();
        for (int d : {-room.width, room.width, -1, 1}) {
          const int next = at + d;
          if (next < 0 || next >= static_cast<int>(room.cells.size()) || inside[size_t(next)] ||
              room.cells[size_t(next)] == '#')
            continue;
          inside[size_t(next)] = true;
          todo.push_back(next);
        }
      }
      for (size_t i = 0; i < room.cells.size(); ++i) {
        if (!inside[i]) room.cells[i] = '#';
      }
      for (int seed = 0; seed < count; ++seed) {
        Puller puller(room);
        Puller::Result result;
        if (puller.run(goals, states, random, result) && result.pushes >= minPushes) {
          emit(room, goals, result, level.title + " " + std::to_string(seed));
        }
      }
    }
    writeFile(args[0], out);
    return 0;
  }
  for (int attempt = 0; made < count && attempt < count * 20; ++attempt) {
    const Room room = makeRoom(random, width, height, walls);
    std::vector<int> floors;
    for (int i = 0; i < width * height; ++i) {
      if (room.cells[i] != '#') floors.push_back(i);
    }
    if (static_cast<int>(floors.size()) < boxes * 3 + 4) continue;
    std::shuffle(floors.begin(), floors.end(), random);
    std::vector<int> goals(floors.begin(), floors.begin() + boxes);
    Puller puller(room);
    Puller::Result result;
    if (!puller.run(goals, states, random, result) || result.pushes < minPushes) continue;
    emit(room, goals, result,
         "g" + std::to_string(intArg(args, "--seed", 1)) + "-" + std::to_string(attempt));
  }
  writeFile(args[0], out);
  return 0;
}

}  // namespace tools
