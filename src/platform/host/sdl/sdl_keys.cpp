// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/host/sdl/sdl_keys.h"

#include <algorithm>
#include <array>
#include <limits>

#include "platform/pc/keyboard.h"

namespace plat::sdl {

namespace {

std::string twoChar(char scan) {
  return std::string{'\0', scan};
}

// Keys of the keypad while NumLock is off, and of the separate cursor block.
struct ScanKey {
  SDL_Keycode main;
  SDL_Keycode keypad;
  SDL_Scancode keypadScancode;
  char scan;
};
constexpr std::array<ScanKey, 10> kScanKeys{{
    {SDLK_UP, SDLK_KP_8, SDL_SCANCODE_KP_8, 'H'},
    {SDLK_DOWN, SDLK_KP_2, SDL_SCANCODE_KP_2, 'P'},
    {SDLK_LEFT, SDLK_KP_4, SDL_SCANCODE_KP_4, 'K'},
    {SDLK_RIGHT, SDLK_KP_6, SDL_SCANCODE_KP_6, 'M'},
    {SDLK_HOME, SDLK_KP_7, SDL_SCANCODE_KP_7, 'G'},
    {SDLK_END, SDLK_KP_1, SDL_SCANCODE_KP_1, 'O'},
    {SDLK_PAGEUP, SDLK_KP_9, SDL_SCANCODE_KP_9, 'I'},
    {SDLK_PAGEDOWN, SDLK_KP_3, SDL_SCANCODE_KP_3, 'Q'},
    {SDLK_INSERT, SDLK_KP_0, SDL_SCANCODE_KP_0, 'R'},
    {SDLK_DELETE, SDLK_KP_PERIOD, SDL_SCANCODE_KP_PERIOD, 'S'},
}};

// The character on a US keyboard's key at this place, for the keys Alt gives scan codes for.
char scancodeCharacter(SDL_Scancode code) {
  if (code >= SDL_SCANCODE_A && code <= SDL_SCANCODE_Z) return char('A' + (code - SDL_SCANCODE_A));
  if (code >= SDL_SCANCODE_1 && code <= SDL_SCANCODE_9) return char('1' + (code - SDL_SCANCODE_1));
  if (code == SDL_SCANCODE_0) return '0';
  if (code == SDL_SCANCODE_MINUS) return '-';
  if (code == SDL_SCANCODE_EQUALS) return '=';
  return 0;
}

}  // namespace

std::string controllerButtonKey(Uint8 button) {
  switch (button) {
    case SDL_CONTROLLER_BUTTON_DPAD_UP:
      return twoChar('H');
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
      return twoChar('P');
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
      return twoChar('K');
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
      return twoChar('M');
    case SDL_CONTROLLER_BUTTON_A:
      return "\r";
    case SDL_CONTROLLER_BUTTON_B:
      return "\x1b";
    case SDL_CONTROLLER_BUTTON_BACK:
      return "s";
    default:
      return {};
  }
}

std::string StickKeys::motion(Uint8 axis, int value) {
  int* held = nullptr;
  char towardsLow = 0, towardsHigh = 0;  // the keys of the negative and positive directions
  if (axis == SDL_CONTROLLER_AXIS_LEFTX) {
    held = &x_, towardsLow = 'K', towardsHigh = 'M';
  } else if (axis == SDL_CONTROLLER_AXIS_LEFTY) {
    held = &y_, towardsLow = 'H', towardsHigh = 'P';  // the stick's y grows downwards
  } else {
    return {};
  }
  const int direction = value >= kPress ? 1 : value <= -kPress ? -1 : 0;
  if (direction != 0 && direction != *held) {
    *held = direction;
    return twoChar(direction > 0 ? towardsHigh : towardsLow);
  }
  if (direction == 0 && value < kRelease && value > -kRelease) *held = 0;
  return {};
}

bool StickKeys::holds(Uint8 axis) const {
  if (axis == SDL_CONTROLLER_AXIS_LEFTX) return x_ != 0;
  if (axis == SDL_CONTROLLER_AXIS_LEFTY) return y_ != 0;
  return false;
}

// Fidelity: a game controller gives one key per button press: a held direction repeats.
void HeldDirection::press(std::string key, int controller, int control, double now) {
  key_ = std::move(key);
  controller_ = controller;
  control_ = control;
  due_ = now + delay;
}

void HeldDirection::release(int controller, int control) {
  if (controller == controller_ && control == control_) key_.clear();
}

void HeldDirection::releaseController(int controller) {
  if (controller == controller_) key_.clear();
}

double HeldDirection::dueAt() const {
  return key_.empty() ? std::numeric_limits<double>::infinity() : due_;
}

std::string HeldDirection::repeat(double now) {
  if (key_.empty() || now < due_) return {};
  due_ += interval;
  if (due_ <= now) due_ = now + interval;
  return key_;
}

KeyPress translateKeyDown(const SDL_Keysym& keysym) {
  const SDL_Keycode sym = keysym.sym;
  const bool alt = keysym.mod & KMOD_ALT;
  const bool ctrl = keysym.mod & KMOD_CTRL;
  const bool shift = keysym.mod & KMOD_SHIFT;
  const bool numLock = keysym.mod & KMOD_NUM;
  const bool enter = sym == SDLK_RETURN || sym == SDLK_KP_ENTER;

  if (sym == SDLK_F11 || (alt && enter)) return {"", true};
  if (enter) return {ctrl ? "\n" : "\r"};
  switch (sym) {
    case SDLK_ESCAPE:
      return {"\x1b"};
    case SDLK_BACKSPACE:
      return {ctrl ? "\x7f" : "\b"};
    case SDLK_TAB:
      if (ctrl && !alt) return {twoChar(scan::ctrlTab)};
      return {shift ? twoChar(scan::shiftTab) : "\t"};
    default:
      break;
  }
  // Fidelity: the keys with Shift, Ctrl and Alt give the PC's own scan characters: Alt before
  // Ctrl before Shift, as the PC's keyboard handler tells them.
  if (sym >= SDLK_F1 && sym <= SDLK_F10) {
    const char first = alt ? scan::altF1 : ctrl ? scan::ctrlF1 : shift ? scan::shiftF1 : scan::f1;
    return {twoChar(char(first + (sym - SDLK_F1)))};
  }
  for (const ScanKey& k : kScanKeys) {
    const bool keypad = sym == k.keypad || keysym.scancode == k.keypadScancode;
    // With NumLock on the keypad types digits, which arrive as text input.
    if ((sym == k.main && !keypad) || (keypad && !numLock))
      return {twoChar(ctrl && !alt ? scan::withCtrl(k.scan) : k.scan)};
  }
  // Ctrl+letter gives the control character; no text input comes for it. Ctrl together with
  // Alt is AltGr on some keyboards and types text instead.
  if (ctrl && !alt && sym >= SDLK_a && sym <= SDLK_z)
    return {std::string(1, char(sym - SDLK_a + 1))};
  // Alt with a letter or digit gives the key's scan code, by its place on the keyboard.
  if (alt && !ctrl) {
    if (const char code = scan::altKey(scancodeCharacter(keysym.scancode))) return {twoChar(code)};
  }
  return {};
}

Rect letterbox(int outputWidth, int outputHeight) {
  int w = outputWidth, h = outputHeight;
  if (int64_t(w) * 3 > int64_t(h) * 4) {
    w = h * 4 / 3;
  } else {
    h = w * 3 / 4;
  }
  return {(outputWidth - w) / 2, (outputHeight - h) / 2, w, h};
}

int windowScale(int usableWidth, int usableHeight, int decoration) {
  int scale = 1;
  while (640 * (scale + 1) <= usableWidth && 480 * (scale + 1) + decoration <= usableHeight)
    ++scale;
  return scale;
}

}  // namespace plat::sdl
