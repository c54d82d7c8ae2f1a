// SPDX-License-Identifier: GPL-3.0-or-later
#include "field_selector.h"

#include <utility>

#include "field.h"

namespace shared {

namespace {

// Shows pages of field previews and moves a frame over them by key until a field is chosen or the
// selector is left. runFieldSelector makes one Selector for each call; its run gets the first page
// and slot from openingPlace, has showPage draw them and then handles one key at a time. The
// current slot is kept as the frame's origin sx, sy, from which slotAt works it out on Enter.
// Differences between game and editor come in through the rules.
constexpr int32_t white = plat::paletteValue(63, 63, 63);
constexpr int loadingRow = 30, loadingColumn = 28;
constexpr const char* loadingText = "Loading, please wait...";
constexpr const char* hintText =
    "Cursor keys: move selector     <Enter>: accept a field    <Esc>: return to menu.";

// One call of the selector.
struct Selector {
  Selector(plat::Machine& m, const FieldSelectorRules& rules, const std::string& searchPath,
           int& fieldNumber, int& fieldCount)
      : m(m),
        rules(rules),
        searchPath(searchPath),
        fieldNumber(fieldNumber),
        fieldCount(fieldCount) {}

  plat::Machine& m;
  const FieldSelectorRules& rules;
  const std::string& searchPath;
  // Both numbers are the caller's own variables: turnPage writes the field number while the
  // selector is still running, and showPage may write the count.
  int& fieldNumber;
  int& fieldCount;
  int offset = 0;         // the page's first field less one
  int openingSlot = 1;    // where the frame starts when the page is shown
  int sx = 0, sy = 0;     // the frame's origin
  // Not reset between previews, so an unknown character at the start of one takes the last colour
  // of the preview before it.
  int previewColour = 0;  // the colour of the last square drawn
  RunningDot dot;

  // With 50 fields, slot 50 of the first page is field 50 itself; with 51 it is not, and field 50
  // appears on the next page instead.
  bool lastSlotShowsField() const {
    return rules.lastSlotHoldsField && offset + slotsPerPage == fieldCount;
  }

  void drawPreview(int k, const std::string& record) {
    plat::Display& screen = m.screen;
    for (int i = 1; i <= fieldRows; ++i) {
      for (int j = 1; j <= fieldColumns; ++j) {
        // The highest index is 21 * 22 + 20 = 482, which exists because readFieldRecord brings
        // each record to exactly 483 characters.
        const char ch = record[size_t(21 * (i - 1) + j - 1)];
        int colour = shared::previewColour(ch);
        if (rules.skipOutsideCells) {
          if (ch == '!') continue;
          if (colour < 0) colour = previewColour;
          previewColour = colour;
        } else if (colour < 0) {
          colour = 0;
        }
        // Each cell is a 2 x 2 square. In slot 1 they run from (34, 12) to (75, 57), inside the
        // box from (32, 10) to (77, 59).
        const int x = slotBoxX(k) + 2 * j, y = slotBoxY(k) + 2 * i;
        screen.filledBox(x, y, x + 1, y + 1, colour);
      }
    }
  }

  void showPage() {
    plat::Display& screen = m.screen;
    screen.clearScreen();
    screen.setPalette(1, white);
    screen.colour(1);
    printAt(screen, loadingRow, loadingColumn, loadingText, false);
    // Attribute 1 stays white for the loading text; the rest is drawn unseen and appears at once
    // when the default palette is restored below.
    if (rules.darkWhileLoading) {
      for (int a = 2; a <= 15; ++a) screen.setPalette(a, 0);
    }
    // Must come before the labels and previews, which both depend on the count.
    if (rules.recount) fieldCount = countFields(m.files, searchPath);

    screen.colour(15);
    for (int k = 1; k <= slotsPerPage; ++k)
      printAt(screen, slotLabelRow(k), slotLabelColumn(k), slotLabel(rules, offset, k, fieldCount),
              false);
    for (int k = 1; k <= slotsPerPage; ++k) {
      const int n = offset + k;
      screen.box(slotBoxX(k), slotBoxY(k), slotBoxX(k) + 45, slotBoxY(k) + 49, 15);
      // Fidelity: the field selector reads each previewed record by opening the field file for it.
      if ((k < slotsPerPage && n <= fieldCount) || (k == slotsPerPage && lastSlotShowsField()))
        drawPreview(k, readFieldRecord(m.files, searchPath, n));
    }
    // The 23 spaces match the length of the loading text exactly.
    printAt(screen, loadingRow, loadingColumn, std::string(23, ' '), false);
    screen.restoreDefaultPalette();

    // Slot 13 gives h = 12, so column 2 and row 1: the origin is (28 + 112, 6 + 80) = (140, 86).
    const int h = openingSlot - 1;
    sx = fieldFrameGrid.x0 + fieldFrameGrid.xStep * (h % 10);
    sy = fieldFrameGrid.y0 + fieldFrameGrid.yStep * (h / 10);
    drawSelectorFrame(screen, fieldFrameShape, sx, sy);
    if (rules.hintLine) printAt(screen, loadingRow, 1, hintText, false);
    // Drops keys pressed while the page was being drawn, so that they don't act on the new page.
    m.keys.flushKeys();
    dot = RunningDot::start(fieldFrameShape);
  }

  // Enter on slot 50 where it turns the page: to the next page, or back to the first when the
  // next would hold no field (or when there is no further page).
  void turnPage() {
    // Counts the current page from 1, which is also the next page's number counted from 0. With 60
    // fields, the first page gives 1 and 50 is within the count, so the offset becomes 49; from
    // there page is 2, 99 is too many, and it goes back to 0.
    int page = offset / fieldsPerPage + 1;
    if (fieldsPerPage * page + 1 > fieldCount || (rules.pageLimit > 0 && page >= rules.pageLimit))
      page = 0;
    offset = fieldsPerPage * page;
    fieldNumber = offset + 1;
    openingSlot = 1;
    showPage();
  }

  FieldSelectorExit run() {
    // Kept because turnPage overwrites fieldNumber, while Escape must give back the number from
    // the start.
    const int entryField = fieldNumber;
    const SelectorPlace place = openingPlace(rules, fieldNumber, fieldCount);
    offset = place.offset;
    openingSlot = place.slot;
    showPage();
    for (;;) {
      const std::string key = runDotUntilKey(m, fieldFrameShape, sx, sy, dot);
      if ((key == "q" || key == "Q") && rules.quit) rules.quit();
      if (key == "\x1b") {
        m.screen.clearScreen();
        fieldNumber = entryField;
        return FieldSelectorExit::Escaped;
      }
      if (key == "\r") {
        const int k = slotAt(sx, sy);
        // This compares the slot, not the field number. With 60 fields, slot 20 of the second page
        // (field 69) passes here and is settled by emptySlotKeepsEntry below.
        if (k > fieldCount) {
          if (rules.refuse) rules.refuse();
        } else if (k == slotsPerPage && (!rules.lastSlotHoldsField || fieldCount > slotsPerPage)) {
          turnPage();
          continue;
        } else {
          const int n = offset + k;
          fieldNumber = n <= fieldCount || !rules.emptySlotKeepsEntry ? n : entryField;
          m.screen.clearScreen();
          return FieldSelectorExit::Chosen;
        }
      }
      // Only a two-character key carries a scan code, in its second character; other keys pass 0
      // on to moveSelector.
      const char scanChar = key.size() == 2 ? key[1] : 0;
      // The erasing needs the old origin, so it has to come before moveSelector changes sx and sy.
      eraseSelectorFrame(m.screen, fieldFrameShape, sx, sy);
      moveSelector(fieldFrameGrid, scanChar, sx, sy);
      drawSelectorFrame(m.screen, fieldFrameShape, sx, sy);
    }
  }
};

}  // namespace

// The -1 leaves the choice to drawPreview, which skips the cell, repeats the last colour or draws
// black according to the rules.
int previewColour(char cell) {
  switch (cell) {
    case '0':
      return 10;
    case '1':
      return 9;
    case '2':
      return 4;
    case '3':
      return 12;
    case '4':
      return 14;
    default:
      return -1;
  }
}

FieldSelectorRules gameFieldSelectorRules(std::function<void()> refuse,
                                          std::function<void()> quit) {
  FieldSelectorRules rules;
  rules.refuse = std::move(refuse);
  rules.quit = std::move(quit);
  return rules;
}

FieldSelectorRules editorFieldSelectorRules(plat::Machine& m) {
  FieldSelectorRules rules;
  rules.pageLimit = 2;
  rules.lastSlotHoldsField = false;
  rules.recount = false;
  rules.darkWhileLoading = true;
  rules.skipOutsideCells = false;
  rules.emptySlotKeepsEntry = false;
  rules.hintLine = false;
  // The function holds a reference to the machine, so the rules must not be used after the machine
  // is gone.
  rules.refuse = [&m] { m.sound.speakerTone(100, 3); };
  return rules;
}

std::string slotLabel(const FieldSelectorRules& rules, int offset, int k, int fieldCount) {
  const int n = offset + k;
  // In the game's first page, 50 fields give " 50 " and 51 give "More"; 40 also give " 50 ", since
  // there is no other page to go back to. On the second page, 60 fields give "Back".
  if (k == slotsPerPage) {
    if (!rules.lastSlotHoldsField) return offset == 0 ? "More" : "Back";
    if (n < fieldCount) return "More";
    if (n > fieldCount && fieldCount > fieldsPerPage) return "Back";
  }
  return " " + std::to_string(n) + " ";
}

SelectorPlace openingPlace(const FieldSelectorRules& rules, int fieldNumber, int fieldCount) {
  if (fieldNumber < 1) return {0, 1};
  int page = (fieldNumber - 1) / fieldsPerPage;
  // Field 50 would open as slot 1 of the second page (49 / 49 = 1). In a file of exactly 50 it
  // belongs to slot 50 of the first, so the page goes down to 0.
  if (rules.lastSlotHoldsField && fieldCount == fieldNumber && fieldNumber == slotsPerPage)
    page -= 1;
  // Fidelity: gridpad's field selector shows fields 1 to 98 only: a field beyond the last page
  // cannot be chosen, and the frame starts on the last page's first slot, where it can be seen.
  if (rules.pageLimit > 0 && page >= rules.pageLimit)
    return {fieldsPerPage * (rules.pageLimit - 1), 1};
  // Field 60 is on page 59 / 49 = 1, giving offset 49 and slot 11.
  return {fieldsPerPage * page, fieldNumber - fieldsPerPage * page};
}

FieldSelectorExit runFieldSelector(plat::Machine& m, const FieldSelectorRules& rules,
                                   const std::string& searchPath, int& fieldNumber,
                                   int& fieldCount) {
  Selector selector(m, rules, searchPath, fieldNumber, fieldCount);
  return selector.run();
}

}  // namespace shared
