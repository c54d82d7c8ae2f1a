#pragma once
#include "flow/kret_state.h"
#include "platform/machine.h"

namespace game {

// Writes the running competition's progress into the player's playerfile.
void savePlayerfile(plat::Machine& m, KretState& s);

}  // namespace game
