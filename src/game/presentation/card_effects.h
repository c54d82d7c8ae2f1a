#pragma once
#include "flow/kret_state.h"
#include "platform/machine.h"

namespace game {

// Whether an FM sound chip answers.
bool detectSoundCard(plat::Machine& m);
// FM effect n: 0 step, 1 object placed, 2 field solved, 3 leaving play, 5 refusal.
void cardEffect(plat::Machine& m, KretState& s, int n);

}  // namespace game
