// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The screen read back as text, for the script's dump, expect and until lines and for tests.
#include <string>
#include <vector>

#include "platform/pc/display.h"

namespace plat {

// The text grid as UTF-8 lines: on the text screen its characters; on the graphics screens each
// cell whose pixels are one glyph of the font in one attribute over attribute 0, and a blank
// for any other cell (a solid cell included).
std::vector<std::string> textGrid(const Display& screen);
// One row of it (from 1); empty beyond the screen.
std::string textRow(const Display& screen, int row);

}  // namespace plat
