// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The window-and-audio backend. Programs reach it through plat::makeWindowBackend, which loads it
// from its own module (kret-sdl.so) when a window is needed, so a headless run never loads SDL.
#include <memory>
#include <string>

#include "platform/pc/backend.h"

namespace plat::sdl {

std::unique_ptr<Backend> makeBackend(const std::string& title);

}  // namespace plat::sdl

// The module's one entry point: a new backend, owned by the caller from here on.
extern "C" plat::Backend* kretCreateWindowBackend(const char* title);
