#include "presentation/scroll_text.h"

namespace game {

// The scroll text player is not built yet: the texts are skipped. Like the player, it leaves
// the random numbers seeded from the timer, so the demo's field differs from run to run.
void showScrollText(plat::Machine& m, KretState&, const std::string&) {
  m.clock.seedRandom(m.clock.timer());
}

}  // namespace game
