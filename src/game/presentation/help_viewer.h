// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The help viewer: pages through help.txt on the text screen.
#include "flow/kret_state.h"
#include "platform/pc/machine.h"

namespace game {

constexpr const char* helpPagePrompt = "<Esc> = Escape to menu. Press any key for more help.";
constexpr const char* helpEndPrompt = "Press any key to return to menu";

// Shows the help text page by page: a key at each page break shows the next page, Esc there
// returns at once; after the last line a key returns. Leaves the text screen cleared.
void runHelpViewer(plat::Machine& m, KretState& s);

}  // namespace game
