// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The scroll text player: a parchment unrolls on the 256-colour screen, the lines of a scroll
// text file (story.kmv, titel.kmv) rise over it until a key or the end of the file, and it rolls
// up again.
#include <array>
#include <cstdint>
#include <string>

#include "flow/kret_state.h"
#include "platform/pc/machine.h"

namespace game {

// Plays the scroll text file `name` from the search path. Returns with the 256-colour screen
// showing the rolled-up parchment; the caller sets the next screen mode or ends the program.
// A missing file, an empty item or a code outside 0..255 raises the error trap.
void showScrollText(plat::Machine& m, KretState& s, const std::string& name);

// Palette values the player sets: the parchment (attribute 66), the ends of the roll
// (attributes 150 to 162) and its shading (attributes 235 to 249).
constexpr int parchmentAttribute = 66;
constexpr int rollEndFirst = 150, rollShadingFirst = 235;
int32_t parchmentColour();
std::array<int32_t, 13> rollEndColours();
std::array<int32_t, 15> rollShadingColours();

// Seconds of one unit of pause weight: a scrolled pixel row takes one unit, a step of the rolls
// a fifth of one.
constexpr double scrollPauseUnit = 0.04;

}  // namespace game
