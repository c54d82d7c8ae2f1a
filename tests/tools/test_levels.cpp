// SPDX-License-Identifier: GPL-3.0-or-later
// Level import and export, the solver, the demo file and the shipped level source.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "commands.h"
#include "demo.h"
#include "levels.h"
#include "solver.h"
#include "temp_dir.h"

namespace {

using tools::Level;
using tools::Record;

Level levelOf(const std::string& text) {
  const std::vector<Level> levels = tools::parseLevels(text);
  EXPECT_EQ(levels.size(), 1u);
  return levels.empty() ? Level{} : levels.front();
}

std::string reasonOf(const std::string& text) {
  std::string reason;
  const Record record = tools::recordOfLevel(levelOf(text), reason);
  EXPECT_TRUE(record.empty() == !reason.empty());
  return reason;
}

std::string rows(int count, const std::string& row) {
  std::string out;
  for (int i = 0; i < count; ++i) out += row + "\n";
  return out;
}

TEST(ImportLevels, RefusesBadLevelsWithTheirReason) {
  const std::string wide(22, '#');
  const struct {
    const char* name;
    std::string text;
    const char* reason;
  } cases[] = {
      {"too wide", wide + "\n#@$.                 #\n" + wide + "\n", "22 cells wide"},
      {"too tall", "#####\n#@$.#\n" + rows(21, "#   #") + "#####\n", "24 cells tall"},
      {"no player", "#####\n# $.#\n#####\n", "0 players"},
      {"two players", "######\n#@$.@#\n######\n", "2 players"},
      {"box on goal", "######\n#@$.*#\n######\n", "box on a goal"},
      {"player on goal", "#####\n#+$.#\n#####\n", "player on a goal"},
      {"more boxes than goals", "######\n#@$$.#\n######\n", "2 boxes but 1 goals"},
      {"more goals than boxes", "######\n#@$..#\n######\n", "1 boxes but 2 goals"},
      {"box out of reach", "#########\n#@$.#$ .#\n#########\n", "cannot reach"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_NE(reasonOf(c.text).find(c.reason), std::string::npos) << reasonOf(c.text);
  }
  // The largest field that fits is taken.
  const std::string edge(21, '#');
  EXPECT_EQ(reasonOf(edge + "\n" + "#@$.                #\n" + rows(20, "#                   #") +
                     edge + "\n"),
            "");
}

TEST(ImportLevels, CommandNamesTheLevelAndWritesNothing) {
  const testsupport::TempDir scratch;
  const std::filesystem::path& dir = scratch.path();
  const std::string source = (dir / "bad.txt").string(), out = (dir / "out.fld").string();
  std::filesystem::remove(out);
  tools::writeFile(source,
                   "#####\n#@$.#\n#####\nTitle: Fine\n\n#####\n#@*.#\n#####\nTitle: Broken\n");
  testing::internal::CaptureStderr();
  EXPECT_EQ(tools::importLevels({source, out}), 1);
  const std::string messages = testing::internal::GetCapturedStderr();
  EXPECT_NE(messages.find("level 2 \"Broken\""), std::string::npos) << messages;
  EXPECT_NE(messages.find("box on a goal"), std::string::npos) << messages;
  EXPECT_FALSE(std::filesystem::exists(out));
  // With --fitting the level that fits is written and the refused one is still named.
  testing::internal::CaptureStderr();
  testing::internal::CaptureStdout();
  EXPECT_EQ(tools::importLevels({"--fitting", source, out}), 0);
  EXPECT_NE(testing::internal::GetCapturedStdout().find("1 of 2 levels refused"),
            std::string::npos);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("level 2 \"Broken\" refused"),
            std::string::npos);
  EXPECT_EQ(std::filesystem::file_size(out), 1u * tools::recordSize);
  std::filesystem::remove(out);
  // Without the broken level the file is written: one record per level.
  tools::writeFile(source, "#####\n#@$.#\n#####\nTitle: Fine\n\n######\n#@$ .#\n######\n");
  testing::internal::CaptureStdout();
  EXPECT_EQ(tools::importLevels({source, out}), 0);
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(std::filesystem::file_size(out), 2u * tools::recordSize);
}

TEST(ImportLevels, CentresTheFieldAndMarksTheOutside) {
  // Floor written three ways; the floor cell beyond the inner wall cannot be reached.
  const Level level = levelOf(
      "; a comment\n"
      "  #####\n"
      "###-_ #\n"
      "#@$ .##\n"
      "# #### \n"
      "# # #\n"
      "###\n"
      "Title: Centred\n"
      "Solution: rR\n"
      "uldr\n");
  EXPECT_EQ(level.title, "Centred");
  EXPECT_EQ(level.solution, "rRuldr");
  std::string reason;
  const Record record = tools::recordOfLevel(level, reason);
  ASSERT_EQ(record.size(), 483u) << reason;
  // 7 x 6 cells: left column (21 - 7) / 2 = 7, top row (23 - 6) / 2 = 8 (0-based).
  auto at = [&](int column, int row) { return record[(8 + row) * 21 + 7 + column]; };
  EXPECT_EQ(at(0, 0), '!');
  EXPECT_EQ(at(2, 0), '1');
  EXPECT_EQ(at(3, 1), '0');
  EXPECT_EQ(at(1, 2), '4');
  EXPECT_EQ(at(2, 2), '2');
  EXPECT_EQ(at(4, 2), '3');
  EXPECT_EQ(at(1, 4), '0');
  EXPECT_EQ(at(3, 4), '!');  // floor out of reach
  EXPECT_EQ(record[0], '!');
  EXPECT_EQ(std::count(record.begin(), record.end(), '!'), 483 - 32);
  // Export gives the map back, with every floor as a blank.
  const Level back = tools::levelOfRecord(record);
  EXPECT_EQ(back.rows,
            (std::vector<std::string>{"  #####", "###   #", "#@$ .##", "# ####", "# # #", "###"}));
  // Imported again, the exported level gives the same record, even with a blank margin.
  Level padded = back;
  for (std::string& row : padded.rows) row = "   " + row;
  padded.rows.insert(padded.rows.begin(), "");
  EXPECT_EQ(tools::recordOfLevel(padded, reason), record);
}

TEST(ImportLevels, EnclosedHolesAreStoredAsWallAndRefusedAsOutside) {
  // The hole in the middle cannot be reached and touches only walls: it is stored as wall, so
  // it does not show as a black room. The floor outside the right wall reaches the edge.
  const Level level = levelOf(
      "#######\n"
      "#@$ . #-\n"
      "# ### #\n"
      "# # # #\n"
      "# ### #\n"
      "#     #\n"
      "#######\n");
  std::string reason;
  Record record = tools::recordOfLevel(level, reason);
  ASSERT_EQ(record.size(), 483u) << reason;
  // 7 x 7 cells used: left column (21 - 7) / 2 = 7, top row (23 - 7) / 2 = 8 (0-based).
  auto at = [&](int column, int row) -> char& { return record[(8 + row) * 21 + 7 + column]; };
  EXPECT_EQ(at(3, 3), '1');
  EXPECT_EQ(at(7, 1), '!');
  EXPECT_TRUE(tools::enclosedOutside(record).empty());
  // A field file that stores the hole as outside is refused by the content check.
  at(3, 3) = '!';
  const auto pockets = tools::enclosedOutside(record);
  ASSERT_EQ(pockets.size(), 1u);
  EXPECT_EQ(pockets[0], std::make_pair(8 + 3 + 1, 7 + 3 + 1));
}

TEST(ImportLevels, LoadsAsTheGameDoes) {
  std::string reason;
  const Record record = tools::recordOfLevel(levelOf("#####\n#@$.#\n#####\n"), reason);
  const tools::LoadedField field = tools::loadRecord(record);
  EXPECT_EQ(field.objectCount, 1);
  const shared::CellPos you = shared::cellOfPosition(field.startX, field.startY);
  EXPECT_EQ(you, (shared::CellPos{10, 12}));
  EXPECT_EQ(field.grid[10][12], shared::floorCell);
  EXPECT_EQ(field.grid[11][12], shared::objectCell);
  EXPECT_EQ(field.grid[12][12], shared::destinationCell);
  EXPECT_EQ(field.grid[1][1], shared::wallCell);
  EXPECT_EQ(tools::replaySolution(field, "R"), "");
  EXPECT_NE(tools::replaySolution(field, "l").find("blocked"), std::string::npos);
  EXPECT_NE(tools::replaySolution(field, "Rl").find("solved after move 1"), std::string::npos);
}

tools::LoadedField fieldOf(const std::string& text) {
  std::string reason;
  const Record record = tools::recordOfLevel(levelOf(text), reason);
  EXPECT_EQ(reason, "");
  return tools::loadRecord(record);
}

TEST(Solver, FindsFewestPushesThenFewestMoves) {
  const struct {
    const char* map;
    int pushes, moves;
  } cases[] = {
      {"#######\n#@ $ .#\n#######\n", 2, 3},
      // The player has to walk round to the far side of the box.
      {"#######\n#@    #\n# ### #\n#.$   #\n#######\n", 1, 9},
      {"#######\n#.$ $.#\n#  @  #\n#######\n", 2, 4},
      {"  ####\n###  #\n#.$ @#\n# $# #\n#.   #\n######\n", 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.map);
    const tools::LoadedField field = fieldOf(c.map);
    const tools::SolverResult r = tools::solveGrid(field.grid, field.startX, field.startY, {});
    ASSERT_EQ(r.status, tools::SolverStatus::solved);
    EXPECT_EQ(tools::replaySolution(field, r.solution), "");
    EXPECT_EQ(r.moves, static_cast<int>(r.solution.size()));
    if (c.pushes > 0) {
      EXPECT_EQ(r.pushes, c.pushes);
      EXPECT_EQ(r.moves, c.moves);
    }
    // The merged search finds as few pushes.
    tools::SolverLimits merged;
    merged.search = tools::SearchKind::pushes;
    const tools::SolverResult m = tools::solveGrid(field.grid, field.startX, field.startY, merged);
    ASSERT_EQ(m.status, tools::SolverStatus::solved);
    EXPECT_EQ(m.pushes, r.pushes);
    EXPECT_GE(m.moves, r.moves);
    EXPECT_EQ(tools::replaySolution(field, m.solution), "");
  }
}

TEST(Solver, ReportsUnsolvableAndGivingUp) {
  // A box in a corner, two boxes frozen against a wall, a box that can never reach the goal.
  for (const char* map :
       {"#####\n#$  #\n#@ .#\n#####\n", "#######\n#.  . #\n# @   #\n#  $$ #\n#######\n",
        "######\n#@   #\n##$# #\n#. # #\n######\n"}) {
    SCOPED_TRACE(map);
    const tools::LoadedField field = fieldOf(map);
    EXPECT_EQ(tools::solveGrid(field.grid, field.startX, field.startY, {}).status,
              tools::SolverStatus::unsolvable);
  }
  const tools::LoadedField field =
      fieldOf("#########\n#@      #\n# $ $ $ #\n#       #\n# . . . #\n#########\n");
  tools::SolverLimits tight;
  tight.maxNodes = 20;
  const tools::SolverResult r = tools::solveGrid(field.grid, field.startX, field.startY, tight);
  EXPECT_EQ(r.status, tools::SolverStatus::gaveUp);
  EXPECT_EQ(r.limit, "node limit");
}

TEST(Solver, BoundAssignsEachObjectItsOwnDestination) {
  // Both objects lie next to the left destination; the sum of nearest destinations would say 2,
  // the assignment sends one of them to the far destination. No assignment: no solution.
  const struct {
    const char* map;
    int bound;
  } cases[] = {
      {"##########\n#.$$    .#\n#   @    #\n##########\n", 1 + 5},
      {"#######\n#@ $ .#\n#######\n", 2},
      // The object cannot be pushed down: nobody can stand above it.
      {"######\n#@$  #\n##.###\n######\n", -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.map);
    const tools::LoadedField field = fieldOf(c.map);
    if (c.bound < 0) {
      EXPECT_GE(tools::pushLowerBound(field.grid), 1000);
    } else {
      EXPECT_EQ(tools::pushLowerBound(field.grid), c.bound);
    }
  }
}

TEST(RateLevels, NaivePlayIsGradedByTheObjectsItGetsHome) {
  struct Case {
    const char* map;
    double placed, solved;
  };
  const Case cases[] = {
      // Open room: any order works.
      {"#######\n#.$ $.#\n#  @  #\n#######\n", 1.0, 1.0},
      // Back room: the near object must first go to the far destination, or it blocks the way
      // of the other; pushing each to its nearest free destination never places one.
      {" #####\n##   ##\n# $ $@#\n# .####\n#  #\n# .#\n####\n", 0.0, 0.0},
      // Pantry: whichever object goes first takes the destination the other needs, so naive
      // play always gets exactly one of two home.
      {" ######\n #. . #\n##  ###\n#    ###\n#    $@#\n#  $####\n#   #\n#####\n", 0.5, 0.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.map);
    const tools::NaivePlay naive = tools::naivePlay(fieldOf(c.map), 50);
    EXPECT_DOUBLE_EQ(naive.placed, c.placed);
    EXPECT_DOUBLE_EQ(naive.solved, c.solved);
  }
}

TEST(RateLevels, SolutionFiguresCountTheIdeasAPlayerNeeds) {
  struct Case {
    const char* map;
    const char* solution;
    int floor, used, pushes, moves, away, ordered, borrowed;
    bool block;
  };
  const Case cases[] = {
      // One push, nothing to think about.
      {"#####\n#@$.#\n#####\n", "R", 3, 3, 1, 1, 0, 0, 0, false},
      // Back room: the first object goes over the near destination to the far one (a run of
      // pushes away from a destination), the other waits beside the way (borrowed), and the near
      // destination must wait for the far one, which an object on it would cut off (ordered).
      // The four cells of the left column are never entered.
      {" #####\n##   ##\n# $ $@#\n# .####\n#  #\n# .#\n####\n", "LullDDDuuurrdLulD", 14, 10, 6, 17,
       1, 1, 1, false},
      // Destinations apart, a solid block of 3 x 2, one of 2 x 3, and five of those six.
      {"#######\n#.$.$.#\n#$ @ $#\n#.$.$.#\n#######\n", "", 15, 7, 0, 0, 0, 0, 0, false},
      {"#######\n#...  #\n#...$$#\n# @$$$#\n#$    #\n#######\n", "", 20, 7, 0, 0, 0, 0, 0, true},
      {"######\n#..$ #\n#..$@#\n#..$ #\n#$$$ #\n######\n", "", 16, 7, 0, 0, 0, 0, 0, true},
      {"######\n#..$ #\n#..$@#\n#.$$ #\n# $$.#\n######\n", "", 16, 7, 0, 0, 0, 0, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.map);
    const tools::SolutionFigures f = tools::solutionFigures(fieldOf(c.map), c.solution);
    EXPECT_EQ(f.floor, c.floor);
    EXPECT_EQ(f.used, c.used);
    EXPECT_EQ(f.pushes, c.pushes);
    EXPECT_EQ(f.moves, c.moves);
    EXPECT_EQ(f.away, c.away);
    EXPECT_EQ(f.ordered, c.ordered);
    EXPECT_EQ(f.borrowed, c.borrowed);
    EXPECT_EQ(f.destinationBlock, c.block);
  }
}

TEST(Demo, RecordingsAreFoundAsTheGameSearchesThem) {
  std::vector<std::string> solutions;
  for (int i = 1; i <= 20; ++i) solutions.push_back(std::string(i * 7, "uDlR"[i % 4]));
  const std::string demo = tools::buildDemo(solutions);
  for (int n = 1; n <= 20; ++n) {
    SCOPED_TRACE(n);
    bool found = false;
    const std::string keys = shared::demoStepsOf(demo, n, found);
    ASSERT_TRUE(found);
    std::string steps;
    for (char ch : keys) {
      if (ch == '0' || ch == '1' || ch == '2') break;
      if (ch != '\r' && ch != '\n') steps += ch;
    }
    EXPECT_EQ(steps, std::string(n * 7, "HPKM"[n % 4]));
  }
  bool found = true;
  shared::demoStepsOf(demo, 21, found);
  EXPECT_FALSE(found);
  shared::demoStepsOf(demo, 30, found);
  EXPECT_FALSE(found);
  // Digits only in the markers, lines kept short.
  size_t digits = 0, longest = 0, line = 0;
  for (char ch : demo) {
    digits += ch >= '0' && ch <= '9';
    line = ch == '\n' ? 0 : line + 1;
    longest = std::max(longest, line);
  }
  EXPECT_EQ(digits, 40u);
  EXPECT_LE(longest, 80u);
}

TEST(ShippedLevels, EveryStoredSolutionSolvesItsField) {
  const std::vector<Level> levels =
      tools::readLevelFile(std::string(KRET_SOURCE_DIR) + "/data/levels/kret.txt");
  ASSERT_GE(levels.size(), 55u);
  std::set<Record> seen;
  std::vector<Record> records;
  std::vector<std::string> solutions;
  for (size_t i = 0; i < levels.size(); ++i) {
    SCOPED_TRACE(levels[i].name(static_cast<int>(i) + 1));
    std::string reason;
    const Record record = tools::recordOfLevel(levels[i], reason);
    ASSERT_EQ(reason, "");
    EXPECT_TRUE(seen.insert(record).second) << "the same field twice";
    EXPECT_EQ(tools::replaySolution(tools::loadRecord(record), levels[i].solution), "");
    records.push_back(record);
    solutions.push_back(levels[i].solution);
  }
  // What a player sees of the set: every field works its floor and is more than a walk, solid
  // blocks of destinations stay rare, and a good part of the fields use the area's size.
  int blocks = 0, large = 0;
  for (size_t i = 0; i < levels.size(); ++i) {
    SCOPED_TRACE(levels[i].name(static_cast<int>(i) + 1));
    const tools::SolutionFigures f =
        tools::solutionFigures(tools::loadRecord(records[i]), levels[i].solution);
    EXPECT_LE(f.idleShare(), 0.15);
    EXPECT_LE(f.movesPerPush(), 6.0);
    blocks += f.destinationBlock;
    size_t columns = 0;
    for (const std::string& row : levels[i].rows) columns = std::max(columns, row.size());
    large += columns > 14 || levels[i].rows.size() > 14;
  }
  EXPECT_LE(blocks, 4);
  EXPECT_GE(large, 10);
  // The demo of the first 20 fields, read as the game reads it.
  solutions.resize(shared::demoFieldCount);
  const std::string demo = tools::buildDemo(solutions);
  for (int n = 1; n <= shared::demoFieldCount; ++n) {
    SCOPED_TRACE(n);
    bool found = false;
    const std::string keys = shared::demoStepsOf(demo, n, found);
    ASSERT_TRUE(found);
    EXPECT_EQ(tools::playDemoKeys(tools::loadRecord(records[n - 1]), keys), "");
  }
  // The built data files are the ones made from this source.
  const std::string fieldFile = std::string(KRET_DATA_DIR) + "/krettot.fld";
  const std::string demoFile = std::string(KRET_DATA_DIR) + "/field.dmo";
  ASSERT_TRUE(std::filesystem::exists(fieldFile)) << fieldFile << " is not built";
  ASSERT_TRUE(std::filesystem::exists(demoFile)) << demoFile << " is not built";
  EXPECT_EQ(tools::readFieldFile(fieldFile), records);
  EXPECT_EQ(tools::readFile(demoFile), demo);
}

}  // namespace
