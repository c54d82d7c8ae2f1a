// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The one error screen of the game, shown for every failing service once start-up has begun.
#include "platform/pc/machine.h"

namespace game {

// Shows the blue box and waits for a key: Esc ends the program at once, any other key returns
// so that start-up can begin again at its essential-file check.
void showErrorScreen(plat::Machine& m);

}  // namespace game
