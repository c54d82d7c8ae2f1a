// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The screens and operations of the field editor. Each works on the editor state.
#include <string>
#include <string_view>

#include "editor_state.h"
#include "platform/pc/machine.h"

namespace editor {

// The menu's entries, at column 62 of rows 8, 10, ..., 18.
constexpr const char* menuEntries[6] = {"Edit field",  "Load a field", "Save field",
                                        "Del a field", "New field",    "Quit"};
constexpr int menuEntryRow(int index) {
  return 8 + 2 * index;
}

// A number as it prints: the sign place (blank or "-"), the digits and a trailing blank.
std::string numberText(int n);
// Waits for a key and takes it whole: a cursor or function key leaves no scan character behind
// for the next question or entry. For the "press any key" waits.
void waitForWholeKey(plat::Machine& m);

// Start-up and the main flow: help screen, counting, tiles, cursor picture, then menu and
// edit loop in turn. Returns only by the program's end (an exception).
[[noreturn]] void runEditor(plat::Machine& m);

void showEditorHelp(plat::Machine& m);
void countRecords(plat::Machine& m, EditorState& s);
void buildCursorPicture(plat::Machine& m, EditorState& s);
void drawEditorScreen(plat::Machine& m, const EditorState& s);
// Draws one cell by its code at its place in the grid area; other characters draw nothing.
void drawCell(plat::Machine& m, const EditorState& s, int row, int column);
void drawCursor(plat::Machine& m, const EditorState& s);  // XOR: a second call removes it

// The menu: returns when "Edit field" is chosen; a confirmed quit ends the program.
void runEditorMenu(plat::Machine& m, EditorState& s);

// Editing.
enum class TileKey { f1Wall, f2Floor, f3Object, f4Destination, f5You, f6Outside };
char cellCodeOf(TileKey key);
// The counter rules of a tile key put on a cell that held `old`. False (and nothing changed)
// for F5 while a You stands in the grid.
bool updateCounters(Counters& c, char old, TileKey key);
void editLoop(plat::Machine& m, EditorState& s);
void placeTile(plat::Machine& m, EditorState& s, TileKey key);
void newField(plat::Machine& m, EditorState& s);
void loadEditorField(plat::Machine& m, EditorState& s);
// The editor's two-page field selector: sets fieldNumber to the chosen slot's field, 0 for Esc;
// leaves the screen cleared.
void selectEditorField(plat::Machine& m, EditorState& s);

// Validation, saving and deleting.
std::string enterNumber(plat::Machine& m, std::string_view prompt, int maxLength, bool upperCase);
// The number a typed text reads as: blanks skipped, sign, digits and a point up to the first
// character that cannot continue it, rounded half to even; 0 without a number.
int numberValue(std::string_view text);
bool validateField(plat::Machine& m, const EditorState& s);  // true when it may be saved
void saveField(plat::Machine& m, EditorState& s);
void deleteField(plat::Machine& m, EditorState& s);

}  // namespace editor
