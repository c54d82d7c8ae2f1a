// SPDX-License-Identifier: GPL-3.0-or-later
#include "scores/competition.h"

#include <cctype>
#include <cmath>
#include <limits>

#include "flow/text_entry.h"
#include "platform/pc/errors.h"
#include "scores/playerfile.h"
#include "scores/score_files.h"
#include "shared/field.h"

namespace game {

namespace {

// Code page 437 box characters.
constexpr char topLeft = char(201), topRight = char(187), bottomLeft = char(200),
               bottomRight = char(188), horizontal = char(205), vertical = char(186),
               titleLeft = char(181), titleRight = char(198);

constexpr int boxColumn = 14, textColumn = 16;
// The last column inside the box.
constexpr int boxInnerEnd = 64;

// Prints one line of the message at column 16 of the current row.
void say(plat::Display& screen, const std::string& text) {
  screen.locateColumn(textColumn);
  screen.print(text);
}

// A file name as it fits behind `lead` inside the box: a long search path loses its start
// (Fidelity: the sign-on shows a playerfile name that would not fit in its box).
std::string fitted(const std::string& lead, const std::string& name) {
  const size_t room = size_t(boxInnerEnd - textColumn + 1) - lead.size();
  if (name.size() <= room) return lead + name;
  return lead + "..." + name.substr(name.size() - (room - 3));
}

// Raises attribute `attribute` from black to white in 32 steps, each at least `stepSeconds` of
// timer time.
void fadeIn(plat::Machine& m, int attribute, double stepSeconds) {
  for (int v = 0; v <= 62; v += 2) {
    const double start = m.clock.timer();
    while (plat::Clock::since(start, m.clock.timer()) < stepSeconds) {
    }
    m.screen.setPalette(attribute, plat::paletteValue(v, v, v));
  }
}

// A number read from a playerfile, as the integer value it is loaded into.
// Fidelity: a playerfile line that is not a number, or a number too large for the moves or the
// field, is a file error.
template <class Int>
Int loaded(double value, const std::string& path) {
  const double rounded = std::nearbyint(value);
  if (!(rounded >= double(std::numeric_limits<Int>::min()) &&
        rounded <= double(std::numeric_limits<Int>::max()))) {
    throw plat::ServiceError("read playerfile", "overflow (" + path + ")");
  }
  return Int(rounded);
}

// The time read from a playerfile, kept as it is; it has to fit the whole seconds of a highscore
// record, which the end of the competition makes of it (Fidelity: a playerfile number beyond the
// range of a real).
double loadedTime(double value, const std::string& path) {
  if (!(std::fabs(value) < double(std::numeric_limits<int64_t>::max()))) {
    throw plat::ServiceError("read playerfile", "overflow (" + path + ")");
  }
  return value;
}

void drawSignOnBox(plat::Display& screen) {
  const std::string edge(50, horizontal);
  printAt(screen, 7, boxColumn, topLeft + edge + topRight);
  for (int row = 8; row <= 17; ++row)
    printAt(screen, row, boxColumn, vertical + std::string(50, ' ') + vertical);
  printAt(screen, 18, boxColumn, bottomLeft + edge + bottomRight);
  printAt(screen, 7, 32, titleLeft + std::string(" COMPETITION ") + titleRight);
  screen.print("");
}

}  // namespace

std::string storedPlayerName(const std::string& typed) {
  const size_t first = typed.find_first_not_of(' ');
  if (first == std::string::npos) return "";
  const size_t last = typed.find_last_not_of(' ');
  std::string name = typed.substr(first, last - first + 1).substr(0, playerNameLength - 1);
  // Fidelity: a typed name of 20 characters whose 19th is a blank. The cut can leave a blank at
  // the end ("ABCDEFGHIJKLMNOPQR Z"); the playerfile's line reads back without it, so it goes
  // too, or the player would never find the playerfile again.
  while (name.back() == ' ') name.pop_back();
  return name;
}

namespace {

void signOn(plat::Machine& m, KretState& s) {
  plat::Display& screen = m.screen;
  s.competitionMode = true;
  s.playTime = 0;
  s.moves = 0;
  s.fieldNumber = 1;
  s.playerfilePrefix = s.searchPath + "player.";

  screen.clearScreen();
  screen.setPalette(15, plat::paletteValue(0, 0, 0));
  screen.colour(15);
  drawSignOnBox(screen);
  printAt(screen, 9, textColumn, "(Enter 'QUIT' to abort)");
  printAt(screen, 10, textColumn, "What's your name ? ", false);
  fadeIn(m, 15, 0.001);

  const std::string typed = enterText(m, s, "", {.maxLength = 20, .upperCase = true});
  if (typed == "Q" || typed == "QUIT") {
    s.competitionMode = false;
    return;
  }

  screen.print("");
  const bool room = takePlayerfile(m, s, typed);
  screen.print("");
  screen.locateColumn(28);
  screen.print("Press a key to continue");
  fadeIn(m, 14, 0.01);

  // Fidelity: the "press a key" waits of the competition sign-on and of the competition
  // highscore banner take the whole key.
  while (m.keys.pollKey().empty()) {
  }
  screen.clearScreen();
  screen.restoreDefaultPalette();
  if (!room) s.competitionMode = false;
}

}  // namespace

bool takePlayerfile(plat::Machine& m, KretState& s, const std::string& typed) {
  plat::Display& screen = m.screen;
  s.playerfilePrefix = s.searchPath + "player.";
  screen.setPalette(14, plat::paletteValue(0, 0, 0));
  screen.colour(14);
  const std::string name = storedPlayerName(typed);
  s.resultRecord.setName(name);

  SlotSearch search = searchPlayerfiles(m.files, s.playerfilePrefix, name);
  if (search.found < 0 && search.firstFree >= 0) {
    // Fidelity: a competition slot is claimed when a new player signs on: now, under the folder's
    // lock and after a second look, so that two players signing on at once in two copies of the
    // game never get the same one.
    const plat::FolderLock lock = m.files.lockFolderOf(s.playerfilePrefix);
    search = searchPlayerfiles(m.files, s.playerfilePrefix, name);
    if (search.found < 0 && search.firstFree >= 0) {
      s.playerfileNumber = slotDigits(search.firstFree);
      savePlayerfile(m, s);
    }
  }
  if (search.found >= 0) {
    s.playerfileNumber = slotDigits(search.found);
    const std::string path = s.playerfilePrefix + s.playerfileNumber;
    const Playerfile file = readPlayerfile(m.files, path);
    s.playTime = loadedTime(file.playTime, path);
    s.moves = loaded<int32_t>(file.moves, path);
    s.fieldNumber = loaded<int16_t>(file.fieldNumber, path);
    say(screen, fitted("Your playerfile is ", path));
    // Fidelity: when the sign-on finds a playerfile it keeps the number of fields it counts
    // anew: the field file may have grown since start-up. The competition ends at its last
    // field as it is now.
    const int fieldCount = shared::countFields(m.files, s.searchPath);
    s.fieldCount = fieldCount;
    if (fieldCount < s.fieldNumber) {
      say(screen, "YOU HAVE FINISHED ALL" + numberText(fieldCount) + "LEVELS !!!");
      s.competitionMode = false;
      s.fieldNumber = 1;
    } else {
      say(screen, "You'll start on level:" + numberText(s.fieldNumber));
    }
    say(screen, "Your score: - moves  :" + numberText(s.moves));
    say(screen, "            - time   :" + numberText(s.playTime));
    return true;
  }
  say(screen, "There is no playerfile found with your name.");
  if (search.firstFree < 0) {
    say(screen, "The maximum number of 20 playerfiles is reached.");
    say(screen, "Sorry, you can't enter the competition, until");
    say(screen, "there is a free playerfile available.");
    return false;
  }
  say(screen, fitted("Your playerfile is now ", s.playerfilePrefix + s.playerfileNumber));
  return true;
}

void runCompetitionSignOn(plat::Machine& m, KretState& s) {
  try {
    signOn(m, s);
  } catch (const plat::ServiceError&) {
    // Fidelity: a playerfile line that is not a number: a sign-on that fails (an unreadable
    // playerfile) starts no competition, and after the error screen the menu's Play is practice.
    s.competitionMode = false;
    throw;
  }
}

void savePlayerfile(plat::Machine& m, KretState& s) {
  std::string name = s.resultRecord.name();
  for (char& c : name) c = char(std::toupper(uint8_t(c)));
  const Playerfile file{name, s.playTime, double(s.moves), double(s.fieldNumber)};
  const plat::FolderLock lock = m.files.lockFolderOf(s.playerfilePrefix);
  std::string path = s.playerfilePrefix + s.playerfileNumber;
  while (!name.empty() && name.back() == ' ') name.pop_back();
  if (slotInUse(m.files, path) && playerfileName(m.files, path) != name) {
    // Fidelity: a competition slot is claimed when a new player signs on; the playerfile was
    // deleted in the playerfile view meanwhile (by another copy of the game) and its slot taken
    // by another player: the progress goes to a slot of this player's own.
    const SlotSearch search = searchPlayerfiles(m.files, s.playerfilePrefix, name);
    const int slot = search.found >= 0 ? search.found : search.firstFree;
    if (slot < 0) throw plat::ServiceError("save playerfile", "no free playerfile (" + path + ")");
    s.playerfileNumber = slotDigits(slot);
    path = s.playerfilePrefix + s.playerfileNumber;
  }
  m.files.saveWhole(path, playerfileText(file));
}

}  // namespace game
