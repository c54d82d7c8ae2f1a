// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The play screen: frames, legend, key help, logo and the counters of the status panel.
#include <cstdint>
#include <string>

#include "flow/kret_state.h"
#include "platform/pc/machine.h"

namespace game {

// Panel positions of the three counters and of the time shown after a solved field.
constexpr int movesNumberX = 460, movesNumberY = 33;
constexpr int placedNumberX = 460, placedNumberY = 81;
constexpr int levelNumberX = 460, levelNumberY = 129;
constexpr int timeNumberX = 524, timeNumberY = 129;

// Draws a decimal number with the digit images, 16 pixels per digit: at least two digits
// ("7" shows as 07), and "999999" for a text longer than six characters. Nothing is erased
// first, so the old digits to the right of a shorter number stay on screen.
void drawNumber(plat::Display& screen, const shared::BlockBuffer& digitImages, int x, int y,
                std::string text);
void drawNumber(plat::Machine& m, const KretState& s, int x, int y, std::string text);
void drawNumber(plat::Machine& m, const KretState& s, int x, int y, int64_t number);

// Puts a tile of the loaded set at (x, y), copied over what is there.
void putTile(plat::Machine& m, const KretState& s, shared::Tile tile, int x, int y);

// Draws the play screen for `fieldNumber`, loads the field into the grid, puts the You on its
// start and prepares the counters (MOVES goes on in a competition and after a restart).
void drawPlayScreen(plat::Machine& m, KretState& s);

}  // namespace game
