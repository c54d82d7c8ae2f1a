#pragma once
#include <string>

#include "flow/kret_state.h"
#include "platform/machine.h"

namespace game {

// Shows a scroll text file (story.kmv, titel.kmv) on the 256-colour screen.
void showScrollText(plat::Machine& m, KretState& s, const std::string& name);

}  // namespace game
