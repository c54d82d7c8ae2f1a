// SPDX-License-Identifier: GPL-3.0-or-later
// Editing the field: the edit loop, the cursor, the six tile keys, a new field and loading.
#include "screens.h"
#include "shared/field.h"

namespace editor {

namespace {

// The cursor is XORed onto the screen, so the first drawCursor takes it off the old cell and the
// last one puts it on the new. It must therefore be visible on entry. A step past an edge wraps
// within the same row or column: up from y 11 gives -9, which becomes 451.
void moveCursor(plat::Machine& m, EditorState& s, char scan) {
  drawCursor(m, s);
  switch (scan) {
    case plat::scan::up:
      s.cursorY -= 20;
      if (s.cursorY < firstCellY) s.cursorY = lastCellY;
      break;
    case plat::scan::down:
      s.cursorY += 20;
      if (s.cursorY > lastCellY) s.cursorY = firstCellY;
      break;
    case plat::scan::left:
      s.cursorX -= 20;
      if (s.cursorX < firstCellX) s.cursorX = lastCellX;
      break;
    default:
      s.cursorX += 20;
      if (s.cursorX > lastCellX) s.cursorX = firstCellX;
      break;
  }
  drawCursor(m, s);
}

// A record's characters into the grid, drawn and counted.
void takeRecord(plat::Machine& m, EditorState& s, const std::string& record) {
  s.editGrid = shared::splitRecord(record);
  // The loop below only adds, so the counters have to start from zero.
  s.counters = {};
  for (int r = 1; r <= fieldRows; ++r) {
    for (int k = 1; k <= fieldColumns; ++k) {
      const char ch = s.cell(r, k);
      drawCell(m, s, r, k);
      if (ch == objectCode) ++s.counters.objectCells;
      if (ch == destinationCode) ++s.counters.destinationCells;
      if (ch == youCode) s.counters.youPlaced = true;
    }
  }
}

}  // namespace

char cellCodeOf(TileKey key) {
  switch (key) {
    case TileKey::f1Wall:
      return wallCode;
    case TileKey::f2Floor:
      return floorCode;
    case TileKey::f3Object:
      return objectCode;
    case TileKey::f4Destination:
      return destinationCode;
    case TileKey::f5You:
      return youCode;
    case TileKey::f6Outside:
      break;
  }
  return outsideCode;
}

// Call this with the cell's old character before the grid is changed. Replacing an object by a
// destination turns counts of 3 and 2 into 2 and 3; placing the same tile again changes nothing.
bool updateCounters(Counters& c, char old, TileKey key) {
  switch (key) {
    case TileKey::f3Object:
      if (old != objectCode) ++c.objectCells;
      if (old == youCode) c.youPlaced = false;
      if (old == destinationCode) --c.destinationCells;
      break;
    case TileKey::f4Destination:
      if (old != destinationCode) ++c.destinationCells;
      if (old == youCode) c.youPlaced = false;
      if (old == objectCode) --c.objectCells;
      break;
    case TileKey::f5You:
      // Refused before any counter changes, also when the old cell is the you cell itself.
      if (c.youPlaced) return false;
      c.youPlaced = true;
      if (old == objectCode) --c.objectCells;
      if (old == destinationCode) --c.destinationCells;
      break;
    default:  // wall, floor and outside
      if (old == youCode) c.youPlaced = false;
      if (old == objectCode) --c.objectCells;
      if (old == destinationCode) --c.destinationCells;
      break;
  }
  return true;
}

void placeTile(plat::Machine& m, EditorState& s, TileKey key) {
  // Pixel corner to cell number: x 11 gives 20 / 20 = 1 and x 411 gives 420 / 20 = 21.
  const int column = (s.cursorX + 9) / 20, row = (s.cursorY + 9) / 20;
  const char old = s.cell(row, column);
  if (!updateCounters(s.counters, old, key)) {
    m.sound.beep();
    return;
  }
  s.cell(row, column) = cellCodeOf(key);
  // The tile is copied over the cell, cursor included, so no erasing drawCursor comes first; one
  // here would leave a second cursor behind.
  drawCell(m, s, row, column);
  s.cursorX += 20;
  if (s.cursorX > lastCellX) {
    s.cursorX = firstCellX;
    s.cursorY += 20;
    if (s.cursorY > lastCellY) s.cursorY = firstCellY;
  }
  drawCursor(m, s);
}

void editLoop(plat::Machine& m, EditorState& s) {
  drawCursor(m, s);
  for (;;) {
    std::string key;
    while (key.empty()) key = m.keys.pollKey();
    if (key == "\x1b") {
      drawCursor(m, s);
      return;
    }
    // Arrows and function keys arrive as two characters, with the scan code second; other keys are
    // ignored.
    if (key.size() != 2) continue;
    const char scan = key[1];
    if (scan == plat::scan::up || scan == plat::scan::down || scan == plat::scan::left ||
        scan == plat::scan::right) {
      moveCursor(m, s, scan);
    } else if (scan >= plat::scan::f1 && scan <= plat::scan::f1 + 5) {
      // The cast needs TileKey to run from 0 to 5 in the order F1 to F6.
      placeTile(m, s, TileKey(scan - plat::scan::f1));
    }
  }
}

void newField(plat::Machine& m, EditorState& s) {
  for (int r = 1; r <= fieldRows; ++r) {
    for (int k = 1; k <= fieldColumns; ++k) {
      s.cell(r, k) = floorCode;
      drawCell(m, s, r, k);
    }
  }
  s.counters = {};
}

void loadEditorField(plat::Machine& m, EditorState& s) {
  const int previous = s.fieldNumber;
  selectEditorField(m, s);
  drawEditorScreen(m, s);
  // A selection of 0 or beyond the file falls back to the previous number, which can itself be
  // unusable; then an empty field is started.
  if (s.fieldNumber == 0 || s.fieldNumber > s.fieldCount) s.fieldNumber = previous;
  if (s.fieldNumber == 0 || s.fieldNumber > s.fieldCount) {
    newField(m, s);
    return;
  }
  s.fieldLoaded = true;
  takeRecord(m, s, shared::readFieldRecord(m.files, "", s.fieldNumber));
  s.cursorX = firstCellX, s.cursorY = firstCellY;
}

}  // namespace editor
