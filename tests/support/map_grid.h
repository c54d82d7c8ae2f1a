// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A Sokoban map as a field grid, objects on destinations ('*') included, which a stored field
// cannot hold: for tests of the solver's techniques on rooms of any kind. The map lies from the
// field's second column and row; everything else is wall.
#include <string>
#include <vector>

#include "shared/move_rules.h"

struct MapGrid {
  shared::Grid grid{};
  int column = 0, row = 0;  // the You's cell
};

inline MapGrid gridOfMap(const std::vector<std::string>& rows) {
  MapGrid map;
  for (auto& column : map.grid) column.fill(shared::wallCell);
  for (size_t r = 0; r < rows.size(); ++r) {
    for (size_t c = 0; c < rows[r].size(); ++c) {
      const char ch = rows[r][c];
      map.grid[c + 1][r + 1] = ch == '#'   ? shared::wallCell
                               : ch == '$' ? shared::objectCell
                               : ch == '*' ? shared::placedCell
                               : ch == '.' ? shared::destinationCell
                                           : shared::floorCell;
      if (ch == '@') map.column = int(c) + 1, map.row = int(r) + 1;
    }
  }
  return map;
}
