// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <optional>
#include <string>
#include <vector>

#include "flow/kret_state.h"
#include "platform/pc/machine.h"

namespace game {

// The menu's "Playerfiles": the 20 slots with name, time, moves and next field; the cursor keys
// move the highlight, D deletes the highlighted playerfile, Q quits the game, any other key goes
// back to the menu.
void showPlayerfiles(plat::Machine& m, KretState& s);

// The line of a slot as the view shows it: the file name, then the four lines of the playerfile
// each in its column (a longer one cut to it), or "   (empty)" for a slot without playerfile.
std::string playerfileLine(int slot, const std::optional<std::vector<std::string>>& lines);

}  // namespace game
