// SPDX-License-Identifier: GPL-3.0-or-later
// Loaded with LD_PRELOAD into a windowed run (bench/window_bench.sh --controller): plugs in one
// of SDL's virtual game controllers as soon as the program starts SDL's game controller
// support, so that the window's costs can be measured with a controller connected. It reaches
// SDL through the dynamic linker only, with SDL's published numbers.
// Once the program has opened the controller (the real-window tests of controller input):
// - with KRET_VIRTUAL_PRESS=BUTTON (SDL's button number) it presses that button once a second;
// - with KRET_VIRTUAL_HOLD="CONTROL..." it holds each control in turn for 1.5 seconds, one
//   second apart, and then writes the file "held.done" in the current folder. A control is
//   "button:N" or "axis:N:VALUE" (the axis held at VALUE, then back at 0). With
//   KRET_VIRTUAL_READY=FILE the first hold waits until FILE exists.
#include <dlfcn.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

namespace {
constexpr uint32_t kInitGameController = 0x2000;  // SDL_INIT_GAMECONTROLLER
constexpr int kJoystickTypeGameController = 1;    // SDL_JOYSTICK_TYPE_GAMECONTROLLER
constexpr int kAxes = 6, kButtons = 21;           // SDL_CONTROLLER_AXIS_MAX, _BUTTON_MAX
constexpr auto kHold = std::chrono::milliseconds(1500);
// SDL arrives with the window module, which is loaded with local symbols: its functions are
// looked up in SDL's own library, loaded by then.
void* sdl(const char* name) {
  static void* library = dlopen("libSDL2-2.0.so.0", RTLD_NOW | RTLD_NOLOAD);
  return library ? dlsym(library, name) : nullptr;
}
using SetButton = int (*)(void*, int, uint8_t);
using SetAxis = int (*)(void*, int, int16_t);

// Presses `button` of `joystick` once a second, for as long as the program runs.
void pressForever(void* joystick, int button) {
  auto set = reinterpret_cast<SetButton>(sdl("SDL_JoystickSetVirtualButton"));
  if (!set) return;
  std::thread([=] {
    for (;;) {
      std::this_thread::sleep_for(std::chrono::seconds(1));
      set(joystick, button, 1);
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      set(joystick, button, 0);
    }
  }).detach();
}

// Holds each control of `controls` in turn (see the top of this file).
void holdInTurn(void* joystick, std::string controls, std::string ready) {
  auto setButton = reinterpret_cast<SetButton>(sdl("SDL_JoystickSetVirtualButton"));
  auto setAxis = reinterpret_cast<SetAxis>(sdl("SDL_JoystickSetVirtualAxis"));
  if (!setButton || !setAxis) return;
  std::thread([=] {
    while (!ready.empty() && !std::ifstream(ready)) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    std::istringstream in(controls);
    for (std::string control; in >> control;) {
      std::this_thread::sleep_for(std::chrono::seconds(1));
      int number = 0, value = 0;
      if (std::sscanf(control.c_str(), "axis:%d:%d", &number, &value) == 2) {
        setAxis(joystick, number, int16_t(value));
        std::this_thread::sleep_for(kHold);
        setAxis(joystick, number, 0);
      } else if (std::sscanf(control.c_str(), "button:%d", &number) == 1) {
        setButton(joystick, number, 1);
        std::this_thread::sleep_for(kHold);
        setButton(joystick, number, 0);
      }
    }
    std::this_thread::sleep_for(std::chrono::seconds(1));
    std::ofstream("held.done") << "done\n";
  }).detach();
}
}  // namespace

extern "C" void* SDL_GameControllerOpen(int deviceIndex) {
  using Open = void* (*)(int);
  using Joystick = void* (*)(void*);
  static Open real = reinterpret_cast<Open>(sdl("SDL_GameControllerOpen"));
  if (!real) return nullptr;
  void* controller = real(deviceIndex);
  static bool started = false;
  const char* button = std::getenv("KRET_VIRTUAL_PRESS");
  const char* hold = std::getenv("KRET_VIRTUAL_HOLD");
  if (controller && (button || hold) && !started) {
    started = true;
    if (auto joystick = reinterpret_cast<Joystick>(sdl("SDL_GameControllerGetJoystick"))) {
      if (button) pressForever(joystick(controller), std::atoi(button));
      if (hold) {
        const char* ready = std::getenv("KRET_VIRTUAL_READY");
        holdInTurn(joystick(controller), hold, ready ? ready : "");
      }
    }
  }
  return controller;
}

extern "C" int SDL_InitSubSystem(uint32_t flags) {
  using Init = int (*)(uint32_t);
  using Attach = int (*)(int, int, int, int);
  static Init real = reinterpret_cast<Init>(sdl("SDL_InitSubSystem"));
  if (!real) return -1;
  const int result = real(flags);
  if (result == 0 && (flags & kInitGameController)) {
    if (auto attach = reinterpret_cast<Attach>(sdl("SDL_JoystickAttachVirtual"))) {
      attach(kJoystickTypeGameController, kAxes, kButtons, 0);
    }
  }
  return result;
}
