// SPDX-License-Identifier: GPL-3.0-or-later
// A page's key presses become the keys the window backend gives for the same presses.
#include <gtest/gtest.h>

#include <string>

#include "platform/host/web/web_keys.h"
#include "platform/pc/keyboard.h"

namespace plat::web {
namespace {

enum Mods { none = 0, alt = 1, ctrl = 2, shift = 4 };

struct Case {
  const char* code;
  const char* key;
  int mods;
  std::string expected;
};

std::string two(char scan) {
  return std::string{'\0', scan};
}

TEST(WebKeys, PressesGiveThePcKeys) {
  const Case cases[] = {
      {"Enter", "Enter", none, "\r"},
      {"NumpadEnter", "Enter", none, "\r"},
      {"Enter", "Enter", ctrl, "\n"},
      {"Escape", "Escape", none, "\x1b"},
      {"Backspace", "Backspace", none, "\b"},
      {"Backspace", "Backspace", ctrl, "\x7f"},
      {"Tab", "Tab", none, "\t"},
      {"Tab", "Tab", shift, two(scan::shiftTab)},
      {"Tab", "Tab", ctrl, two(scan::ctrlTab)},
      {"F1", "F1", none, two(';')},
      {"F6", "F6", none, two('@')},
      {"F10", "F10", none, two('D')},
      {"F2", "F2", shift, two(char(scan::shiftF1 + 1))},
      {"F3", "F3", ctrl, two(char(scan::ctrlF1 + 2))},
      {"F10", "F10", alt | ctrl | shift, two(char(scan::altF1 + 9))},
      {"ArrowUp", "ArrowUp", none, two('H')},
      {"ArrowDown", "ArrowDown", shift, two('P')},
      {"ArrowLeft", "ArrowLeft", ctrl, two(scan::ctrlLeft)},
      {"Delete", "Delete", ctrl, two(scan::ctrlDelete)},
      {"PageDown", "PageDown", none, two('Q')},
      // The keypad: cursor keys while NumLock is off, digits while it is on.
      {"Numpad8", "ArrowUp", none, two('H')},
      {"Numpad7", "Home", none, two('G')},
      {"NumpadDecimal", "Delete", none, two('S')},
      {"Numpad8", "8", none, "8"},
      {"Numpad5", "Clear", none, ""},
      // Letters and typed text.
      {"KeyA", "a", none, "a"},
      {"KeyA", "A", shift, "A"},
      {"Space", " ", none, " "},
      {"Digit1", "!", shift, "!"},
      {"KeyE", "\xc3\xa9", none, "\x82"},        // é in code page 437
      {"KeyE", "\xe2\x82\xac", ctrl | alt, ""},  // € is not in code page 437
      {"KeyQ", "@", ctrl | alt, "@"},            // AltGr types text
      {"KeyA", "a", ctrl, "\x01"},
      {"KeyZ", "Z", ctrl | shift, "\x1a"},
      {"Digit1", "1", ctrl, ""},
      // Alt with a letter or digit: the scan code of the key's place, whatever the layout.
      {"KeyQ", "a", alt, two('\x10')},
      {"KeyA", "\xc3\xa5", alt, two('\x1e')},
      {"Digit1", "1", alt, two('\x78')},
      {"Equal", "=", alt, two('\x83')},
      {"Comma", ",", alt, ""},
      // Keys that give none.
      {"ShiftLeft", "Shift", shift, ""},
      {"BracketLeft", "Dead", none, ""},
      {"F11", "F11", none, ""},
      {"F12", "F12", none, ""},
      {"", "Unidentified", none, ""},
  };
  for (const Case& c : cases) {
    const KeyEvent event{c.code, c.key, (c.mods & alt) != 0, (c.mods & ctrl) != 0,
                         (c.mods & shift) != 0};
    EXPECT_EQ(translateKey(event), c.expected) << c.code << " " << c.key << " mods " << c.mods;
  }
}

}  // namespace
}  // namespace plat::web
