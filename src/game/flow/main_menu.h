// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The main menu: the picture, the frame with its eight entries, the credits line and the keys.
#include <string>

#include "flow/kret_state.h"
#include "platform/pc/machine.h"

namespace game {

// Runs the menu until play is to start: after Play or a competition sign-on (demoMode false) or
// after 30 seconds without a key (demoMode true). Q and Quit end the program through the title
// scroll text.
void runMainMenu(plat::Machine& m, KretState& s);

// What the menu does once the screen of an entry has run.
enum class MenuNext {
  menu,  // the menu screen is drawn again, with the same entry selected
  play,  // the menu returns: play starts
};
using EntryScreen = MenuNext (*)(plat::Machine& m, KretState& s);

// One entry of the menu: its text (with its leading blank), its help line and the screen that
// Enter runs.
struct MenuEntry {
  const char* text;
  const char* help;
  EntryScreen screen;
};

// A screen that always comes back to the menu (selectors, help, the views).
template <void (*screen)(plat::Machine&, KretState&)>
MenuNext backToMenu(plat::Machine& m, KretState& s) {
  screen(m, s);
  return MenuNext::menu;
}
// A screen after which play starts when it has started a competition (the sign-on).
template <void (*screen)(plat::Machine&, KretState&)>
MenuNext playIfCompetition(plat::Machine& m, KretState& s) {
  screen(m, s);
  return s.competitionMode ? MenuNext::play : MenuNext::menu;
}

// The menu picture, with the colour chaser at its first showing.
void showMenuPicture(plat::Machine& m, KretState& s);

// 80 blanks, the credit text of 530 characters, 80 blanks.
std::string creditsLine();
// The 80 characters of the credits line shown from `position` on (counted from 1).
std::string creditsRow(const std::string& line, int position);
// The credit text alone: eleven pieces, each ending in the blanks that space it from the next.
std::string creditText();

}  // namespace game
