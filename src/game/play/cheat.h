#pragma once
#include <string>

#include "flow/kret_state.h"
#include "platform/machine.h"

namespace game {

// Typing these letters during play opens the cheat dialog.
inline const std::string cheatKeySequence = "BLIMP";

void runCheatDialog(plat::Machine& m, KretState& s);
// The end sequence of a finished competition.
void runEndSequence(plat::Machine& m, KretState& s);

}  // namespace game
