// SPDX-License-Identifier: GPL-3.0-or-later
// The solver's techniques, each on a small room where it decides: PI-corrals, the pattern table,
// goal rooms and their packing order, and the searches that use them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "board.h"
#include "deadlock.h"
#include "levels.h"
#include "map_grid.h"
#include "packing.h"
#include "pull_search.h"
#include "solver.h"

namespace {

tools::LoadedField fieldOf(const std::string& text) {
  const std::vector<tools::Level> levels = tools::parseLevels(text);
  EXPECT_EQ(levels.size(), 1u);
  std::string reason;
  const tools::Record record = tools::recordOfLevel(levels.at(0), reason);
  EXPECT_EQ(reason, "");
  return tools::loadRecord(record);
}

// A field's board with its objects placed and the You's walk done.
struct Position {
  explicit Position(const std::string& text) : field(fieldOf(text)) {
    board = tools::boardOfGrid(field.grid, boxes);
    for (size_t i = 0; i < boxes.size(); ++i) boxAt[boxes[i]] = int16_t(i + 1);
    const shared::CellPos you = shared::cellOfPosition(field.startX, field.startY);
    player = tools::boardIndex(you.column, you.row);
    walker.walk(board, boxAt, player);
  }
  tools::LoadedField field;
  tools::Board board;
  std::vector<uint16_t> boxes;
  tools::Occupancy boxAt{};
  tools::Walker walker;
  int player = 0;
};

// A row of objects over a row of destinations, closing them off, and a loose object above.
const char* const rowOverDestinations =
    "#########\n"
    "#@   $ .#\n"
    "#       #\n"
    "#$$$$$$$#\n"
    "#.......#\n"
    "#########\n";

int rowOf(int cell) {
  return cell / tools::boardWidth;
}

TEST(Corral, OnlyThePushesIntoAPiCorralAreTried) {
  // The row of objects closes off the destinations below it: every rim object can only go down,
  // and the You reaches each of those pushes, so the loose object above can wait.
  const Position p(rowOverDestinations);
  tools::CorralFinder corrals(p.board);
  const std::vector<tools::Push>& pushes = corrals.pushes(p.boxAt, p.walker);
  ASSERT_EQ(pushes.size(), 7u);
  for (const tools::Push& push : pushes) {
    EXPECT_EQ(push.direction, int(shared::Direction::down));
    EXPECT_EQ(rowOf(push.cell), rowOf(p.boxes.back()));
  }
  // An object of the rim that can be pushed out sideways spoils the corral; so does a corral
  // whose rim stands on destinations with none inside.
  for (const char* map : {"#######\n#@   .#\n# $$  #\n##.####\n#######\n",
                          "#######\n#@    #\n# $  .#\n##***##\n##   ##\n#######\n"}) {
    SCOPED_TRACE(map);
    const std::vector<tools::Level> levels = tools::parseLevels(map);
    // The second map stores objects on destinations, which a field cannot: build it by hand.
    if (std::string(map).find('*') != std::string::npos) {
      const MapGrid layout = gridOfMap(levels.at(0).rows);
      std::vector<uint16_t> boxes;
      const tools::Board board = tools::boardOfGrid(layout.grid, boxes);
      tools::Occupancy boxAt{};
      for (uint16_t b : boxes) boxAt[b] = 1;
      tools::Walker walker;
      walker.walk(board, boxAt, tools::boardIndex(layout.column, layout.row));
      tools::CorralFinder corrals(board);
      EXPECT_TRUE(corrals.pushes(boxAt, walker).empty());
    } else {
      const Position q(map);
      tools::CorralFinder corrals(q.board);
      EXPECT_TRUE(corrals.pushes(q.boxAt, q.walker).empty());
    }
  }
}

TEST(Corral, ACorralWhoseObjectsCannotBeSolvedIsLost) {
  // The right object of the pair can go only down into the area below, which has no destination
  // and which the You can enter only past it: nothing but the corral's own search sees the loss.
  const Position lost(
      "########\n"
      "#    ###\n"
      "##. @ .#\n"
      "##  $$##\n"
      "#  ##  #\n"
      "# #    #\n"
      "########\n");
  tools::CorralFinder corrals(lost.board);
  ASSERT_EQ(corrals.pushes(lost.boxAt, lost.walker).size(), 1u);
  EXPECT_TRUE(corrals.lost(lost.walker));
  tools::PatternTable table(lost.board);
  tools::FreezeTest freeze(lost.board, lost.boxAt);
  for (uint16_t b : lost.boxes) {
    EXPECT_FALSE(table.deadlocked(lost.boxAt, b));
    EXPECT_FALSE(freeze.deadlocked(b));
  }
  EXPECT_LT(tools::pushLowerBound(lost.field.grid), tools::unreachable);
  tools::SolverLimits limits;
  limits.search = tools::SearchKind::pushes;
  const tools::SolverResult result =
      tools::solveGrid(lost.field.grid, lost.field.startX, lost.field.startY, limits);
  EXPECT_EQ(result.status, tools::SolverStatus::unsolvable);
  EXPECT_EQ(result.nodes, 1);  // cut at the start
  // The row of objects above the destinations fills them, one push each.
  const Position fine(rowOverDestinations);
  tools::CorralFinder fineCorrals(fine.board);
  ASSERT_FALSE(fineCorrals.pushes(fine.boxAt, fine.walker).empty());
  EXPECT_FALSE(fineCorrals.lost(fine.walker));
}

TEST(PatternTable, JudgesSmallPatternsOnce) {
  // The destinations on the top row keep the cells along its wall alive for a lone object.
  const struct {
    const char* map;
    bool lost, frozen;  // frozen: the freeze test sees it too
  } cases[] = {
      // Two objects side by side against a wall, off their destinations: neither moves again.
      {"########\n#. $$ .#\n#   @  #\n########\n", true, true},
      // With a gap between them each can still be pushed along the wall.
      {"########\n#.$  $.#\n#   @  #\n########\n", false, false},
      // A pair in the open is no loss either.
      {"#########\n#  ..   #\n#  $$ @ #\n#       #\n#########\n", false, false},
      // Neither object is frozen, but each can reach only the corner destination, the one
      // beside the top wall only along it and the other only up the left wall.
      {"########\n#.$ #  #\n#$    .#\n#    @ #\n########\n", true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.map);
    const Position p(c.map);
    tools::PatternTable table(p.board);
    EXPECT_EQ(table.deadlocked(p.boxAt, p.boxes.front()), c.lost);
    const size_t judged = table.size();
    table.deadlocked(p.boxAt, p.boxes.front());
    EXPECT_EQ(table.size(), judged);  // remembered, not judged again
    tools::FreezeTest freeze(p.board, p.boxAt);
    EXPECT_EQ(freeze.deadlocked(p.boxes.front()) || freeze.deadlocked(p.boxes.back()), c.frozen);
  }
}

TEST(FrozenGoals, AnObjectFrozenOnADestinationCanCutOthersOff) {
  // The destinations up the left corridor are filled by pushes up from the corner destination at
  // its foot; an object frozen in that corner leaves them out of reach for good.
  const Position p(
      "#######\n"
      "#.#####\n"
      "#.#####\n"
      "#. $  #\n"
      "#.$$$ #\n"
      "##   @#\n"
      "#######\n");
  const int corner = p.board.goals.back();
  tools::Occupancy boxAt = p.boxAt;
  tools::FrozenGoals frozen(p.board);
  EXPECT_FALSE(frozen.lost(boxAt, {}));
  boxAt[p.boxes.front()] = 0;
  boxAt[size_t(corner)] = 1;
  tools::FreezeTest freeze(p.board, boxAt);
  ASSERT_TRUE(freeze.frozen(corner));
  EXPECT_FALSE(freeze.deadlocked(corner));  // frozen on its destination: no loss by itself
  EXPECT_TRUE(frozen.lost(boxAt, {corner}));
}

TEST(GoalRoom, FillsTheDeepestDestinationFirst) {
  const Position p(
      "#########\n"
      "#@      #\n"
      "#  $ $  #\n"
      "#   $   #\n"
      "#### ####\n"
      "   #.#\n"
      "   #.#\n"
      "   #.#\n"
      "   ###\n");
  const std::vector<tools::GoalRoom> rooms = tools::goalRooms(p.board, p.boxes, p.player);
  ASSERT_EQ(rooms.size(), 1u);
  const tools::GoalRoom& room = rooms[0];
  ASSERT_EQ(room.order.size(), 3u);
  EXPECT_GT(rowOf(room.order[0]), rowOf(room.order[1]));
  EXPECT_GT(rowOf(room.order[1]), rowOf(room.order[2]));
  EXPECT_LT(rowOf(room.entrance), rowOf(room.order[2]));
  // A room with an object inside is no goal room: it cannot be filled in an order of its own.
  const Position q("#########\n#@      #\n#  $    #\n#### ####\n   #.#\n   #$#\n   #.#\n   ###\n");
  EXPECT_TRUE(tools::goalRooms(q.board, q.boxes, q.player).empty());
}

TEST(Solver, EverySearchSolvesWithAReplayableSolution) {
  // A tunnel, a goal room behind it and a corral: each search finds a solution that the move
  // rules accept; only the exact one promises the fewest moves.
  const char* maps[] = {
      "#########\n#@      #\n#  $ $  #\n#   $   #\n#### ####\n   #.#\n   #.#\n   #.#\n   ###\n",
      "#####\n#@  ######\n# $      .#\n#  ########\n####\n",
      "#########\n#@   $ .#\n#       #\n#$$$$$$$#\n#.......#\n#########\n",
  };
  for (const char* map : maps) {
    SCOPED_TRACE(map);
    const tools::LoadedField field = fieldOf(map);
    int pushes = -1;
    for (tools::SearchKind kind :
         {tools::SearchKind::exact, tools::SearchKind::pushes, tools::SearchKind::features,
          tools::SearchKind::pulls, tools::SearchKind::featuresAndPulls}) {
      tools::SolverLimits limits;
      limits.search = kind;
      const tools::SolverResult r =
          tools::solveGrid(field.grid, field.startX, field.startY, limits);
      ASSERT_EQ(r.status, tools::SolverStatus::solved) << r.method;
      EXPECT_EQ(tools::replaySolution(field, r.solution), "") << r.method;
      EXPECT_EQ(r.moves, int(r.solution.size()));
      if (pushes < 0) pushes = r.pushes;
      if (kind == tools::SearchKind::exact || kind == tools::SearchKind::pushes) {
        EXPECT_EQ(r.pushes, pushes) << r.method;
      }
      EXPECT_GE(r.pushes, pushes) << r.method;
    }
  }
}

TEST(PullSearch, FillsARowOfDestinationsBackwards) {
  // Two rows of objects over and under a corridor of destinations, filled through the gaps:
  // backwards each pull off its end frees the next. (Forwards the feature search now fills it
  // as fast, taking each object straight to the next destination of the packing order.)
  const char* map =
      "#############\n#@          #\n# $ $ $ $ $ #\n## # # # # ##\n#.....      #\n"
      "## # # # # ##\n# $ $ $ $ $ #\n#           #\n#####.....###\n#############\n";
  const tools::LoadedField field = fieldOf(map);
  tools::SolverLimits limits;
  limits.search = tools::SearchKind::pulls;
  const tools::SolverResult pulls =
      tools::solveGrid(field.grid, field.startX, field.startY, limits);
  ASSERT_EQ(pulls.status, tools::SolverStatus::solved);
  EXPECT_EQ(tools::replaySolution(field, pulls.solution), "");

  // Taken up again stretch by stretch, each ended by the clock or by the count of states it
  // holds, the search goes on where it stopped: the same solution.
  const Position p(map);
  for (const bool byStates : {false, true}) {
    SCOPED_TRACE(byStates ? "by states" : "by the clock");
    tools::PullSearch search(p.board, p.boxes, p.player, tools::SolverLimits{});
    tools::SolverResult stretch;
    size_t stretches = 0;
    do {
      ++stretches;
      stretch = byStates ? search.run(std::chrono::steady_clock::time_point::max(), 20 * stretches)
                         : search.run(std::chrono::steady_clock::now());
    } while (stretch.status != tools::SolverStatus::solved &&
             stretch.limit == (byStates ? "turn" : "time limit"));
    EXPECT_GT(stretches, 1u);
    EXPECT_EQ(stretch.solution, pulls.solution);
    EXPECT_EQ(stretch.nodes, pulls.nodes);
  }
}

TEST(PullSearch, MeetsTheFeatureSearchHalfWay) {
  // Four objects to take down through the gaps to a row of destinations. With six states each,
  // neither search gets there alone (the feature search, taking each object to its destination
  // in one move, needs eight); by turns, a position that both reach joins them.
  const tools::LoadedField field =
      fieldOf("###########\n#@        #\n# $ $ $ $ #\n## # # # ##\n#....     #\n###########\n");
  tools::SolverLimits limits;
  limits.maxNodes = 6;
  for (tools::SearchKind kind : {tools::SearchKind::features, tools::SearchKind::pulls}) {
    limits.search = kind;
    EXPECT_NE(tools::solveGrid(field.grid, field.startX, field.startY, limits).status,
              tools::SolverStatus::solved);
  }
  limits.search = tools::SearchKind::featuresAndPulls;
  const tools::SolverResult both = tools::solveGrid(field.grid, field.startX, field.startY, limits);
  ASSERT_EQ(both.status, tools::SolverStatus::solved);
  EXPECT_EQ(both.method, "feature and pull searches met: not the fewest pushes");
  EXPECT_EQ(tools::replaySolution(field, both.solution), "");
  EXPECT_EQ(both.moves, int(both.solution.size()));
}

TEST(FeatureSearch, TakesAnObjectStraightToTheNextDestinationInPackingOrder) {
  // Four objects across a room from a column of destinations, open along its side (no goal
  // room): a push at a time the feature search expands 36 positions; each object taken in one
  // move to a free destination next in the packing order, one position each.
  const tools::LoadedField field = fieldOf(
      "###########\n#.  #     #\n#.  # $ $ #\n#.        #\n#.  # $ $ #\n#   #    @#\n"
      "###########\n");
  tools::SolverLimits limits;
  limits.search = tools::SearchKind::features;
  const tools::SolverResult r = tools::solveGrid(field.grid, field.startX, field.startY, limits);
  ASSERT_EQ(r.status, tools::SolverStatus::solved);
  EXPECT_EQ(tools::replaySolution(field, r.solution), "");
  EXPECT_LE(r.nodes, 5);
}

TEST(FeatureSearch, GivesObjectsOutOfPlanTheirOwnTurns) {
  // Two objects stand on destinations at the start, out of packing order: they bar the way to
  // the two at the top left, which fill first. Taking them off costs pushes and packs nothing,
  // so with only the packing feature the search tries the loose objects first (89 positions);
  // with the objects out of plan as a feature of their own, 28.
  const MapGrid layout = gridOfMap({
      "##########",
      "#...#    #",
      "# .* $ # #",
      "#  * $ # #",
      "#  . # # #",
      "# $$ ##@ #",
      "#      $ #",
      "#  ##    #",
      "#        #",
      "##########",
  });
  tools::SolverLimits limits;
  limits.search = tools::SearchKind::features;
  int x = shared::cellX(layout.column), y = shared::cellY(layout.row);
  const tools::SolverResult r = tools::solveGrid(layout.grid, x, y, limits);
  ASSERT_EQ(r.status, tools::SolverStatus::solved);
  EXPECT_LE(r.nodes, 40);
  // The moves, played, leave every object on a destination (played here, not by replaySolution,
  // which counts placed objects from none: two start placed).
  shared::Grid grid = layout.grid;
  int placed = 0;
  for (char letter : r.solution) {
    shared::Direction d;
    ASSERT_TRUE(tools::directionOfLetter(letter, d)) << letter;
    ASSERT_NE(shared::applyMove(grid, x, y, placed, d).kind, shared::MoveKind::blocked);
  }
  for (const auto& column : grid) {
    for (int16_t cell : column) EXPECT_NE(cell, shared::objectCell);
  }
}

TEST(Solver, SolveBestSaysWhichSearchFoundIt) {
  const tools::LoadedField field = fieldOf("#######\n#@ $ .#\n#######\n");
  const tools::SolverResult r =
      tools::solveBest(field.grid, field.startX, field.startY, tools::SolverLimits{});
  ASSERT_EQ(r.status, tools::SolverStatus::solved);
  EXPECT_EQ(r.method, "fewest pushes, then fewest moves");
}

TEST(OptimiseMoves, DetoursAreCutAndPushesKept) {
  const struct {
    const char* map;
    const char* solution;
    size_t moves;
  } cases[] = {
      {"#######\n#@ $ .#\n#######\n", "rRlrR", 3},
      {"#########\n#.$ @ $.#\n#########\n", "rllLrrrR", 6},
      // Already the fewest: kept as it is.
      {"#######\n#@ $ .#\n#######\n", "rRR", 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.map);
    const tools::LoadedField field = fieldOf(c.map);
    ASSERT_EQ(tools::replaySolution(field, c.solution), "");
    const std::string shorter =
        tools::optimiseMoves(field.grid, field.startX, field.startY, c.solution, 5);
    EXPECT_EQ(tools::replaySolution(field, shorter), "");
    EXPECT_EQ(shorter.size(), c.moves) << shorter;
  }
}

}  // namespace

TEST(Solver, ASearchThatGivesUpShowsThePositionNearestItsEnd) {
  const char* map =
      "#######\n"
      "#.  . #\n"
      "# $$  ##\n"
      "#  @ $.#\n"
      "##    ##\n"
      " ######\n";
  const Position p(map);
  EXPECT_EQ(tools::mapOf(p.board, p.boxes.data(), int(p.boxes.size()), p.player), map);
  tools::SolverLimits limits;
  limits.search = tools::SearchKind::featuresAndPulls;
  limits.maxNodes = 1;
  const tools::SolverResult r =
      tools::solveGrid(p.field.grid, p.field.startX, p.field.startY, limits);
  ASSERT_EQ(r.status, tools::SolverStatus::gaveUp);
  const size_t ahead = r.nearest.find("feature search: ");
  const size_t back = r.nearest.find("pull search: bound ");
  ASSERT_NE(ahead, std::string::npos);
  ASSERT_NE(back, std::string::npos);
  EXPECT_LT(ahead, back);
  EXPECT_NE(r.nearest.find("#######\n"), std::string::npos);
}
