// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The field record of krettot.fld: 23 rows of 21 cell characters, row after row from the top,
// 483 bytes. Decoding and encoding only; reading the file and drawing are in field.h.
#include <array>
#include <string>
#include <string_view>

#include "move_rules.h"

namespace shared {

constexpr int fieldRecordLength = fieldRows * fieldColumns;

// The cell characters of a record.
constexpr char outsideChar = '!';
constexpr char floorChar = '0';
constexpr char wallChar = '1';
constexpr char objectChar = '2';
constexpr char destinationChar = '3';
constexpr char youChar = '4';

// Position in a record of the cell in column `column` and row `row`, both counted from 1.
constexpr size_t recordIndex(int column, int row) {
  return size_t(fieldColumns * (row - 1) + column - 1);
}

// What loading a field produces.
struct FieldState {
  Grid grid{};  // allocated once, never cleared
  int startX = 0, startY = 0;
  int objectCount = 0;
};

// Stores a record's cells as grid codes, row by row: "!" and "1" wall, "0" floor, "2" object
// (counted), "3" destination, "4" floor and the start position (the last one wins). Any other
// character leaves its cell as it was, and a record without "4" leaves the start as it was. A
// short record ends outside.
void decodeRecord(std::string_view record, FieldState& field);

// The characters of a record by row and column: cells[row - 1][column - 1].
using RecordCells = std::array<std::array<char, fieldColumns>, fieldRows>;

// A record as rows of characters, kept as they stand; a short record ends outside.
RecordCells splitRecord(std::string_view record);
// The 483-byte record of rows of characters, written as they stand.
std::string joinRecord(const RecordCells& cells);

}  // namespace shared
