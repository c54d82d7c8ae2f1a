#pragma once
// The main menu: the picture, the frame with its eight entries, the credits line and the keys.
#include <string>

#include "flow/kret_state.h"
#include "platform/machine.h"

namespace game {

// Runs the menu until play is to start: after Play (demoMode 0) or after 30 seconds without a
// key (demoMode 1). Q and Quit end the program through the title scroll text.
void runMainMenu(plat::Machine& m, KretState& s);

// The menu picture, with the colour chaser at its first showing.
void showMenuPicture(plat::Machine& m, KretState& s);

// 80 blanks, the credit text of 530 characters, 80 blanks.
std::string creditsLine();
// The 80 characters of the credits line shown from `position` on (counted from 1).
std::string creditsRow(const std::string& line, int position);
// The credit text alone: eleven pieces, each ending in the blanks that space it from the next.
std::string creditText();

}  // namespace game
