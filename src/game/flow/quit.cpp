// SPDX-License-Identifier: GPL-3.0-or-later
#include "flow/quit.h"

#include "presentation/scroll_text.h"

namespace game {

// A chosen quit ends with exit status 0, after the scroll text.
void quitGame(plat::Machine& m, KretState& s) {
  showScrollText(m, s, "titel.kmv");
  m.endProgram(0);
}

}  // namespace game
