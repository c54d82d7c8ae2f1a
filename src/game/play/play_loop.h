// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The play loop: keys in, steps and pushes on the grid, counters, sounds and command keys.
#include <string>

#include "flow/kret_state.h"
#include "platform/pc/machine.h"
#include "play/play.h"

namespace game {

// Start of play and the passes of the loop, until play of this field ends.
PlayOutcome playField(plat::Machine& m, KretState& s);

// Esc: the screen fades to greys, the falling tones, and a running competition's result goes into
// the competition table.
void leavePlay(plat::Machine& m, KretState& s);

// The speaker tone of a step, 100 Hz for the sound switch's clock ticks, and the tune of a
// placed object (it plays in the background).
inline constexpr double stepToneFrequency = 100;
inline constexpr const char* placedTune = "mbo4l32ceg";

}  // namespace game
