#pragma once
// Play: the play screen, the play loop, level completion and the demo.
#include "flow/kret_state.h"
#include "platform/machine.h"

namespace game {

// Draws the play screen for `fieldNumber` (the tile set is loaded already) and plays until play
// ends; returns when the next main cycle is to start. Quitting ends the program through quitGame.
void runPlay(plat::Machine& m, KretState& s);

}  // namespace game
