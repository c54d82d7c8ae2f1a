#pragma once
#include "flow/kret_state.h"
#include "platform/machine.h"

namespace game {

// Creates hisc.dat and hisc2.dat where they do not exist.
void createHighscoreFiles(plat::Machine& m, KretState& s);
// After a solved practice field: a better result takes the player's name into hisc.dat.
void checkPracticeHighscore(plat::Machine& m, KretState& s);
// Enters `resultRecord` into the competition table hisc2.dat if it is good enough.
void insertCompetitionHighscore(plat::Machine& m, KretState& s);

}  // namespace game
