// SPDX-License-Identifier: GPL-3.0-or-later
#include "presentation/help_viewer.h"

#include <string>

#include "shared/help_text.h"

namespace game {

namespace {

// Pages through the help file on the text screen: each line is read, sorted by kind and printed in
// that kind's colours, and a page break waits for a key before the screen is cleared for the next
// page.
constexpr int channel = 1;
constexpr char escape = 27;

// A prompt in yellow on the bottom row, centred as the game always had it.
void prompt(plat::Display& screen, const std::string& text) {
  screen.colour(14, 0);
  // A text of 31 characters starts in column 40 - 15 = 25.
  screen.locate(25, 40 - int(text.size()) / 2);
  // No line end is printed, since one on the bottom row would scroll the page up.
  screen.print(text, false);
}

}  // namespace

void runHelpViewer(plat::Machine& m, KretState& s) {
  plat::Display& screen = m.screen;
  screen.clearScreen();
  screen.setScreenMode(plat::ScreenMode::Text);
  const plat::Channel file =
      m.files.channelForReading(s.searchPath + "help.txt", channel, shared::largestHelpText);
  // Lives outside the loop because readHelpLine is handed the same variable for every line.
  int code = 0;
  do {
    screen.colour(7, 0);
    const shared::HelpLine line = shared::readHelpLine(m.files.readLine(file.number()), code);
    switch (line.kind) {
      case shared::HelpLineKind::pageBreak: {
        prompt(screen, helpPagePrompt);
        const char key = m.keys.waitForKey();
        screen.clearScreen();
        if (key == escape) return;
        // In a do-while this goes to the end-of-file test, so a page break on the last line leads
        // straight to the end prompt.
        continue;
      }
      case shared::HelpLineKind::highlighted:
        screen.colour(15, 0);
        break;
      case shared::HelpLineKind::heading:
        screen.colour(15, 1);
        break;
      case shared::HelpLineKind::ordinary:
        break;
    }
    screen.print(line.text);
  } while (!m.files.endOfFile(file.number()));
  prompt(screen, helpEndPrompt);
  m.keys.waitForKey();
  screen.clearScreen();
}

}  // namespace game
