// SPDX-License-Identifier: GPL-3.0-or-later
// The level generators, generate-levels and walk-levels, on tiny rooms: every level they write
// is a field the game can store, its own solution solves it, and the solver proves the pushes
// written next to it. Both take a drawn room as the board of the floor joined to its destinations.
#include <gtest/gtest.h>

#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "board.h"
#include "commands.h"
#include "file_io.h"
#include "levels.h"
#include "solver.h"
#include "temp_dir.h"

namespace {

using tools::Level;

// Two destinations with room to pull the objects around them; the objects and You are ignored.
const char* const room =
    "########\n"
    "#      #\n"
    "# .  . #\n"
    "#  ##  #\n"
    "#      #\n"
    "#   @  #\n"
    "########\n"
    "Title: Tiny\n";

// The number after "pushes " in each comment line of a written level file, in order.
std::vector<int> pushesNoted(const std::string& text) {
  std::vector<int> out;
  size_t at = 0;
  while ((at = text.find("\n;", at)) != std::string::npos) {
    const size_t end = text.find('\n', at + 1);
    const std::string line = text.substr(at + 1, end - at - 1);
    const size_t p = line.find("pushes ");
    if (p != std::string::npos) out.push_back(std::stoi(line.substr(p + 7)));
    at = end;
  }
  return out;
}

// Checks every level of a written file and returns how many there are.
size_t checkWritten(const std::string& text, int objects) {
  const std::vector<Level> levels = tools::parseLevels(text);
  const std::vector<int> pushes = pushesNoted(text);
  EXPECT_EQ(pushes.size(), levels.size());
  for (size_t i = 0; i < levels.size() && i < pushes.size(); ++i) {
    SCOPED_TRACE(levels[i].name(static_cast<int>(i) + 1));
    EXPECT_NE(levels[i].title, "");
    std::string reason;
    const tools::Record record = tools::recordOfLevel(levels[i], reason);
    EXPECT_EQ(reason, "");
    if (record.empty()) continue;
    const tools::LoadedField field = tools::loadRecord(record);
    EXPECT_EQ(tools::replaySolution(field, levels[i].solution), "");
    int boxes = 0;
    for (const std::string& row : levels[i].rows) {
      for (char c : row) boxes += c == '$';
    }
    EXPECT_EQ(boxes, objects);
    tools::SolverLimits limits;
    limits.maxSeconds = 10;  // a guard only: these fields take milliseconds
    const tools::SolverResult r = tools::solveBest(field.grid, field.startX, field.startY, limits);
    EXPECT_EQ(r.status, tools::SolverStatus::solved);
    if (r.status == tools::SolverStatus::solved) {
      EXPECT_EQ(r.pushes, pushes[i]);
    }
  }
  return levels.size();
}

TEST(GenerateLevels, RandomAndDrawnRoomsGiveProvenLevelsRepeatably) {
  const testsupport::TempDir scratch;
  const std::string rooms = (scratch / "rooms.txt").string();
  tools::writeFile(rooms, room);
  const struct {
    const char* name;
    tools::Args options;
    int objects;
  } cases[] = {
      {"random rooms",
       {"--seed", "5", "--count", "3", "--width", "7", "--height", "7", "--boxes", "2", "--states",
        "20000", "--min-pushes", "4"},
       2},
      {"drawn room",
       {"--seed", "5", "--count", "2", "--rooms", rooms, "--states", "20000", "--min-pushes", "3"},
       2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string written[2];
    for (int run = 0; run < 2; ++run) {
      const std::string out = (scratch / ("out" + std::to_string(run) + ".txt")).string();
      tools::Args args{out};
      args.insert(args.end(), c.options.begin(), c.options.end());
      testing::internal::CaptureStderr();
      EXPECT_EQ(tools::generateLevels(args), 0);
      testing::internal::GetCapturedStderr();
      written[run] = tools::readFile(out);
    }
    EXPECT_EQ(written[0], written[1]) << "the same seed gave other levels";
    EXPECT_GE(checkWritten(written[0], c.objects), 1u) << written[0];
    std::set<std::vector<std::string>> maps;
    for (const Level& level : tools::parseLevels(written[0]))
      EXPECT_TRUE(maps.insert(level.rows).second) << "written twice:\n" << written[0];
  }
}

TEST(WalkLevels, WritesTheBestProvenPositionsOfEachRoom) {
  const testsupport::TempDir scratch;
  const std::string rooms = (scratch / "rooms.txt").string();
  const std::string out = (scratch / "out.txt").string();
  tools::writeFile(rooms, room);
  testing::internal::CaptureStderr();
  EXPECT_EQ(tools::walkLevels({rooms, out, "--seed", "3", "--walks", "200", "--solve", "6",
                               "--count", "2", "--seconds", "10"}),
            0);
  const std::string log = testing::internal::GetCapturedStderr();
  const std::string text = tools::readFile(out);
  const size_t written = checkWritten(text, 2);
  EXPECT_GE(written, 1u) << log;
  EXPECT_LE(written, 2u);
  for (const Level& level : tools::parseLevels(text)) EXPECT_EQ(level.title, "Tiny");
}

TEST(DrawnRoom, IsTheFloorJoinedToItsDestinationsFromTheFieldCorner) {
  Level room;
  room.title = "Pocket";
  room.rows = {"########",  //
               "#. $#  #",  // the right-hand floor, You and all, is cut off
               "# + # @#",  //
               "########"};
  const tools::Board board = tools::boardOfRoom(room);
  // Map row r, column c lies on field row r + 1, column c + 1.
  EXPECT_EQ(board.goals, (std::vector<int>{tools::boardIndex(2, 2), tools::boardIndex(3, 3)}));
  EXPECT_EQ(tools::floorCells(board), 6);
  EXPECT_TRUE(board.wall[size_t(tools::boardIndex(7, 3))]);
  EXPECT_EQ(board.pushesToGoal.size(), 2u);

  const struct {
    std::vector<std::string> rows;
    const char* message;
  } refused[] = {
      {{std::string(22, '#'), "#." + std::string(19, ' ') + "#", std::string(22, '#')},
       "Bad: it is 22 cells wide; a field has at most 21 columns"},
      {std::vector<std::string>(24, "#.#"),
       "Bad: it is 24 cells tall; a field has at most 23 rows"},
      {{"####", "#  #", "####"}, "Bad: no destinations"},
  };
  for (const auto& c : refused) {
    room.title = "Bad";
    room.rows = c.rows;
    try {
      tools::boardOfRoom(room);
      ADD_FAILURE() << c.message;
    } catch (const std::runtime_error& e) {
      EXPECT_STREQ(e.what(), c.message);
    }
  }
  // A random room is placed the same way, so one larger than a field is refused before it is made.
  const testsupport::TempDir scratch;
  const std::string out = (scratch / "out.txt").string();
  testing::internal::CaptureStderr();
  EXPECT_EQ(tools::generateLevels({out, "--width", "22"}), 2);
  EXPECT_EQ(tools::generateLevels({out, "--height", "24"}), 2);
  testing::internal::GetCapturedStderr();
}

}  // namespace
