// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The program-wide values of the field editor, shared by its screens.
#include <string>

#include "shared/field_record.h"
#include "shared/image.h"

namespace editor {

using shared::fieldColumns;
using shared::fieldRows;

// Cell codes as the field file stores them.
constexpr char outsideCode = shared::outsideChar, floorCode = shared::floorChar,
               wallCode = shared::wallChar, objectCode = shared::objectChar,
               destinationCode = shared::destinationChar, youCode = shared::youChar;

// The pixel range of the cursor: top-left corners of the first and last cells.
constexpr int firstCellX = 11, lastCellX = 411;
constexpr int firstCellY = 11, lastCellY = 451;

// What the counters say about the grid: they are updated with every change of a cell and set
// from scratch by a new field and by loading, never recounted.
struct Counters {
  bool youPlaced = false;
  int objectCells = 0;
  int destinationCells = 0;
  bool operator==(const Counters&) const = default;
};

struct EditorState {
  // The field being edited, row 1..23 and column 1..21 (stored from 0). Each cell holds the
  // character of the field file as it stands, also one that is no cell code.
  shared::RecordCells editGrid{};
  int cursorX = firstCellX, cursorY = firstCellY;
  Counters counters;
  int fieldNumber = 0;       // the record that Load, Save and Delete last worked with
  bool fieldLoaded = false;  // decides which number Save proposes
  int fieldCount = 0;        // whole records in the field file

  shared::EditorTiles tiles;
  shared::BlockBuffer cursorPicture{shared::tileBufferSize};

  char& cell(int row, int column) { return editGrid[size_t(row - 1)][size_t(column - 1)]; }
  char cell(int row, int column) const { return editGrid[size_t(row - 1)][size_t(column - 1)]; }
};

}  // namespace editor
