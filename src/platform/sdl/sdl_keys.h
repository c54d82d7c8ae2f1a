#pragma once
// How the window's key events become the keys of the PC keyboard, and where the picture goes
// in the window.
#include <SDL.h>

#include <string>
#include <vector>

namespace plat::sdl {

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

// The keys that a text input event carries: one per character, in code page 437. Characters
// that code page 437 lacks are dropped.
std::vector<std::string> textKeys(const char* utf8);

// The code page 437 character of a Unicode code point, or 0 when it has none (or is a
// control character).
unsigned char cp437FromUnicode(char32_t codePoint);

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
