// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include "flow/kret_state.h"
#include "platform/pc/machine.h"

namespace game {

// The menu's "Highscores": both tables, P and C to reset them, Q to quit the game, any other key
// back to the menu.
void showHighscores(plat::Machine& m, KretState& s);

}  // namespace game
