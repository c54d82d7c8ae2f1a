// SPDX-License-Identifier: GPL-3.0-or-later
// The move rules of play: steps of the You and pushes of objects on the field grid.
#include "shared/move_rules.h"

#include <cmath>

namespace shared {

namespace {

bool isWall(int16_t code) {
  return code == wallCell;
}

// True when the You at (x, y) stands on the edge of the play area in that direction.
bool onEdge(int x, int y, Direction direction) {
  switch (direction) {
    case Direction::up:
      return y < 31;
    case Direction::down:
      return y > 450;
    case Direction::left:
      return x < 31;
    case Direction::right:
      return x > 410;
  }
  return true;
}

void offset(Direction direction, int& dx, int& dy) {
  dx = 0;
  dy = 0;
  switch (direction) {
    case Direction::up:
      dy = -20;
      break;
    case Direction::down:
      dy = 20;
      break;
    case Direction::left:
      dx = -20;
      break;
    case Direction::right:
      dx = 20;
      break;
  }
}

int16_t& cellAt(Grid& grid, CellPos cell) {
  return grid[cell.column][cell.row];
}

}  // namespace

CellPos cellOfPosition(int x, int y) {
  return {static_cast<int>(std::lround((x + 9) / 20.0)),
          static_cast<int>(std::lround((y + 9) / 20.0))};
}

MoveResult applyMove(Grid& grid, int& youX, int& youY, int& placed, Direction direction) {
  MoveResult result;
  if (onEdge(youX, youY, direction)) return result;
  int dx, dy;
  offset(direction, dx, dy);
  const int newX = youX + dx;
  const int newY = youY + dy;
  const CellPos next = cellOfPosition(newX, newY);
  const int16_t code = cellAt(grid, next);
  if (isWall(code)) return result;
  if (!isObject(code)) {
    youX = newX;
    youY = newY;
    result.kind = MoveKind::step;
    return result;
  }
  // The You would stand on the object's cell; the object goes one further.
  if (onEdge(newX, newY, direction)) return result;
  const CellPos target = cellOfPosition(newX + dx, newY + dy);
  int16_t& targetCode = cellAt(grid, target);
  if (isWall(targetCode) || isObject(targetCode)) return result;
  int16_t& fromCode = cellAt(grid, next);
  targetCode = targetCode == destinationCell ? placedCell : objectCell;
  fromCode = fromCode == objectCell ? floorCell : destinationCell;
  if (fromCode == destinationCell && targetCode == objectCell) result.placedChange = -1;
  if (fromCode == floorCell && targetCode == placedCell) result.placedChange = 1;
  placed += result.placedChange;
  youX = newX;
  youY = newY;
  result.kind = MoveKind::push;
  result.objectTarget = target;
  return result;
}

namespace {
constexpr char scanCharacters[] = {'H', 'P', 'K', 'M'};  // in the order of Direction
}  // namespace

bool directionOfScan(char scan, Direction& direction) {
  const char upper = scan >= 'a' && scan <= 'z' ? char(scan - 'a' + 'A') : scan;
  for (int d = 0; d < 4; ++d) {
    if (scanCharacters[d] == upper) {
      direction = Direction(d);
      return true;
    }
  }
  return false;
}

char scanOfDirection(Direction direction) {
  return scanCharacters[int(direction)];
}

}  // namespace shared
