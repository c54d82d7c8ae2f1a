// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The competition: the sign-on that finds or assigns the player's playerfile and loads the
// progress, and the save after each solved field.
#include <string>

#include "flow/kret_state.h"
#include "platform/pc/machine.h"

namespace game {

// The sign-on screen of the menu's "Competition". On return `competitionMode` tells whether the
// competition starts, with `fieldNumber`, `moves` and `playTime` loaded from the playerfile.
void runCompetitionSignOn(plat::Machine& m, KretState& s);

// The part of the sign-on after the name is typed: finds the player's playerfile and loads the
// progress from it, or assigns a free one, and says so on the screen (the sign-on has set up
// its box). Returns false when there is no playerfile and no room for one; `competitionMode` is
// left false when the playerfile's fields are all done.
bool takePlayerfile(plat::Machine& m, KretState& s, const std::string& typed);

// Writes the running competition's progress into the player's playerfile.
void savePlayerfile(plat::Machine& m, KretState& s);

// The name as the competition stores and compares it: without blanks around it, at most 19
// characters (cut first, so a blank that ends up last after the cut goes too).
std::string storedPlayerName(const std::string& typed);

}  // namespace game
