// SPDX-License-Identifier: GPL-3.0-or-later
// Loaded with LD_PRELOAD into a windowed run (bench/window_bench.sh --controller): plugs in one
// of SDL's virtual game controllers as soon as the program starts SDL's game controller
// support, so that the window's costs can be measured with a controller connected. It reaches
// SDL through the dynamic linker only, with SDL's published numbers.
// With KRET_VIRTUAL_PRESS=BUTTON (SDL's button number) the controller, once the program has
// opened it, presses that button once a second (the real-window test of controller input).
#include <dlfcn.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <thread>

namespace {
constexpr uint32_t kInitGameController = 0x2000;  // SDL_INIT_GAMECONTROLLER
constexpr int kJoystickTypeGameController = 1;    // SDL_JOYSTICK_TYPE_GAMECONTROLLER
constexpr int kAxes = 6, kButtons = 21;           // SDL_CONTROLLER_AXIS_MAX, _BUTTON_MAX
// SDL arrives with the window module, which is loaded with local symbols: its functions are
// looked up in SDL's own library, loaded by then.
void* sdl(const char* name) {
  static void* library = dlopen("libSDL2-2.0.so.0", RTLD_NOW | RTLD_NOLOAD);
  return library ? dlsym(library, name) : nullptr;
}

// Presses `button` of `joystick` once a second, for as long as the program runs.
void pressForever(void* joystick, int button) {
  using SetButton = int (*)(void*, int, uint8_t);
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
}  // namespace

extern "C" void* SDL_GameControllerOpen(int deviceIndex) {
  using Open = void* (*)(int);
  using Joystick = void* (*)(void*);
  static Open real = reinterpret_cast<Open>(sdl("SDL_GameControllerOpen"));
  if (!real) return nullptr;
  void* controller = real(deviceIndex);
  static bool pressing = false;
  const char* button = std::getenv("KRET_VIRTUAL_PRESS");
  if (controller && button && !pressing) {
    pressing = true;
    if (auto joystick = reinterpret_cast<Joystick>(sdl("SDL_GameControllerGetJoystick"))) {
      pressForever(joystick(controller), std::atoi(button));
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
