// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include "flow/kret_state.h"
#include "platform/pc/machine.h"

namespace game {

// Every way of quitting the game: the title scroll text, then the end of the program.
[[noreturn]] void quitGame(plat::Machine& m, KretState& s);

}  // namespace game
