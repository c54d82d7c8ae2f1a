#pragma once
// No window and no audio device: a virtual clock that moves only when the program waits or
// polls an empty keyboard, so sessions are fast and the same on every run.
#include <memory>

#include "platform/backend.h"

namespace plat {

constexpr double headlessTimeStep = 0.001;  // seconds per empty poll or wait step

std::unique_ptr<Backend> makeHeadlessBackend();

}  // namespace plat
