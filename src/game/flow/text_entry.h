// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A one-line text entry on the graphics screen, at the text cursor, with a cursor mark.
#include <string>
#include <string_view>

#include "flow/kret_state.h"
#include "platform/pc/machine.h"

namespace game {

struct TextEntryOptions {
  int maxLength = 1;       // the greatest number of characters
  bool upperCase = false;  // every accepted character is turned to upper case
  bool shown = true;       // characters are shown as typed; otherwise each shows as "*"
};

// Prints `prompt` at the text cursor, then reads a line of text until Enter and returns it as
// typed (it can be empty; it is not trimmed). The caller sets the colour and the cursor first;
// on return the cursor stands at the start of the next row. Keys waiting before the field shows
// are discarded. Backspace on an empty field sounds the refusal; other control keys are ignored;
// once the text is full each further character replaces its last one. A cursor or function key
// types its scan character ("H" for up).
std::string enterText(plat::Machine& m, KretState& s, std::string_view prompt,
                      TextEntryOptions options);

// The character that marks where the next character goes, and the one that masks hidden text.
inline constexpr char textCursorMark = char(15);
inline constexpr char textMask = '*';

}  // namespace game
