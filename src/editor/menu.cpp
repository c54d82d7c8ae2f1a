// SPDX-License-Identifier: GPL-3.0-or-later
// The editor's start-up, its menu and the quit confirmation.
#include "screens.h"
#include "shared/field.h"

namespace editor {

namespace {

// Starts the editor, then alternates between its menu and the edit loop until the program ends.
// One EditorState, set up by runEditor, is shared by the menu actions and the edit loop. The menu
// returns only when editing is chosen; the other entries run inside it. The current choice is held
// as a screen row, so the row constants must stay two apart and in the order of menuEntries.
constexpr int firstRow = 8, lastRow = 18;
constexpr int editRow = 8, loadRow = 10, saveRow = 12, deleteRow = 14, newRow = 16, quitRow = 18;

void showEntry(plat::Display& screen, int row, int colour) {
  screen.colour(colour);
  // Row 14, for example, gives (14 - 8) / 2 = 3, the fourth entry.
  printAt(screen, row, 62, menuEntries[(row - firstRow) / 2], false);
  screen.colour(15);
}

void confirmQuit(plat::Machine& m) {
  printAt(m.screen, 22, 59, "Back to DOS.", false);
  printAt(m.screen, 23, 59, "Are you sure (y/n) ?", false);
  const char key = m.keys.waitForKey();
  // Fidelity: gridpad's help screen ends with our own three-line disclaimer; the screen stays in
  // graphics mode when the program ends.
  if (key == 'y' || key == 'Y') m.endProgram(0);
  printAt(m.screen, 22, 59, std::string(12, ' '), false);
  printAt(m.screen, 23, 59, std::string(20, ' '), false);
}

}  // namespace

void countRecords(plat::Machine& m, EditorState& s) {
  int64_t length = 0;
  {
    // Opening it makes a missing field file, empty.
    const plat::Channel field =
        m.files.channelForRecords(shared::fieldFileName, 1, shared::fieldRecordLength);
    length = m.files.length(field.number());
  }
  // The division drops an incomplete record at the end: two records and a few stray bytes count as
  // 2. The limit is checked on the 64-bit value, before it is narrowed to int.
  const int64_t whole = length / shared::fieldRecordLength;
  // Fidelity: each reader refuses a file far larger than its format holds.
  if (whole > shared::largestFieldCount)
    throw plat::ServiceError("count records", "file too large (" + shared::fieldFileName + ")");
  s.fieldCount = int(whole);
}

void runEditorMenu(plat::Machine& m, EditorState& s) {
  plat::Display& screen = m.screen;
  printAt(screen, 21, 59, std::string(20, ' '), false);
  int row = firstRow;
  for (;;) {
    showEntry(screen, row, 1);
    std::string key;
    while (key.empty()) key = m.keys.pollKey();
    if (key == "\r") {
      switch (row) {
        case editRow:
          printAt(screen, 21, 59, "Esc = Return to menu", false);
          return;
        case loadRow:
          loadEditorField(m, s);
          // The field selector reports Esc as number 0, which gets no label.
          if (s.fieldNumber > 0)
            printAt(screen, 5, 58, "Field:" + numberText(s.fieldNumber), false);
          break;
        case saveRow:
          saveField(m, s);
          break;
        case deleteRow:
          deleteField(m, s);
          break;
        case newRow:
          // With this off, saveField proposes the number after the last field.
          s.fieldLoaded = false;
          drawEditorScreen(m, s);
          newField(m, s);
          break;
        case quitRow:
          confirmQuit(m);
          break;
      }
    }
    if (key.size() == 2 && (key[1] == plat::scan::up || key[1] == plat::scan::down)) {
      // The old entry is repainted before row moves; the top of the loop highlights the new one.
      // Up from row 8 gives 6, which wraps to 18.
      showEntry(screen, row, 15);
      row += key[1] == plat::scan::up ? -2 : 2;
      if (row < firstRow) row = lastRow;
      if (row > lastRow) row = firstRow;
    }
  }
}

void runEditor(plat::Machine& m) {
  EditorState s;
  m.screen.clearScreen();
  m.screen.setScreenMode(plat::ScreenMode::Graphics);
  showEditorHelp(m);
  countRecords(m, s);
  shared::loadEditorTiles(m, s.tiles);
  buildCursorPicture(m, s);
  drawEditorScreen(m, s);
  newField(m, s);
  for (;;) {
    runEditorMenu(m, s);
    s.cursorX = firstCellX, s.cursorY = firstCellY;
    editLoop(m, s);
  }
}

}  // namespace editor
