// SPDX-License-Identifier: GPL-3.0-or-later
#include "flow/refusal.h"

#include "presentation/card_effects.h"

namespace game {

// Sounds a refused key on one device only; frequency and ticks matter only when cardSounds is
// false.
void refusalSound(plat::Machine& m, KretState& s, double frequency, double ticks) {
  if (s.cardSounds) {
    cardEffect(m, s, CardEffect::refusal);
  } else {
    m.sound.speakerTone(frequency, ticks);
  }
}

}  // namespace game
