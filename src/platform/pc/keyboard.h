// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The keyboard buffer. Keys are strings: one character, or NUL + scan character for cursor and
// function keys.
#include <deque>
#include <functional>
#include <string>

namespace plat {

class Keyboard {
 public:
  // Called on every poll; `empty` tells that no key was waiting (time may pass then).
  std::function<void(bool empty)> pump;

  std::string pollKey();
  // One character; a two-character key gives NUL now and its scan character on the next call.
  char waitForKey();
  void flushKeys();

  // Backends and scripts put keys here.
  void push(std::string key);
  bool empty() const { return keys_.empty() && !pendingScan_; }
  // A flush keys is under way: its polls take no time on the PC.
  bool flushing() const { return flushing_; }
  size_t waiting() const { return keys_.size(); }

 private:
  std::deque<std::string> keys_;
  char pendingScan_ = 0;
  bool flushing_ = false;
};

// Scan characters of the two-character keys, as the PC's keyboard gives them.
namespace scan {
constexpr char up = 'H', down = 'P', left = 'K', right = 'M';
constexpr char home = 'G', end = 'O', pageUp = 'I', pageDown = 'Q', insert = 'R', del = 'S';
constexpr char shiftTab = '\x0f';
// F1 to F10 each follow in order: F1..F10 ; < = > ? @ A B C D, with Shift T..], with Ctrl ^..g,
// with Alt h..q.
constexpr char f1 = ';', shiftF1 = 'T', ctrlF1 = '^', altF1 = 'h';
// The cursor and editing keys with Ctrl.
constexpr char ctrlLeft = 's', ctrlRight = 't', ctrlEnd = 'u', ctrlPageDown = 'v', ctrlHome = 'w',
               ctrlPageUp = '\x84', ctrlUp = '\x8d', ctrlDown = '\x91', ctrlInsert = '\x92',
               ctrlDelete = '\x93', ctrlTab = '\x94';
// Alt with a letter or digit gives the key's own scan code: Alt+A, Alt+1, ... (0 if none).
char altKey(char c);
// The Ctrl form of a cursor or editing key's scan character (0 if it has none).
char withCtrl(char scanChar);
}  // namespace scan
inline std::string cursorKey(char scanChar) {
  return std::string{'\0', scanChar};
}

}  // namespace plat
