// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include "flow/kret_state.h"
#include "platform/pc/machine.h"

namespace game {

// The six sound effects of the FM chip, numbered as the chip's effect table numbers them.
enum class CardEffect {
  step = 0,           // the You makes a step
  placed = 1,         // an object reaches a destination without solving the field
  solved = 2,         // the field is solved
  leavingPlay = 3,    // play is left with Esc
  cheatAccepted = 4,  // a cheat phrase is accepted
  refusal = 5,        // a refused choice
};

// Whether an FM sound chip answers.
bool detectSoundCard(plat::Machine& m);
// Plays an effect on the FM chip; returns when it is over.
void cardEffect(plat::Machine& m, KretState& s, CardEffect effect);

}  // namespace game
