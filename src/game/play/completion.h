// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Level completion: the time, the prompt, the flicker, the tunes, the spiral and the results.
#include "flow/kret_state.h"
#include "platform/pc/machine.h"

namespace game {

// The two speaker tunes of a solved field; the first one switches to foreground music.
inline constexpr const char* completionTune1 = "mfp8t250o4l16mll32<b->l16c.l32dl16e.l32fl16g.>";
inline constexpr const char* completionTune2 = "l64b-l16c.l8c<l32fl16g.>l32b-l16c.l2c";

// Called when the last object has reached a destination. Returns true when a competition goes
// on: the next field's play screen is drawn and play starts there. Returns false when the next
// main cycle is to start.
bool completeField(plat::Machine& m, KretState& s);

// The shown time and the moves of a solved field, capped at 999999.
void fixResult(plat::Machine& m, KretState& s);

// The turning point of the spiral: (p, q) turned by 12 radians, each coordinate rounded to the
// nearest integer, halves to even.
struct SpiralPoint {
  int p, q;
  bool operator==(const SpiralPoint&) const = default;
};
SpiralPoint turnSpiralPoint(SpiralPoint point);

// One pass of the spiral: `tile` put along the path from the centre outwards and back.
void drawSpiralPass(plat::Machine& m, const shared::BlockBuffer& tile);

}  // namespace game
