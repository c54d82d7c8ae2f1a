// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The demo file: building it from solutions and reading it the way the game's demo does.
#include <string>

#include "levels.h"
#include "shared/demo_file.h"

namespace tools {

// The demo file for the given solutions of fields 1, 2, ...: before each field's steps its
// number as two digits, then one scan character per step (H up, P down, K left, M right), in
// lines of at most 78 characters.
std::string buildDemo(const std::vector<std::string>& solutions);

// Plays demo keys on a loaded field as the play loop does: H, P, K, M (any case) move, other
// characters do nothing; stops when the field is solved. Returns an empty string when the keys
// solve the field, else what went wrong.
std::string playDemoKeys(LoadedField field, const std::string& keys);

}  // namespace tools
