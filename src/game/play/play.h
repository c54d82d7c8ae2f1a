// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Play: the play screen, the play loop, level completion and the demo.
#include "flow/kret_state.h"
#include "platform/pc/machine.h"

namespace game {

// Why play ended.
enum class PlayOutcome {
  solved,      // level completion has run (a running competition goes on inside play)
  escaped,     // Esc: the screen faded and a running competition was recorded and ended
  quit,        // Q: the program is to end through the title scroll text
  demoOver,    // the demo ended: a key, or its recording ran out
  cheatEnded,  // the cheat dialog asked to end play
  restart,     // R: the play screen again, then play from its start (handled inside play)
};

// Draws the play screen for `fieldNumber` (the tile set is loaded already) and plays until play
// ends; returns why it ended (never `restart`).
PlayOutcome runPlay(plat::Machine& m, KretState& s);

}  // namespace game
