// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The move rules of play, pure: a grid and the You's position in, the changed grid and position
// out. Used by the play loop, the demo, the solver and the content checks.
#include <array>
#include <cstdint>

namespace shared {

// Cell codes of the field grid.
enum CellCode : int16_t {
  floorCell = 0,
  wallCell = 1,
  objectCell = 2,
  destinationCell = 3,
  placedCell = 5
};

// An object, on a destination or not.
constexpr bool isObject(int16_t code) {
  return code == objectCell || code == placedCell;
}

// Column index 0..21 first, row index 0..23 second; only columns 1..21 and rows 1..23 are used.
using Grid = std::array<std::array<int16_t, 24>, 22>;

constexpr int fieldColumns = 21;
constexpr int fieldRows = 23;

// Top-left pixel of cell (c, r) of the play area, and the cell of a pixel position.
constexpr int cellX(int column) {
  return 20 * column - 9;
}
constexpr int cellY(int row) {
  return 20 * row - 9;
}
struct CellPos {
  int column, row;
  bool operator==(const CellPos&) const = default;
};
CellPos cellOfPosition(int x, int y);

enum class Direction { up, down, left, right };

// The direction of a cursor key's scan character ("H", "P", "K", "M", either case); false for
// any other character.
bool directionOfScan(char scan, Direction& direction);
// The scan character of a direction's cursor key.
char scanOfDirection(Direction direction);

enum class MoveKind { blocked, step, push };

struct MoveResult {
  MoveKind kind = MoveKind::blocked;
  int placedChange = 0;        // -1, 0 or +1 (pushes only)
  CellPos objectTarget{0, 0};  // pushes: where the object went
};

// One step or push of the You at pixel position (youX, youY), by the edge tests and cell classes
// of play. Updates grid, position and placed; a blocked attempt changes nothing.
MoveResult applyMove(Grid& grid, int& youX, int& youY, int& placed, Direction direction);

}  // namespace shared
