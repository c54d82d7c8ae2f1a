// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The hidden cheat dialog: a phrase typed blind in a box over the play area, cheat mode (the
// field edited under a cursor) and the end sequence of rockets.
#include <string>

#include "flow/kret_state.h"
#include "platform/pc/machine.h"

namespace game {

// Typing these letters during play opens the cheat dialog.
inline const std::string cheatKeySequence = "BLIMP";
// The moves cheat mode costs, unless a phrase beginning with "NEVER" waived them.
inline constexpr int cheatModePrice = 5000;
// The moves any phrase costs in a competition.
inline constexpr int competitionCheatPenalty = 5;

// Opens the box, reads one phrase and carries it out. In a competition every phrase only costs
// moves. Sets `cheatEndsPlay` when play is to end (after the end sequence).
void runCheatDialog(plat::Machine& m, KretState& s);

// Cheat mode: the You's position is a cursor over the play area; F1 to F4 and F6 put wall,
// floor, object, destination and outside cells; Esc puts the You down under the cursor (not on
// an object). Counts no moves and leaves the placed count alone.
void runCheatMode(plat::Machine& m, KretState& s);

// Seven rockets rise and burst over the play area, which is left cleared. Shown by the dialog
// and when a competition is won.
void runEndSequence(plat::Machine& m, KretState& s);

}  // namespace game
