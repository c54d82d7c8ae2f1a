// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// No window and no audio device: a virtual clock in whole microseconds that moves only when the
// program waits, reads the timer or polls an empty keyboard, so sessions are fast and the same
// on every run. A wait moves it to the moment the wait ends (while a script runs, in steps of at
// most 1 ms, so that its lines run on time); an empty poll and a timer reading move it by 1 ms.
#include <memory>

#include "platform/pc/backend.h"

namespace plat {

std::unique_ptr<Backend> makeHeadlessBackend();

}  // namespace plat
