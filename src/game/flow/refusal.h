// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include "flow/kret_state.h"
#include "platform/pc/machine.h"

namespace game {

// The sound of a refused key: the FM chip's refusal effect when the sound effects go to the
// card, otherwise a speaker tone of the caller's pitch and length (in clock ticks).
void refusalSound(plat::Machine& m, KretState& s, double frequency, double ticks);

}  // namespace game
