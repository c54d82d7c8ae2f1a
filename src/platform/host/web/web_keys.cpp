// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/host/web/web_keys.h"

#include <array>
#include <string_view>
#include <vector>

#include "platform/host/text_input.h"
#include "platform/pc/keyboard.h"

namespace plat::web {

namespace {

struct NamedScan {
  std::string_view name;
  char scan;
};
// The cursor and editing keys by the name the page gives them; the keypad's keys have the same
// names while NumLock is off (and digits while it is on).
constexpr std::array<NamedScan, 10> kScanKeys{{
    {"ArrowUp", 'H'},
    {"ArrowDown", 'P'},
    {"ArrowLeft", 'K'},
    {"ArrowRight", 'M'},
    {"Home", 'G'},
    {"End", 'O'},
    {"PageUp", 'I'},
    {"PageDown", 'Q'},
    {"Insert", 'R'},
    {"Delete", 'S'},
}};

std::string twoChar(char scan) {
  return std::string{'\0', scan};
}

// F1 to F10 as 1 to 10; 0 for anything else.
int functionKey(std::string_view key) {
  if (key.size() < 2 || key.size() > 3 || key[0] != 'F') return 0;
  int n = 0;
  for (char c : key.substr(1)) {
    if (c < '0' || c > '9') return 0;
    n = n * 10 + (c - '0');
  }
  return n >= 1 && n <= 10 ? n : 0;
}

// The character on a US keyboard's key at this place, for the keys Alt gives scan codes for.
char placeCharacter(std::string_view code) {
  if (code.size() == 4 && code.substr(0, 3) == "Key" && code[3] >= 'A' && code[3] <= 'Z')
    return code[3];
  if (code.size() == 6 && code.substr(0, 5) == "Digit" && code[5] >= '0' && code[5] <= '9')
    return code[5];
  if (code == "Minus") return '-';
  if (code == "Equal") return '=';
  return 0;
}

}  // namespace

std::string translateKey(const KeyEvent& e) {
  const std::string_view key = e.key;
  if (key == "Enter") return e.ctrl ? "\n" : "\r";
  if (key == "Escape") return "\x1b";
  if (key == "Backspace") return e.ctrl ? "\x7f" : "\b";
  if (key == "Tab") {
    if (e.ctrl && !e.alt) return twoChar(scan::ctrlTab);
    return e.shift ? twoChar(scan::shiftTab) : "\t";
  }
  // Fidelity: the keys with Shift, Ctrl and Alt give the PC's own scan characters: Alt before
  // Ctrl before Shift, as the PC's keyboard handler tells them.
  if (const int f = functionKey(key)) {
    const char first = e.alt     ? scan::altF1
                       : e.ctrl  ? scan::ctrlF1
                       : e.shift ? scan::shiftF1
                                 : scan::f1;
    return twoChar(char(first + f - 1));
  }
  for (const NamedScan& k : kScanKeys) {
    if (key == k.name) return twoChar(e.ctrl && !e.alt ? scan::withCtrl(k.scan) : k.scan);
  }
  // Ctrl+letter gives the control character. Ctrl together with Alt is AltGr on some keyboards
  // and types text instead.
  if (e.ctrl && !e.alt) {
    if (key.size() == 1 && ((key[0] >= 'a' && key[0] <= 'z') || (key[0] >= 'A' && key[0] <= 'Z')))
      return std::string(1, char((key[0] | 0x20) - 'a' + 1));
    return {};
  }
  // Alt with a letter or digit gives the key's scan code, by its place on the keyboard.
  if (e.alt && !e.ctrl) {
    if (const char code = scan::altKey(placeCharacter(e.code))) return twoChar(code);
    return {};
  }
  // A typed character: the names of the other keys ("Shift", "Dead", "F11") are longer than
  // one character.
  std::vector<std::string> typed = textKeys(e.key.c_str());
  if (typed.size() == 1 && e.key.size() <= 4) return typed.front();
  return {};
}

}  // namespace plat::web
