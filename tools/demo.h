#pragma once
// The demo file: building it from solutions and reading it the way the game's demo does.
#include <string>

#include "levels.h"

namespace tools {

// The demo file for the given solutions of fields 1, 2, ...: before each field's steps its
// number as two digits, then one scan character per step (H up, P down, K left, M right), in
// lines of at most 78 characters.
std::string buildDemo(const std::vector<std::string>& solutions);

// What the demo plays for a field: the file's characters after the field's marker, found by the
// game's search (one character at a time; a "0", "1" or "2" takes the next character with it).
// found is false when the search runs to the end of the file.
std::string demoKeysOf(const std::string& demoFile, int fieldNumber, bool& found);

// Plays demo keys on a loaded field as the play loop does: H, P, K, M (any case) move, other
// characters do nothing; stops when the field is solved. Returns an empty string when the keys
// solve the field, else what went wrong.
std::string playDemoKeys(LoadedField field, const std::string& keys);

}  // namespace tools
