// SPDX-License-Identifier: GPL-3.0-or-later
// The help screen, the editor screen with its frames, legend and menu box, and the cells.
#include <string>

#include "screens.h"

namespace editor {

namespace {

constexpr char topLeft = char(201), topRight = char(187), bottomLeft = char(200),
               bottomRight = char(188), horizontal = char(205), vertical = char(186),
               lightShade = char(176);

// The menu box's frame line: a corner, 15 (or 60) edges, a corner.
std::string frameLine(char left, char fill, char right, int width) {
  // The result is width + 2 characters long: 62 for the help frame, 17 for the menu box.
  return left + std::string(size_t(width), fill) + right;
}

}  // namespace

// A number that is not negative gets a space where the minus would stand, and a space always
// follows: 7 gives " 7 " and -7 gives "-7 ".
std::string numberText(int n) {
  return (n < 0 ? "-" : " ") + std::to_string(n < 0 ? -n : n) + " ";
}

// Fidelity: the "press a key" waits of the competition sign-on: so do gridpad's.
void waitForWholeKey(plat::Machine& m) {
  // The poll that ends the wait also consumes the key, and a two-character key counts as one
  // press.
  while (m.keys.pollKey().empty()) {
  }
}

void showEditorHelp(plat::Machine& m) {
  plat::Display& screen = m.screen;
  screen.clearScreen();
  screen.setScreenMode(plat::ScreenMode::Graphics);
  // The background is filled while the screen is still blank; text in colour 15, the fill's
  // border, would stop it.
  screen.floodFill(1, 1, 1, 15);

  screen.colour(15);
  printAt(screen, 2, 9, frameLine(topLeft, horizontal, topRight, 60), false);
  for (int row = 3; row <= 26; ++row) {
    screen.colour(15);
    printAt(screen, row, 9, frameLine(vertical, ' ', vertical, 60), false);
    screen.colour(9);
    // Printing goes on where the frame line ended, at column 71, so the shade covers columns 71
    // and 72.
    screen.print(std::string(2, lightShade), false);
  }
  screen.colour(15);
  printAt(screen, 27, 9, frameLine(bottomLeft, horizontal, bottomRight, 60), false);
  screen.colour(9);
  screen.print(std::string(2, lightShade), false);
  // Starting one column in from the frame, 63 characters reach column 72 and close the shadow
  // under the side strips.
  printAt(screen, 28, 10, std::string(63, lightShade), false);

  screen.colour(12);
  printAt(screen, 3, 33, " Field-editor ", false);
  screen.colour(7);
  printAt(screen, 5, 12, "This program enables you to edit, delete and create", false);
  printAt(screen, 6, 12, "fields for", false);
  screen.colour(15);
  screen.print(" GV ! Software's Kretmar.", false);
  screen.colour(7);
  printAt(screen, 8, 12, "You can scroll in the menu using the cursor keys.", false);
  screen.colour(15);
  printAt(screen, 10, 12, "The menu option:             enables you to:", false);
  screen.colour(7);
  const char* options[] = {
      "  Edit field                   Edit/create a field",
      "  Load a field                 Load a field from disk",
      "  Save field                   Save current field on disk",
      "  Del a field                  Erase a field from disk",
      "  New field                    Reset the current field",
      "  Quit                         Exit this program",
  };
  for (int i = 0; i < 6; ++i) printAt(screen, 11 + i, 12, options[i], false);
  printAt(screen, 18, 12, "Make sure you always have an earlier version of the", false);
  printAt(screen, 19, 12, "fieldfile (KretTot.fld) so you can restore mistakes.", false);
  // Fidelity: gridpad's help screen ends with our own three-line disclaimer.
  printAt(screen, 21, 12, "This program is given as it is. The Kret team takes no", false);
  printAt(screen, 22, 12, "responsibility for fields lost or damaged by its use,", false);
  printAt(screen, 23, 12, "nor for any other harm that may come of it.", false);
  screen.colour(14);
  printAt(screen, 26, 33, "Press any key.", false);
  screen.colour(15);
  waitForWholeKey(m);
}

// Draws three nested outlines, captures them as the 20 x 20 cursor and wipes the screen. The
// middle is captured too, so the screen must be blank there beforehand: only pixels of 0 let the
// tile show unchanged under the XOR. Whatever else was on the screen is lost.
void buildCursorPicture(plat::Machine& m, EditorState& s) {
  plat::Display& screen = m.screen;
  screen.box(11, 11, 30, 30, 15);
  screen.box(12, 12, 29, 29, 7);
  screen.box(13, 13, 28, 28, 8);
  screen.captureBlock(11, 11, 30, 30, s.cursorPicture.bytes());
  screen.clearScreen();
}

// Draws the surroundings only; the cells and the cursor are left to the caller, as loadEditorField
// does by filling the grid afterwards.
void drawEditorScreen(plat::Machine& m, const EditorState& s) {
  plat::Display& screen = m.screen;
  screen.colour(15);
  // The cells cover x 11 to 430 and y 11 to 470, so this innermost frame lies just one pixel
  // outside them.
  screen.box(10, 10, 431, 471, 8);
  screen.box(9, 9, 432, 472, 12);
  screen.box(8, 8, 433, 473, 8);
  screen.box(450, 10, 630, 471, 8);
  screen.box(449, 9, 631, 472, 12);
  screen.box(448, 8, 632, 473, 8);
  // The fill stops at colour 8, so the outermost boxes must be drawn first; they keep it out of
  // the field and the right-hand panel.
  screen.floodFill(0, 0, 7, 8);

  auto put = [&](const shared::BlockBuffer& tile, int x) {
    screen.putBlock(x, 15, tile.bytes(), 0, plat::PutAction::Copy);
  };
  put(s.tiles.wall, 455);
  put(s.tiles.floor, 479);
  put(s.tiles.object, 503);
  put(s.tiles.destination, 527);
  put(s.tiles.you, 551);
  // The outside cell has no picture, so an outline of the same 20 pixels stands for it, continuing
  // the legend's step of 24.
  screen.box(575, 15, 594, 34, 15);
  printAt(screen, 4, 58, "F1 F2 F3 F4 F5 F6", false);

  printAt(screen, 7, 60, frameLine(topLeft, horizontal, topRight, 15), false);
  for (int row = 8; row <= 18; ++row)
    printAt(screen, row, 60, frameLine(vertical, ' ', vertical, 15), false);
  printAt(screen, 19, 60, frameLine(bottomLeft, horizontal, bottomRight, 15), false);
  // The entries come after the box, whose rows are printed with spaces and would wipe them.
  for (int i = 0; i < 6; ++i) printAt(screen, menuEntryRow(i), 62, menuEntries[i], false);
}

// Shows what the grid holds now, so change the cell first. A cursor standing on the cell is
// overwritten and has to be drawn again.
void drawCell(plat::Machine& m, const EditorState& s, int row, int column) {
  const int x = shared::cellX(column), y = shared::cellY(row);
  auto put = [&](const shared::BlockBuffer& tile) {
    m.screen.putBlock(x, y, tile.bytes(), 0, plat::PutAction::Copy);
  };
  switch (s.cell(row, column)) {
    case outsideCode:
      m.screen.filledBox(x, y, x + 19, y + 19, 0);
      break;
    case floorCode:
      put(s.tiles.floor);
      break;
    case wallCode:
      put(s.tiles.wall);
      break;
    case objectCode:
      put(s.tiles.object);
      break;
    case destinationCode:
      put(s.tiles.destination);
      break;
    case youCode:
      put(s.tiles.you);
      break;
    default:
      break;  // a character that is no cell code draws nothing
  }
}

// Each call toggles the cursor: a second one at the same place restores the pixels, as 7 under a
// 15 becomes 8 and then 7 again. Calls must stay paired, with no redrawing of the cell in between.
void drawCursor(plat::Machine& m, const EditorState& s) {
  m.screen.putBlock(s.cursorX, s.cursorY, s.cursorPicture.bytes(), 0, plat::PutAction::Xor);
}

}  // namespace editor
