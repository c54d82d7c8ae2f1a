// SPDX-License-Identifier: GPL-3.0-or-later
#include "keyboard.h"

namespace plat {

std::string Keyboard::pollKey() {
  bool none = keys_.empty();
  if (pump) pump(none);
  if (keys_.empty()) return {};
  std::string key = std::move(keys_.front());
  keys_.pop_front();
  return key;
}

char Keyboard::waitForKey() {
  if (pendingScan_) {
    char c = pendingScan_;
    pendingScan_ = 0;
    return c;
  }
  for (;;) {
    std::string key = pollKey();
    if (key.empty()) continue;
    if (key.size() == 2) pendingScan_ = key[1];
    return key[0];
  }
}

void Keyboard::flushKeys() {
  pendingScan_ = 0;  // what wait for key held back goes too
  flushing_ = true;
  struct Done {
    bool& flushing;
    ~Done() { flushing = false; }
  } done{flushing_};
  for (int i = 0; i < 32; ++i) pollKey();
}

void Keyboard::push(std::string key) {
  if (!key.empty()) keys_.push_back(std::move(key));
}

namespace scan {

// Fidelity: the keys with Shift, Ctrl and Alt give the PC's own scan characters.
char altKey(char c) {
  // The keys' scan codes, by the rows of the keyboard.
  static constexpr struct {
    const char* keys;
    char first;
  } rows[] = {
      {"QWERTYUIOP", '\x10'}, {"ASDFGHJKL", '\x1e'}, {"ZXCVBNM", '\x2c'}, {"1234567890-=", '\x78'}};
  const char upper = c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c;
  for (const auto& row : rows) {
    for (int i = 0; row.keys[i]; ++i) {
      if (row.keys[i] == upper) return char(row.first + i);
    }
  }
  return 0;
}

char withCtrl(char scanChar) {
  static constexpr char plain[] = {up, down, left, right, home, end, pageUp, pageDown, insert, del};
  static constexpr char ctrl[] = {ctrlUp,  ctrlDown,   ctrlLeft,     ctrlRight,  ctrlHome,
                                  ctrlEnd, ctrlPageUp, ctrlPageDown, ctrlInsert, ctrlDelete};
  for (size_t i = 0; i < sizeof plain; ++i) {
    if (plain[i] == scanChar) return ctrl[i];
  }
  return 0;
}

}  // namespace scan

}  // namespace plat
