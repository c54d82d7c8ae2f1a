// SPDX-License-Identifier: GPL-3.0-or-later
#include "flow/start.h"

#include <cmath>
#include <memory>

#include "flow/command_line.h"
#include "flow/error_screen.h"
#include "flow/main_menu.h"
#include "flow/quit.h"
#include "play/play.h"
#include "presentation/card_effects.h"
#include "presentation/scroll_text.h"
#include "scores/highscores.h"
#include "shared/demo_file.h"
#include "shared/field.h"
#include "shared/image.h"

namespace game {

const std::array<const char*, 9> essentialFiles = {"kretmar.img", "krettot.fld",  "set1.img",
                                                   "cijfers.img", "kretlogo.img", "titel.kmv",
                                                   "story.kmv",   "field.dmo",    "help.txt"};

std::array<int32_t, 32> buildColourTable() {
  std::array<int32_t, 32> table{};
  for (int i = 0; i < 32; ++i) {
    auto component = [](double angle) { return int(std::floor(std::fabs(std::sin(angle)) * 63)); };
    table[size_t(i)] = plat::paletteValue(component(i), component(i / 3.0), component(i / 5.0));
  }
  return table;
}

bool checkEssentialFiles(plat::Machine& m, const std::string& searchPath) {
  bool allThere = true;
  for (const char* name : essentialFiles) {
    const std::string path = searchPath + name;
    // Looked at, not opened (Fidelity: no file is made or removed to find out whether one
    // exists). A file that cannot be looked at (a folder that does not exist or may not be
    // searched, a loop of links, a name too long) is missing, as is an empty one or something
    // other than a file (Fidelity: a search path whose folder does not exist).
    plat::FileLook look;
    try {
      look = m.files.look(path);
    } catch (const plat::ServiceError&) {
      look = {};
    }
    if (look.kind == plat::FileKind::regular && look.size > 0) continue;
    m.screen.print("Essential file (", false);
    m.screen.print(path, false);
    m.screen.print(") missing.");
    m.screen.print("Use KRET /PATH=[d:][dir] to set a searchpath.");
    m.screen.print("");
    allThere = false;
  }
  return allThere;
}

namespace {

// The essential-file check that ends the program when something is missing.
void requireEssentialFiles(plat::Machine& m, const KretState& s) {
  if (checkEssentialFiles(m, s.searchPath)) return;
  m.sound.beep();
  m.endProgram(1);  // Fidelity: exit status: 1 after the missing-file report.
}

// Waits `seconds` of timer time.
void pause(plat::Machine& m, double seconds) {
  m.clock.wait(seconds);
}

// Start-up from the highscore files to the start values.
void prepareGame(plat::Machine& m, KretState& s, bool noSoundCard) {
  createHighscoreFiles(m, s);

  const bool card = detectSoundCard(m);
  m.screen.print(card ? "Adlib compatible sound card detected."
                      : "No Adlib compatible sound card found.");
  s.cardSounds = card && !noSoundCard;

  // The messages go from light grey to dark grey to black.
  pause(m, 1.0);
  m.screen.setPalette(15, 7);
  m.screen.setPalette(7, 56);
  m.screen.setPalette(8, 0);
  pause(m, 0.1);
  m.screen.setPalette(15, 56);
  m.screen.setPalette(7, 0);
  pause(m, 0.1);
  m.screen.setPalette(15, 0);
  pause(m, 0.1);

  showScrollText(m, s, "story.kmv");

  m.screen.clearScreen();
  m.screen.setScreenMode(plat::ScreenMode::Graphics);

  s.fieldCount = shared::countFields(m.files, s.searchPath);
  s.setCount = shared::countSets(m.files, s.searchPath);

  s.setNumber = 1;
  s.fieldNumber = 1;
  s.soundSwitch = SoundSwitch::on;
  s.demoMode = false;
}

// Fidelity: on Linux --path DIR names the data folder as it stands.
std::string hostSearchPath(const std::string& dir) {
  if (dir.empty()) return "./";
  if (dir.back() == '/' || dir.back() == '\\') return dir;
  return dir + "/";
}

}  // namespace

void runMainCycle(plat::Machine& m, KretState& s) {
  runMainMenu(m, s);
  m.screen.clearScreen();
  s.cheatPenalty = 5000;
  shared::loadTileSet(m, s.searchPath, s.setNumber, s.tileSet, s.digitImages);
  if (s.demoMode) {
    s.savedFieldNumber = s.fieldNumber;
    s.fieldNumber = int(std::floor(m.clock.randomNumber() * shared::demoFieldCount)) + 1;
  }
  if (runPlay(m, s) == PlayOutcome::quit) quitGame(m, s);
}

void startProgram(plat::Machine& m, const std::string& commandLine,
                  const std::optional<std::string>& hostPath) {
  // The program-wide values live for the whole run, buffers and grid included.
  auto state = std::make_unique<KretState>();
  KretState& s = *state;

  const CommandLine options = readCommandLine(commandLine);
  if (options.help) {
    for (const char* line : commandLineHelp) m.screen.print(line);
    m.endProgram(0);
  }
  // Fidelity: on Linux --path DIR names the data folder as it stands; it wins over "/P=".
  s.searchPath = hostPath ? hostSearchPath(*hostPath) : options.searchPath;
  // The folder given on Linux is used as it stands, a backslash in it included.
  if (hostPath) m.files.setHostFolder(s.searchPath);

  s.colourTable = buildColourTable();

  // Until the check has passed, a failure ends the program with the platform's report.
  requireEssentialFiles(m, s);

  // From here on every failing service brings up the error screen; going back from it starts
  // again at the essential-file check.
  bool resumed = false;
  for (;;) {
    try {
      if (resumed) requireEssentialFiles(m, s);
      prepareGame(m, s, options.noSoundCard);
      for (;;) runMainCycle(m, s);
    } catch (const plat::ServiceError&) {
      // Fidelity: files still open when a service fails are closed before the error screen.
      m.files.closeAll();
      showErrorScreen(m);
      resumed = true;
    }
  }
}

}  // namespace game
