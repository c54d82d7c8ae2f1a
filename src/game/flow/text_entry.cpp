// SPDX-License-Identifier: GPL-3.0-or-later
#include "flow/text_entry.h"

#include <cctype>

#include "flow/refusal.h"

namespace game {

namespace {

// Reads a line of text by redrawing single character cells in place. While there is room, the
// cursor mark stands just after the text; once it is full, the mark gives way to the last
// character. Each key changes the screen and the string together, so both must stay in step.
constexpr char enterKey = 13, backspaceKey = 8;
constexpr double refusalFrequency = 400, refusalTicks = 0.2;

void back(plat::Display& screen, int columns) {
  screen.locateColumn(screen.cursorColumn() - columns);
}

}  // namespace

std::string enterText(plat::Machine& m, KretState& s, std::string_view prompt,
                      TextEntryOptions options) {
  plat::Display& screen = m.screen;
  const size_t maxLength = size_t(options.maxLength);
  auto shownAs = [&](char c) { return std::string(1, options.shown ? c : textMask); };

  screen.print(prompt, false);
  m.keys.flushKeys();
  std::string text;
  for (;;) {
    if (text.size() < maxLength) {
      screen.print(std::string(1, textCursorMark), false);
      back(screen, 1);
    } else {
      // Needs maxLength of at least 1, since back() requires a non-empty text.
      back(screen, 1);
      screen.print(shownAs(text.back()), false);
    }

    auto ch = uint8_t(m.keys.waitForKey());
    if (ch == enterKey) {
      screen.print("");
      return text;
    }
    if (ch == backspaceKey) {
      if (text.empty()) {
        refusalSound(m, s, refusalFrequency, refusalTicks);
      } else if (text.size() < maxLength) {
        // With "AB" typed the cursor is on the mark in column 3: two blanks from column 2 wipe B
        // and the mark, then it returns to column 2.
        back(screen, 1);
        screen.print("  ", false);
        text.pop_back();
        back(screen, 2);
      } else {
        // A full text shows no mark, so one blank is enough.
        back(screen, 1);
        screen.print(" ", false);
        text.pop_back();
        back(screen, 1);
      }
      continue;
    }
    if (ch < 32 || ch > 127) continue;
    if (options.upperCase) ch = uint8_t(std::toupper(ch));
    if (text.size() < maxLength) {
      screen.print(shownAs(char(ch)), false);
      text += char(ch);
    } else {
      back(screen, 1);
      screen.print(shownAs(char(ch)), false);
      text.back() = char(ch);
    }
  }
}

}  // namespace game
