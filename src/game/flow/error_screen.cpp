// SPDX-License-Identifier: GPL-3.0-or-later
#include "flow/error_screen.h"

#include <string>

namespace game {

namespace {

// Code page 437 double-line box characters.
constexpr char topLeft = char(201), topRight = char(187), bottomLeft = char(200),
               bottomRight = char(188), horizontal = char(205), vertical = char(186);

}  // namespace

void showErrorScreen(plat::Machine& m) {
  plat::Display& screen = m.screen;
  screen.setScreenMode(plat::ScreenMode::Text);
  screen.setTextWidth(80);
  screen.restoreDefaultPalette();
  m.sound.beep();

  const std::string edge(50, horizontal);
  screen.colour(7, 1);
  screen.locate(7, 14);
  screen.print(topLeft + edge + topRight);
  for (int i = 0; i < 5; ++i) {
    screen.locateColumn(14);
    screen.print(vertical + std::string(50, ' ') + vertical);
  }
  screen.locateColumn(14);
  screen.print(bottomLeft + edge + bottomRight);

  screen.colour(15);
  screen.locate(7, 32);
  screen.print(" Error message ");
  screen.colour(7);
  screen.locate(9, 17);
  screen.print("An error has occured.");
  screen.locate(11, 17);
  screen.print("Press <Esc> to exit the program        ", false);
  screen.colour(15);
  screen.print("OR");
  screen.colour(7);
  screen.locateColumn(17);
  screen.print("Press any other key to return to the menu.");

  screen.colour(7, 0);
  m.keys.flushKeys();
  std::string key;
  while (key.empty()) key = m.keys.pollKey();
  if (key == "\x1b") m.endProgram(1);  // Fidelity: exit status: 1 after Esc on the error screen.
  // Fidelity: after the error screen, start-up prints its sound-card line below the box.
  screen.locate(14, 1);
}

}  // namespace game
