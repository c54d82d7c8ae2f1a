#include "presentation/scroll_text.h"

namespace game {

// The scroll text player is not built yet: the texts are skipped.
void showScrollText(plat::Machine&, KretState&, const std::string&) {}

}  // namespace game
