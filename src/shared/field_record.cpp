// SPDX-License-Identifier: GPL-3.0-or-later
#include "field_record.h"

namespace shared {

namespace {

// Converts a record of 483 characters in a row into grid codes or into rows of characters, and
// such rows back into a record. decodeRecord and splitRecord both fetch their characters through
// cellOf, which answers "!" beyond the end of a short record.
char cellOf(std::string_view record, int column, int row) {
  const size_t at = recordIndex(column, row);
  return at < record.size() ? record[at] : outsideChar;
}

}  // namespace

void decodeRecord(std::string_view record, FieldState& field) {
  field.objectCount = 0;
  for (int r = 1; r <= fieldRows; ++r) {
    for (int c = 1; c <= fieldColumns; ++c) {
      // The grid takes the column first, the opposite of RecordCells, and counts both from 1, so
      // index 0 is not written here.
      int16_t& cell = field.grid[size_t(c)][size_t(r)];
      switch (cellOf(record, c, r)) {
        case outsideChar:
        case wallChar:
          cell = wallCell;
          break;
        case floorChar:
          cell = floorCell;
          break;
        case objectChar:
          cell = objectCell;
          ++field.objectCount;
          break;
        case destinationChar:
          cell = destinationCell;
          break;
        case youChar:
          cell = floorCell;
          field.startX = cellX(c);
          field.startY = cellY(r);
          break;
        default:
          break;  // an unknown character leaves the cell as it was
      }
    }
  }
}

RecordCells splitRecord(std::string_view record) {
  RecordCells cells{};
  for (int r = 1; r <= fieldRows; ++r) {
    for (int c = 1; c <= fieldColumns; ++c)
      cells[size_t(r - 1)][size_t(c - 1)] = cellOf(record, c, r);
  }
  return cells;
}

std::string joinRecord(const RecordCells& cells) {
  std::string record;
  record.reserve(fieldRecordLength);
  // Top row first matches recordIndex: column 1 of row 2 lands at position 21.
  for (const auto& row : cells) record.append(row.begin(), row.end());
  return record;
}

}  // namespace shared
