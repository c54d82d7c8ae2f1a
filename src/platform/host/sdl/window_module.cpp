// SPDX-License-Identifier: GPL-3.0-or-later
// The module that holds the window backend and, through it, SDL.
#include "platform/host/sdl/sdl_backend.h"

extern "C" __attribute__((visibility("default"))) plat::Backend* kretCreateWindowBackend(
    const char* title) {
  return plat::sdl::makeBackend(title).release();
}
