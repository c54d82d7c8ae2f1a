// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The demo: recorded moves from field.dmo played on a field chosen at random. The demo file stays
// open from the demo's preparation to its end.
#include <optional>
#include <string>

#include "flow/kret_state.h"
#include "platform/pc/machine.h"

namespace game {

// Opens the demo file and reads on to just after the marker of `fieldNumber`, or to the end of
// the file when the field has no recording or is not in the field file.
void prepareDemo(plat::Machine& m, KretState& s);

// The key of the next pass: NUL and the next recorded character, 0.1 second after the last one.
// Returns nothing when the demo ends (a key was pressed or the recording is used up); the
// field, the demo file, the moves and the field timer are then put back for the menu.
std::optional<std::string> nextDemoKey(plat::Machine& m, KretState& s);

// Closes the demo file (when the demo's field has been solved).
void closeDemoFile(plat::Machine& m);

}  // namespace game
