#include "play/cheat.h"

namespace game {

// The cheat dialog and the end sequence are not built yet.
void runCheatDialog(plat::Machine&, KretState&) {}
void runEndSequence(plat::Machine&, KretState&) {}

}  // namespace game
