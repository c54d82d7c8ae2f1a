// SPDX-License-Identifier: GPL-3.0-or-later
// Steps and pushes of the You on the field grid.
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "shared/move_rules.h"

namespace {

using shared::CellPos;
using shared::Direction;
using shared::MoveKind;

// One grid cell and its code. In the table below, 0 is floor, 1 wall, 2 an object on floor, 3 a
// destination and 5 an object on a destination.
struct Cell {
  int column, row, code;
};

// One move: the field before it, the direction, and everything that must hold afterwards. Columns
// and rows count from 1.
struct MoveCase {
  const char* name;
  CellPos you;
  Direction direction;
  std::vector<Cell> before;  // cells set before the move; all others are floor
  MoveKind kind;
  CellPos youAfter;
  // Laid over `before`, so a cell in neither list must still be floor; an empty list means the
  // move leaves the grid as it was.
  std::vector<Cell> after;  // expected codes of the cells named here after the move
  // Change in the number of objects on destinations: 1 when a push takes one from floor to
  // destination, -1 for the reverse, otherwise 0.
  int placedChange;
};

// A pushed object leaves 0 where there was 2 and 3 where there was 5, and turns 0 into 2 or 3 into
// 5 where it lands. The edge cases rely on a field of 21 columns and 23 rows.
const MoveCase moveCases[] = {
    {"step onto floor", {5, 5}, Direction::right, {}, MoveKind::step, {6, 5}, {{6, 5, 0}}, 0},
    {"step onto destination",
     {5, 5},
     Direction::up,
     {{5, 4, 3}},
     MoveKind::step,
     {5, 4},
     {{5, 4, 3}},
     0},
    {"step into wall",
     {5, 5},
     Direction::left,
     {{4, 5, 1}},
     MoveKind::blocked,
     {5, 5},
     {{4, 5, 1}},
     0},
    {"step off the top edge", {7, 1}, Direction::up, {}, MoveKind::blocked, {7, 1}, {}, 0},
    {"step off the bottom edge", {7, 23}, Direction::down, {}, MoveKind::blocked, {7, 23}, {}, 0},
    {"step off the left edge", {1, 9}, Direction::left, {}, MoveKind::blocked, {1, 9}, {}, 0},
    {"step off the right edge", {21, 9}, Direction::right, {}, MoveKind::blocked, {21, 9}, {}, 0},
    {"step along the last column", {21, 9}, Direction::down, {}, MoveKind::step, {21, 10}, {}, 0},
    {"push into wall",
     {5, 5},
     Direction::down,
     {{5, 6, 2}, {5, 7, 1}},
     MoveKind::blocked,
     {5, 5},
     {{5, 6, 2}, {5, 7, 1}},
     0},
    {"push into a second object",
     {5, 5},
     Direction::right,
     {{6, 5, 2}, {7, 5, 5}},
     MoveKind::blocked,
     {5, 5},
     {{6, 5, 2}, {7, 5, 5}},
     0},
    {"push over the right edge",
     {20, 5},
     Direction::right,
     {{21, 5, 2}},
     MoveKind::blocked,
     {20, 5},
     {{21, 5, 2}},
     0},
    {"push over the top edge",
     {4, 2},
     Direction::up,
     {{4, 1, 5}},
     MoveKind::blocked,
     {4, 2},
     {{4, 1, 5}},
     0},
    {"push floor to floor",
     {5, 5},
     Direction::left,
     {{4, 5, 2}},
     MoveKind::push,
     {4, 5},
     {{4, 5, 0}, {3, 5, 2}},
     0},
    {"push floor to destination",
     {5, 5},
     Direction::up,
     {{5, 4, 2}, {5, 3, 3}},
     MoveKind::push,
     {5, 4},
     {{5, 4, 0}, {5, 3, 5}},
     1},
    {"push destination to floor",
     {5, 5},
     Direction::down,
     {{5, 6, 5}},
     MoveKind::push,
     {5, 6},
     {{5, 6, 3}, {5, 7, 2}},
     -1},
    {"push destination to destination",
     {5, 5},
     Direction::right,
     {{6, 5, 5}, {7, 5, 3}},
     MoveKind::push,
     {6, 5},
     {{6, 5, 3}, {7, 5, 5}},
     0},
    {"push to the edge itself",
     {19, 5},
     Direction::right,
     {{20, 5, 2}},
     MoveKind::push,
     {20, 5},
     {{20, 5, 0}, {21, 5, 2}},
     0},
};

TEST(MoveRules, StepsAndPushes) {
  for (const MoveCase& c : moveCases) {
    SCOPED_TRACE(c.name);
    shared::Grid grid{};
    for (const Cell& cell : c.before) grid[cell.column][cell.row] = cell.code;
    // Copied before the move, since applyMove changes `grid` in place.
    shared::Grid expected = grid;
    for (const Cell& cell : c.after) expected[cell.column][cell.row] = cell.code;
    int x = shared::cellX(c.you.column), y = shared::cellY(c.you.row);
    // Starting from 3 leaves room for the push that takes an object off its destination: 3 - 1 =
    // 2.
    int placed = 3;
    const shared::MoveResult result = shared::applyMove(grid, x, y, placed, c.direction);
    EXPECT_EQ(result.kind, c.kind);
    EXPECT_EQ(shared::cellOfPosition(x, y), c.youAfter);
    // cellOfPosition rounds to the nearest cell, so only this exact comparison notices a position
    // a few units off the raster.
    EXPECT_EQ(x, shared::cellX(c.youAfter.column));
    EXPECT_EQ(y, shared::cellY(c.youAfter.row));
    EXPECT_EQ(result.placedChange, c.placedChange);
    EXPECT_EQ(placed, 3 + c.placedChange);
    // Compares the whole grid, so a change to a cell the case doesn't name fails too.
    EXPECT_EQ(grid, expected);
    if (c.kind == MoveKind::push) {
      // The object goes one cell beyond the You's new cell.
      const CellPos step{c.youAfter.column - c.you.column, c.youAfter.row - c.you.row};
      // For "push floor to floor" the You goes from column 5 to 4, so the step is -1 and the
      // object must land in column 3.
      EXPECT_EQ(result.objectTarget,
                (CellPos{c.youAfter.column + step.column, c.youAfter.row + step.row}));
    }
  }
}

TEST(MoveRules, CellOfPosition) {
  EXPECT_EQ(shared::cellOfPosition(11, 11), (CellPos{1, 1}));
  // Cells lie 20 apart from 11 on: 11 + 20 * 20 = 411 is column 21, and 11 + 22 * 20 = 451 is row
  // 23.
  EXPECT_EQ(shared::cellOfPosition(411, 451), (CellPos{21, 23}));
  // Off the raster the nearest cell counts.
  EXPECT_EQ(shared::cellOfPosition(20, 11), (CellPos{1, 1}));
  // 22 is 11 away from column 1 at 11 but only 9 from column 2 at 31; 20 above is the other way
  // round.
  EXPECT_EQ(shared::cellOfPosition(22, 11), (CellPos{2, 1}));
}

}  // namespace

TEST(MoveRules, ScanCharactersOfTheCursorKeys) {
  const struct {
    char scan;
    // When false, `direction` is only a filler and isn't compared.
    bool known;
    shared::Direction direction;
  } cases[] = {{'H', true, shared::Direction::up},    {'P', true, shared::Direction::down},
               {'k', true, shared::Direction::left},  {'M', true, shared::Direction::right},
               {'m', true, shared::Direction::right}, {'X', false, shared::Direction::up},
               {'\r', false, shared::Direction::up}};
  for (const auto& c : cases) {
    shared::Direction d = shared::Direction::up;
    EXPECT_EQ(shared::directionOfScan(c.scan, d), c.known) << c.scan;
    if (c.known) {
      EXPECT_EQ(d, c.direction) << c.scan;
      // The way back gives the capital letter whichever case came in: 'm' reads as right, and
      // right gives 'M'.
      EXPECT_EQ(shared::scanOfDirection(d), char(std::toupper(c.scan)));
    }
  }
}
