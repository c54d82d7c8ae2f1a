// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The two choice screens of the main menu: the field selector and the graphics set selector.
#include "flow/kret_state.h"
#include "platform/pc/machine.h"
#include "shared/selector_frame.h"

namespace game {

// Pages of field previews; Enter takes the field under the frame into fieldNumber, Esc keeps the
// one it had, "q" quits through the title scroll text. fieldCount is counted afresh.
void runFieldSelector(plat::Machine& m, KretState& s);

// The graphics sets side by side in 39 slots; Enter takes the set under the frame into
// setNumber, Esc keeps it, "q" quits. setCount is counted afresh.
void runSetSelector(plat::Machine& m, KretState& s);

// A choice the selectors refuse: FM effect 5 with the card, else 100 Hz for 3 ticks.
void refusalSound(plat::Machine& m, KretState& s);

// The set selector's frame, and the origins it takes: (19 + 200c, 11 + 32r).
constexpr shared::FrameShape setFrameShape{-1, -1, 150, 30, 3,   3,  146, 26,
                                           0,  0,  1,   1,  148, 28, 10,  1};
constexpr shared::FrameGrid setFrameGrid{19, 200, 3, 11, 32, 13};
constexpr int setSlots = 39;

}  // namespace game
