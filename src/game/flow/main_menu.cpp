// SPDX-License-Identifier: GPL-3.0-or-later
#include "flow/main_menu.h"

#include <cmath>
#include <cstdlib>
#include <iterator>
#include <numbers>

#include "flow/quit.h"
#include "presentation/help_viewer.h"
#include "presentation/selectors.h"
#include "scores/competition.h"
#include "scores/highscore_view.h"
#include "scores/playerfile_view.h"
#include "shared/image.h"

namespace game {

namespace {

// Shows the main menu with its picture, frame and scrolling credits, and runs the chosen entry's
// screen. runMainMenu returns when play is to start, either by an entry that answers
// MenuNext::play or after the idle limit; demoMode in the shared KretState tells the two apart.
// Each entry is a row of one table holding its text, help line and screen function, and the menu
// is redrawn completely after a screen that comes back. Selection and scroll position live in a
// local Menu, so they survive such a redraw but not a new call.
MenuNext startPlay(plat::Machine&, KretState&) {
  return MenuNext::play;
}

// Has no return statement, so it relies on quitGame never coming back.
MenuNext quitEntry(plat::Machine& m, KretState& s) {
  quitGame(m, s);
}

// The entries, from the top. An entry without a screen does nothing on Enter.
constexpr MenuEntry menuEntries[] = {
    {" Select graphics", "ENTER = List of sets, cursor l/r to change setnumber",
     backToMenu<runSetSelector>},
    {" Select level", "ENTER = List of levels, cursor l/r to change levelnummer",
     backToMenu<runFieldSelector>},
    {" Play", "ENTER = Play selected level with selected graphics", startPlay},
    {" Competition", "ENTER = Enter the competition-mode", playIfCompetition<runCompetitionSignOn>},
    {" Help !", "ENTER = .......HELP !", backToMenu<runHelpViewer>},
    {" Highscores", "ENTER = View highscores", backToMenu<showHighscores>},
    {" Playerfiles", "ENTER = View/delete playerfiles", backToMenu<showPlayerfiles>},
    {" Quit", "ENTER = The end (surprise, surprise)", quitEntry},
};
// Taken from the table, so drawing and wrapping follow a new entry. The order still matters: the
// left and right keys and printNumbers expect the set entry first and the level entry second.
constexpr int entryCount = int(std::size(menuEntries));

// The pieces are joined without a separator, so the blanks at their ends keep them apart. The
// bound must match the number of strings, as a null pointer left at the end would break
// creditText.
constexpr const char* creditPieces[11] = {
    "Kretmar ! V1.02 - the mole who tidies his burrow.     ",
    "Made by the Kret team, deep under the meadow.     ",
    "Programming and graphics: Digger.     ",
    "Field design: Digger and the Night Shift.     ",
    "Set design: Tuber, who drew crates, pumpkins and snowballs.     ",
    "Sound: Tuber, for PC speaker and AdLib.     ",
    "Additional designs: Mrs. Mole.    ",
    "Testing: the Night Shift, who pushed every crate twice.    ",
    "Thanks to the farmer for his crates and pumpkins.    ",
    "Greetings to all moles and box pushers out there!    ",
    "Thank you for playing Kretmar !    ",
};

constexpr int32_t black = plat::paletteValue(0, 0, 0);
constexpr int32_t white = plat::paletteValue(63, 63, 63);
constexpr int32_t blue = plat::paletteValue(0, 0, 63);
constexpr int32_t chaserBlue = plat::paletteValue(0, 0, 40);

// The tiled copies of the menu picture, and the one that stays.
constexpr int pictureColumns[] = {8, 211, 414};
constexpr int pictureX = 211, pictureY = 80;

// Everything one call of the menu keeps.
struct Menu {
  // Counted from 1: the table index is selection - 1 and the screen row is 11 + selection.
  int selection = 1;
  // Raised before it is used, so the first row shown is position 1.
  int scroll = 0;
  double lastStep = 0;
  std::string credits;
};

void drawFrameOrnament(plat::Display& screen) {
  constexpr double pi = std::numbers::pi;
  // Wavy top and bottom edges, two lines each.
  for (double x = 135; x <= 487; x += 0.5) {
    // One wave is 64 pixels long. At x = 135 the sine is 1 and y is 4, so the top lines start at
    // 172 and 169; the bottom edge subtracts y and mirrors them at 305 and 302.
    const double y = 4 * std::sin(pi * (x * 0.03125 - 3.71875));
    screen.plotPoint(x, 168 + y, 15);
    screen.plotPoint(x, 165 + y, 15);
    screen.plotPoint(x, 309 - y, 15);
    screen.plotPoint(x, 306 - y, 15);
  }
  // Curled corners: two arcs at each of the four corners.
  for (double t = -0.5 * pi; t <= 1.15 * pi; t += 0.075) {
    // One pair of offsets per radius serves all four corners; only the signs change, to mirror the
    // curl left to right and top to bottom.
    const double x13 = 13 * std::sin(t), y13 = 13 * std::sin(1.35 * pi + t);
    const double x9 = 9 * std::sin(t), y9 = 9 * std::sin(1.35 * pi + t);
    screen.plotPoint(491 + x13, 151 + y13, 15);
    screen.plotPoint(491 + x9, 151 + y9, 15);
    screen.plotPoint(491 + x13, 323 - y13, 15);
    screen.plotPoint(491 + x9, 323 - y9, 15);
    screen.plotPoint(130 - x13, 159 + y13, 15);
    screen.plotPoint(130 - x9, 159 + y9, 15);
    screen.plotPoint(130 - x13, 315 - y13, 15);
    screen.plotPoint(130 - x9, 315 - y9, 15);
  }
  // Side edges.
  screen.line(139, 163, 139, 310, 15);
  screen.line(143, 163, 143, 310, 15);
  screen.line(478, 155, 478, 320, 15);
  screen.line(482, 155, 482, 320, 15);
  constexpr int fills[12][2] = {{140, 160}, {155, 165}, {480, 160}, {480, 170},
                                {480, 320}, {155, 310}, {140, 315}, {140, 280},
                                {142, 170}, {142, 305}, {480, 164}, {480, 310}};
  // The fill stops at colour 15, so the edges, corners and side lines must all be drawn by now;
  // through a gap it would run out over the screen.
  for (const auto& p : fills) screen.floodFill(p[0], p[1], 12, 15);
}

void printNumbers(plat::Display& screen, const KretState& s, const std::string& after) {
  // A blank passed in `after` wipes the digit left over when a number gets shorter, as from 10 to
  // 9.
  printAt(screen, 12, 40, std::to_string(s.setNumber) + after);
  printAt(screen, 13, 40, std::to_string(s.fieldNumber) + after);
}

void printHelpLine(plat::Display& screen, const Menu& menu) {
  const std::string help = menuEntries[menu.selection - 1].help;
  // Padding on both sides centres the text and wipes a longer one before it: 34 characters get 23
  // blanks on each side, 80 in all. The text must stay short enough to keep the difference from
  // going below 0, which the cast would turn into a huge length.
  const std::string pad(size_t(40 - int(help.size()) / 2), ' ');
  screen.colour(15);
  printAt(screen, 25, 1, pad + help + pad, false);
}

void printEntry(plat::Display& screen, const Menu& menu, int colour) {
  screen.colour(colour);
  printAt(screen, 11 + menu.selection, 19, menuEntries[menu.selection - 1].text);
}

void drawMenuScreen(plat::Machine& m, KretState& s, Menu& menu) {
  plat::Display& screen = m.screen;
  m.keys.flushKeys();
  screen.clearScreen();
  showMenuPicture(m, s);
  // Set after showMenuPicture, which loads the whole palette from the colour table.
  screen.setPalette(15, white);
  screen.setPalette(8, blue);
  // Must follow showMenuPicture, which reads the flag to decide whether the colour chaser runs.
  s.menuShown = true;
  screen.colour(15);
  printAt(screen, 30, 10, "Kretmar ! V1.02 Beta", false);
  menu.credits = creditsLine();
  printAt(screen, 11, 14, std::string(52, ' '));
  for (int n = 1; n <= entryCount; ++n) {
    const std::string text = menuEntries[n - 1].text;
    // The leading blank at column 18 puts the text at column 19, where printEntry later repaints
    // it. Text longer than 43 characters would make the padding length wrap round.
    printAt(screen, 11 + n, 18, " " + text + std::string(43 - text.size(), ' '));
  }
  drawFrameOrnament(screen);
  printNumbers(screen, s, "");
  {
    shared::BlockBuffer logo(shared::logoBufferSize);
    shared::loadImageFile(m.files, s.searchPath + "kretlogo.img", logo);
    screen.putBlock(360, 187, logo.bytes(), 0, plat::PutAction::Copy);
  }
  printHelpLine(screen, menu);
  printEntry(screen, menu, 8);
}

// One step of the credits line and of the colour cycle.
void scrollStep(plat::Display& screen, const KretState& s, Menu& menu) {
  screen.colour(15);
  menu.scroll += 1;
  const int k = menu.scroll % 16;
  screen.setPaletteFromTable(s.colourTable, k);
  // The table has just been loaded at a shifted offset; these three are put back so that
  // background, highlighted entry and plain text do not join the colour cycle.
  screen.setPalette(0, black);
  screen.setPalette(8, blue);
  screen.setPalette(15, white);
  printAt(screen, 3, 1, creditsRow(menu.credits, menu.scroll), false);
  // The next step raises 80 to 81, so the blank lead-in is shown only once; on later passes the
  // text comes in through the tail that creditsRow adds.
  if (menu.scroll == int(menu.credits.size())) menu.scroll = 80;
}

}  // namespace

std::string creditText() {
  std::string text;
  for (const char* piece : creditPieces) text += piece;
  return text;
}

// Position counts from 1 and must lie within the line. With a length of 700 and position 690, the
// first substr yields 11 characters and the tail adds 690 - 700 + 79 = 69, which makes 80 again.
std::string creditsRow(const std::string& line, int position) {
  const int length = int(line.size());
  std::string row = line.substr(size_t(position - 1), 80);
  // Near the end the row goes on with the line from position 80, where the next pass starts.
  if (length - position < 80) row += line.substr(79, size_t(position - length + 79));
  return row;
}

std::string creditsLine() {
  // The blanks in front let the text enter from the right edge; those behind let it leave
  // completely before the next pass appears.
  return std::string(80, ' ') + creditText() + std::string(80, ' ');
}

void showMenuPicture(plat::Machine& m, KretState& s) {
  plat::Display& screen = m.screen;
  screen.clearScreen();
  screen.setScreenMode(plat::ScreenMode::Graphics);
  // With these colours black, the tiling and filling below stay unseen until the palette changes.
  for (int a = 1; a <= 15; ++a) screen.setPalette(a, black);

  shared::BlockBuffer picture(shared::menuPictureBufferSize);
  shared::loadImageFile(m.files, s.searchPath + "kretmar.img", picture);
  for (int x : pictureColumns) {
    for (int y = 0; y <= 400; y += 80)
      screen.putBlock(x, y, picture.bytes(), 0, plat::PutAction::Xor);
  }
  constexpr int fills[7][2] = {{219, 130}, {249, 130}, {279, 130}, {309, 130},
                               {339, 131}, {373, 130}, {403, 130}};
  // Area i gets colour number 7 - i, from 7 on the left to 1 on the right, so that the chaser can
  // light one area by changing one palette entry.
  for (int i = 0; i < 7; ++i) screen.floodFill(fills[i][0], fills[i][1], 7 - i, 15);

  if (s.menuShown) {
    screen.setPaletteFromTable(s.colourTable, 0);
    screen.clearScreen();
    screen.putBlock(pictureX, pictureY, picture.bytes(), 0, plat::PutAction::Xor);
    return;
  }
  // The colour chaser: a blue flash runs over the seven areas and back, five times, until a key.
  bool stopped = false;
  for (int pass = 0; pass < 5 && !stopped; ++pass) {
    for (int j = -6; j <= 5 && !stopped; ++j) {
      // j from -6 to 5 gives 1, 2, ... 7, 6, ... 2. Ending at 2 keeps area 1 from flashing twice
      // in a row when the next pass begins.
      const int a = 7 - std::abs(j);
      screen.setPalette(a, chaserBlue);
      m.clock.wait(0.01);
      screen.setPalette(a, black);
      // The key that stops the chaser is used up here and does not reach the menu.
      stopped = !m.keys.pollKey().empty();
    }
  }
  screen.clearScreen();
  screen.putBlock(pictureX, pictureY, picture.bytes(), 0, plat::PutAction::Xor);
  // Loaded last, so the colours appear only once the final picture stands alone.
  screen.setPaletteFromTable(s.colourTable, 0);
}

void runMainMenu(plat::Machine& m, KretState& s) {
  plat::Display& screen = m.screen;
  Menu menu;
  drawMenuScreen(m, s, menu);
  for (;;) {
    // Cleared on each redraw, so that a return through an entry is not taken for the demo.
    s.demoMode = false;
    bool redraw = false;
    while (!redraw) {
      // Fidelity: the menu's idle start is kept in double precision.
      const double idleStart = m.clock.timer();
      std::string key;
      for (;;) {
        // Limits the pace of the scrolling while keys are still polled on every round.
        if (plat::Clock::since(menu.lastStep, m.clock.timer()) > 0.005) {
          scrollStep(screen, s, menu);
          menu.lastStep = m.clock.timer();
        }
        key = m.keys.pollKey();
        // Each key handled starts the inner loop again with a new idleStart, so only an unbroken
        // pause leads to the demo. This test comes before the key is looked at, so a key read in
        // that same round is dropped.
        if (plat::Clock::since(idleStart, m.clock.timer()) > 30) {
          s.demoMode = true;
          return;
        }
        if (!key.empty()) break;
      }
      if (key.size() == 1) {
        if (key == "q" || key == "Q") quitGame(m, s);
        const EntryScreen entryScreen = menuEntries[menu.selection - 1].screen;
        if (key == "\r" && entryScreen != nullptr) {
          screen.clearScreen();
          screen.colour(15);
          screen.restoreDefaultPalette();
          if (entryScreen(m, s) == MenuNext::play) return;
          drawMenuScreen(m, s, menu);
          redraw = true;
        }
        // The code below reads key[1], which only a two-character key has.
        continue;
      }
      const char k = key[1];
      screen.colour(15);
      // The old entry loses its highlight before the selection moves; the new one is highlighted
      // at the end of the loop.
      if (k == plat::scan::up || k == plat::scan::down) printEntry(screen, menu, 15);
      if (k == plat::scan::up)
        menu.selection = menu.selection == 1 ? entryCount : menu.selection - 1;
      if (k == plat::scan::down)
        menu.selection = menu.selection == entryCount ? 1 : menu.selection + 1;
      if (k == plat::scan::left || k == plat::scan::right) {
        const int step = k == plat::scan::left ? -1 : 1;
        // Steps with wrap-round: with 12 sets, left from 1 gives 12 and right from 12 gives 1.
        auto turn = [step](int value, int count) {
          value += step;
          if (value < 1) return count;
          if (value > count) return 1;
          return value;
        };
        if (menu.selection == 1) s.setNumber = turn(s.setNumber, s.setCount);
        if (menu.selection == 2) s.fieldNumber = turn(s.fieldNumber, s.fieldCount);
        printNumbers(screen, s, " ");
      }
      printEntry(screen, menu, 8);
      printHelpLine(screen, menu);
    }
  }
}

}  // namespace game
