#include "scores/competition.h"

namespace game {

// Competitions are not built yet.
void savePlayerfile(plat::Machine&, KretState&) {}

}  // namespace game
