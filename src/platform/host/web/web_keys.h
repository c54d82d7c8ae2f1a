// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// How a page's key events become the keys of the PC keyboard, as the window backend gives them.
#include <string>

namespace plat::web {

// What a browser tells of a key press (its KeyboardEvent): `code` names the key's place on the
// keyboard ("KeyA", "Numpad8", "F1"), `key` what it means with the layout and modifiers
// ("a", "A", "ArrowUp", "Enter"), in UTF-8.
struct KeyEvent {
  std::string code;
  std::string key;
  bool alt = false, ctrl = false, shift = false;
};

// The key for the keyboard buffer, empty when the press gives none: Enter, Esc, Backspace, Tab,
// the function keys and the cursor and editing keys (the keypad's too while NumLock is off),
// each with the modifiers the PC tells apart; Ctrl+letter; Alt with a letter or digit by its
// place on the keyboard; and a typed character in code page 437.
std::string translateKey(const KeyEvent& event);

}  // namespace plat::web
