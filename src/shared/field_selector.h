// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The field selector: pages of 50 slots, 49 of them small previews of fields and the 50th
// turning the page, a selector frame with its running dot, and the keys. The game and the editor
// each have one; the rules say where they differ.
//
// The game calls runFieldSelector with gameFieldSelectorRules(refusal, quit) and its own
// fieldNumber, fieldCount and search path. The editor calls it with editorFieldSelectorRules()
// and ".\\", and on FieldSelectorExit::Escaped sets its fieldNumber to 0.
#include <functional>
#include <string>

#include "platform/pc/machine.h"
#include "selector_frame.h"

namespace shared {

constexpr int fieldsPerPage = 49;
constexpr int slotsPerPage = 50;

// Slot k (1 to 50) stands in column (k - 1) mod 10 and row (k - 1) div 10.
constexpr int slotColumn(int k) {
  return (k - 1) % 10;
}
constexpr int slotRow(int k) {
  return (k - 1) / 10;
}
// Top-left corner of slot k's box; the box is 46 x 50 pixels.
constexpr int slotBoxX(int k) {
  return 32 + 56 * slotColumn(k);
}
constexpr int slotBoxY(int k) {
  return 10 + 80 * slotRow(k);
}
// Where slot k's label is printed.
constexpr int slotLabelRow(int k) {
  return 5 + 5 * slotRow(k);
}
constexpr int slotLabelColumn(int k) {
  return 6 + 7 * slotColumn(k);
}

// The frame round a field slot and the origins it takes: (28 + 56c, 6 + 80r).
constexpr FrameShape fieldFrameShape{0, 0, 53, 57, 4, 4, 49, 53, 1, 1, 2, 2, 51, 55, 10, 2};
constexpr FrameGrid fieldFrameGrid{28, 56, 10, 6, 80, 5};
// The slot under the frame at (sx, sy).
constexpr int slotAt(int sx, int sy) {
  return (sy - 6) / 8 + (sx - 28) / 56 + 1;
}

// Preview colour of a field character; -1 for one that is not a cell code ("!" included).
int previewColour(char cell);

// What the game's selector and the editor's differ in.
struct FieldSelectorRules {
  // Pages: 0 for as many as the field file needs (the game), else that many (the editor: 2).
  int pageLimit = 0;
  // Slot 50 of the game holds the last field when its number is the field count: it is labelled
  // with that number (else "More" or "Back" by the count), shows its preview, and Enter on it
  // takes field 50 of a file of exactly 50, which then opens on that slot. Otherwise slot 50
  // always turns the page, labelled "More" on the first page and "Back" on the others.
  bool lastSlotHoldsField = true;
  // The game counts the field file afresh each time a page is drawn; the editor keeps its count.
  bool recount = true;
  // While a page is drawn only "Loading, please wait..." shows (attributes 2 to 15 black).
  bool darkWhileLoading = false;
  // Cells outside the field ("!") are left black and a character that is no cell code takes the
  // colour of the square before it; otherwise both are drawn as black squares.
  bool skipOutsideCells = true;
  // Enter on a slot beyond the last field on a later page keeps the entry field (the game);
  // otherwise it returns the slot's number all the same (the editor).
  bool emptySlotKeepsEntry = true;
  // The hint line on text row 30.
  bool hintLine = true;
  // Enter on a slot beyond the field count.
  std::function<void()> refuse;
  // "q" or "Q": empty for none. It is not expected to return.
  std::function<void()> quit;
};

FieldSelectorRules gameFieldSelectorRules(std::function<void()> refuse, std::function<void()> quit);
// The editor's: two pages, its own count, a speaker tone of 100 Hz for 3 ticks as refusal.
FieldSelectorRules editorFieldSelectorRules(plat::Machine& m);

enum class FieldSelectorExit { Chosen, Escaped };

// Runs the selector. On Chosen, fieldNumber holds the chosen field; on Escaped, the number it had
// when the selector was opened. fieldCount is recounted when the rules say so. The screen is
// cleared on return.
FieldSelectorExit runFieldSelector(plat::Machine& m, const FieldSelectorRules& rules,
                                   const std::string& searchPath, int& fieldNumber,
                                   int& fieldCount);

// The label of slot k on the page that starts after field `offset`.
std::string slotLabel(const FieldSelectorRules& rules, int offset, int k, int fieldCount);
// The page (its first field less one) and slot the selector opens on.
struct SelectorPlace {
  int offset, slot;
  bool operator==(const SelectorPlace&) const = default;
};
SelectorPlace openingPlace(const FieldSelectorRules& rules, int fieldNumber, int fieldCount);

}  // namespace shared
