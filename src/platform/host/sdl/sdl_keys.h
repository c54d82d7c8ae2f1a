// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// How the window's key events become the keys of the PC keyboard, and where the picture goes
// in the window.
#include <SDL.h>

#include <string>
#include <vector>

#include "platform/host/text_input.h"

namespace plat::sdl {

using plat::cp437FromUnicode;
using plat::textKeys;

struct KeyPress {
  // The key for the keyboard buffer; empty when the press gives no key of its own (its
  // character, if any, arrives as text input).
  std::string key;
  // Alt+Enter and F11: the window switches between full screen and window.
  bool toggleFullScreen = false;
};

// A key press as the PC keyboard reports it: Enter, Esc, Backspace, Tab, Ctrl+letter, the
// cursor, editing and function keys, and the keypad while NumLock is off.
KeyPress translateKeyDown(const SDL_Keysym& keysym);

// The key a game controller button gives: the D-pad the cursor keys, A Enter, B Esc, Back S
// (the sound switch of play); empty for the other buttons.
std::string controllerButtonKey(Uint8 button);

// Turns the left stick into cursor keys: a push of an axis past the press threshold gives the
// key of its direction once; the axis must come back inside the release threshold (or go over
// to the other side) before it gives a key again, so a stick resting near a threshold does not
// chatter.
class StickKeys {
 public:
  static constexpr int kPress = 16000;   // of 32767: about half way
  static constexpr int kRelease = 8000;  // about a quarter

  // The key an axis motion gives, or empty. Other axes than the left stick's give none.
  std::string motion(Uint8 axis, int value);
  // A controller went away: its directions are let go.
  void reset() { x_ = y_ = 0; }
  // Whether the axis is held over in a direction (a key was given and it has not come back).
  bool holds(Uint8 axis) const;

 private:
  int x_ = 0, y_ = 0;  // -1, 0 or 1: the direction each axis is held in
};

// A held direction of a game controller repeats as a held key does: the first repeat comes
// `delay` after the press, then one every `interval`, until the control that holds it lets go,
// another direction is taken or another button is pressed. Time is the caller's clock, in
// seconds.
class HeldDirection {
 public:
  static constexpr double delay = 0.5;
  static constexpr double interval = 0.04;  // 25 a second

  // A control (`controller`, and a number of its own for each button or axis) gave `key`.
  void press(std::string key, int controller, int control, double now);
  // The control let go; a direction held by another control goes on.
  void release(int controller, int control);
  // Every direction of the controller let go (it went away).
  void releaseController(int controller);
  void stop() { key_.clear(); }
  // When the next repeat is due; infinity while nothing is held.
  double dueAt() const;
  // The repeated key when one is due at `now`, else empty. A repeat that comes late is not
  // made up: the next follows one interval after it.
  std::string repeat(double now);

 private:
  std::string key_;
  int controller_ = 0, control_ = 0;
  double due_ = 0;
};

struct Rect {
  int x, y, w, h;
  bool operator==(const Rect&) const = default;
};

// The largest 4:3 rectangle centred in an output of this size.
Rect letterbox(int outputWidth, int outputHeight);

// The largest whole multiple of 640 x 480 that fits in the usable desktop (at least 1),
// leaving `decoration` pixels of height for the window's title bar.
int windowScale(int usableWidth, int usableHeight, int decoration = 32);

}  // namespace plat::sdl
