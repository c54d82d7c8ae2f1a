#include "scores/highscores.h"

namespace game {

// The highscore tables are not built yet.
void createHighscoreFiles(plat::Machine&, KretState&) {}
void checkPracticeHighscore(plat::Machine&, KretState&) {}
void insertCompetitionHighscore(plat::Machine&, KretState&) {}

}  // namespace game
