// SPDX-License-Identifier: GPL-3.0-or-later
// The packing order of a field's destinations: on a goal area with two entrances and on a room
// with an object inside from the start, where filling in the wrong order loses the field.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "board.h"
#include "map_grid.h"
#include "packing.h"
#include "solver.h"

namespace {

// A map's board; objects may stand on destinations ('*'), which a stored field cannot.
struct Map {
  explicit Map(const std::vector<std::string>& rows) : layout(gridOfMap(rows)) {
    player = tools::boardIndex(layout.column, layout.row);
    board = tools::boardOfGrid(layout.grid, boxes);
  }
  // Solvable from here, by the exhaustive search.
  bool solvable() const {
    tools::SolverLimits limits;
    limits.search = tools::SearchKind::pushes;
    const tools::SolverResult r = tools::solveGrid(layout.grid, shared::cellX(layout.column),
                                                   shared::cellY(layout.row), limits);
    EXPECT_NE(r.status, tools::SolverStatus::gaveUp);
    return r.status == tools::SolverStatus::solved;
  }
  MapGrid layout;
  tools::Board board;
  std::vector<uint16_t> boxes;
  int player = 0;
};

int at(int column, int row) {
  return tools::boardIndex(column + 1, row + 1);  // map coordinates
}

// The map with one object moved from `from` to `to`.
std::vector<std::string> moved(std::vector<std::string> rows, int fromColumn, int fromRow,
                               int toColumn, int toRow) {
  char& from = rows[size_t(fromRow)][size_t(fromColumn)];
  EXPECT_TRUE(from == '$' || from == '*');
  from = from == '*' ? '.' : ' ';
  char& to = rows[size_t(toRow)][size_t(toColumn)];
  to = to == '.' ? '*' : '$';
  return rows;
}

TEST(PackingOrder, TwoEntrancesTheDeepEndFirst) {
  // A corridor of destinations with two ways in, from above into the middle and from the right:
  // with the middle and the right one full the left one is lost, so the left one fills first.
  const std::vector<std::string> rows = {
      "##########",  //
      "##@      #",  //
      "## $ $ $ #",  //
      "## #     #",  //
      "#...     #",  //
      "####     #",  //
      "##########",
  };
  const Map map(rows);
  ASSERT_TRUE(tools::goalRooms(map.board, map.boxes, map.player).empty());  // no one entrance
  const tools::PackingOrder order(map.board, map.boxes, map.player);
  const int left = at(1, 4), middle = at(2, 4), right = at(3, 4);
  ASSERT_TRUE(order.ordered());
  EXPECT_EQ(order.order(), (std::vector<int>{left, middle, right}));
  EXPECT_EQ(order.stage(left), 0);
  EXPECT_EQ(order.stage(middle), 1);
  EXPECT_EQ(order.stage(right), 1);
  EXPECT_EQ(order.stage(at(4, 4)), -1);
  EXPECT_TRUE(order.before(left).empty());
  EXPECT_EQ(order.before(middle), std::vector<int>{left});
  EXPECT_EQ(order.before(right), std::vector<int>{left});
  EXPECT_EQ(order.entrance(middle), at(2, 2));  // out through the shaft, clear of the others
  EXPECT_EQ(order.entrance(right), at(4, 4));

  tools::Occupancy boxAt{};
  boxAt[size_t(middle)] = 1;
  EXPECT_FALSE(order.inOrder(boxAt, middle));
  EXPECT_EQ(order.packed(boxAt), 0);
  boxAt[size_t(left)] = 1;
  EXPECT_TRUE(order.inOrder(boxAt, middle));
  EXPECT_EQ(order.packed(boxAt), 2);
  const uint16_t cells[] = {uint16_t(left), uint16_t(middle), uint16_t(right)};  // sorted
  EXPECT_EQ(order.packed(cells, 3), 3);
  EXPECT_EQ(order.packed(cells + 1, 2), 0);

  // Out of the order the field is lost; in it not.
  EXPECT_FALSE(Map(moved(moved(rows, 3, 2, 2, 4), 5, 2, 3, 4)).solvable());
  EXPECT_TRUE(Map(moved(moved(rows, 3, 2, 1, 4), 5, 2, 3, 4)).solvable());
}

TEST(PackingOrder, AnObjectInsideThatBarsTheWayComesOut) {
  // The object inside stands where the You must stand to push an object on to the right-hand
  // destination, and that one can come no other way: the order has it pushed left first, the
  // right-hand one filled, and its own destination filled later. Left where it is, the field is
  // lost once the left-hand destination fills.
  const std::vector<std::string> rows = {
      "#########",  //
      "#@      #",  //
      "# $ $ $ #",  //
      "#       #",  //
      "#### ####",  //
      "##     ##",  //
      "##.*. .##",  //
      "#########",
  };
  const Map map(rows);
  ASSERT_TRUE(tools::goalRooms(map.board, map.boxes, map.player).empty());  // an object inside
  const tools::PackingOrder order(map.board, map.boxes, map.player);
  const int farLeft = at(2, 6), inside = at(3, 6), below = at(4, 6), farRight = at(6, 6);
  ASSERT_TRUE(order.ordered());
  EXPECT_EQ(order.stage(farLeft), 0);
  EXPECT_EQ(order.stage(farRight), 0);
  EXPECT_EQ(order.stage(inside), 1);
  EXPECT_EQ(order.stage(below), 2);
  EXPECT_EQ(order.before(inside), (std::vector<int>{farLeft, farRight}));
  tools::Occupancy boxAt{};
  for (uint16_t b : map.boxes) boxAt[b] = 1;
  EXPECT_FALSE(order.inOrder(boxAt, inside));
  EXPECT_EQ(order.packed(boxAt), 0);

  EXPECT_TRUE(map.solvable());
  EXPECT_TRUE(Map(moved(rows, 2, 2, 6, 6)).solvable());
  EXPECT_FALSE(Map(moved(rows, 2, 2, 2, 6)).solvable());
}

}  // namespace
