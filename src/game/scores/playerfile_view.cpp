// SPDX-License-Identifier: GPL-3.0-or-later
#include "scores/playerfile_view.h"

#include <array>
#include <cctype>

#include "flow/quit.h"
#include "scores/box_text.h"
#include "scores/playerfile.h"
#include "scores/score_files.h"

namespace game {

namespace {

constexpr int lineColumn = 4, firstLineRow = 5;
constexpr int normalColour = 15, highlightColour = 12;
// Widths of the columns after the file name: the gap, name, time and moves; the field gets the
// rest of the box (Fidelity: a playerfile line that is not a number: a stored line longer than
// its column is cut to it).
constexpr size_t fileWidth = 10, gapWidth = 3, nameWidth = 21, numberWidth = 17, fieldWidth = 8;
constexpr size_t lineWidth = fileWidth + gapWidth + nameWidth + 2 * numberWidth + fieldWidth;

std::string inColumn(std::string text, size_t width) {
  text.resize(width, ' ');
  return text;
}

std::string slotFile(int slot) {
  return "player." + slotDigits(slot);
}

// The stored lines of a playerfile, up to four; a damaged file with fewer shows what it has, so
// that it can still be deleted here (Fidelity: a playerfile line that is not a number).
std::vector<std::string> storedLines(plat::Files& files, const std::string& path) {
  const plat::Channel channel = files.channelForReading(path, scoreChannel, largestScoreFile);
  std::vector<std::string> lines;
  while (lines.size() < 4 && !files.endOfFile(scoreChannel))
    lines.push_back(files.readLine(scoreChannel));
  return lines;
}

// Deletes the playerfile shown, under the folder's lock: when another copy of the game has
// deleted it meanwhile and another player has taken the slot, that player's file stays.
// Fidelity: a competition slot is claimed when a new player signs on.
void removePlayerfile(plat::Files& files, const std::string& path, std::string shownName) {
  const plat::FolderLock lock = files.lockFolderOf(path);
  while (!shownName.empty() && shownName.back() == ' ') shownName.pop_back();
  if (slotInUse(files, path) && playerfileName(files, path) == shownName) files.remove(path);
}

}  // namespace

std::string playerfileLine(int slot, const std::optional<std::vector<std::string>>& lines) {
  if (!lines) return slotFile(slot) + "   (empty)";
  auto line = [&](size_t i) { return i < lines->size() ? (*lines)[i] : std::string(); };
  return slotFile(slot) + std::string(gapWidth, ' ') + inColumn(line(0), nameWidth) +
         inColumn(line(1), numberWidth) + inColumn(line(2), numberWidth) +
         line(3).substr(0, fieldWidth);
}

void showPlayerfiles(plat::Machine& m, KretState& s) {
  plat::Display& screen = m.screen;
  screen.locate(1, 28);
  screen.print("--- View Playerfiles ---");
  screen.print("");
  screen.locate(3, 1);
  screen.print(boxText("╔═ File ═══════ Name of player ══════ Time (s) ═══════") +
               boxText(" Moves ══════════ Level ═╗"));
  for (int row = 4; row <= 25; ++row)
    screen.print(boxText("║") + std::string(78, ' ') + boxText("║"));
  screen.locate(26, 1);
  screen.print(boxText("╚" + repeated("═", 78) + "╝"));

  std::array<std::string, playerfileSlots> lines, names;
  std::array<bool, playerfileSlots> empty{};
  auto printLine = [&](int slot, int colour) {
    screen.colour(colour);
    screen.locate(firstLineRow + slot, lineColumn);
    screen.print(lines[size_t(slot)]);
  };
  for (int slot = 0; slot < playerfileSlots; ++slot) {
    const std::string path = s.searchPath + slotFile(slot);
    empty[size_t(slot)] = !slotInUse(m.files, path);
    std::optional<std::vector<std::string>> stored;
    if (!empty[size_t(slot)]) stored = storedLines(m.files, path);
    if (stored && !stored->empty()) names[size_t(slot)] = stored->front();
    lines[size_t(slot)] = playerfileLine(slot, stored);
    printLine(slot, normalColour);
  }
  screen.colour(normalColour);
  screen.locate(27, 1);
  screen.print("D = Delete playerfile");
  screen.print("Q = Quit to DOS");
  screen.print("Any other key returns to menu", false);
  m.keys.flushKeys();

  int selection = 1;
  printLine(selection - 1, highlightColour);
  for (;;) {
    std::string key;
    while (key.empty()) key = m.keys.pollKey();
    if (key.size() == 1) {
      const char k = char(std::toupper(uint8_t(key[0])));
      if (k == 'Q') quitGame(m, s);
      if (k != 'D') return;
      const int slot = selection - 1;
      if (empty[size_t(slot)]) continue;
      removePlayerfile(m.files, s.searchPath + slotFile(slot), names[size_t(slot)]);
      lines[size_t(slot)] = inColumn(playerfileLine(slot, std::nullopt), lineWidth);
      empty[size_t(slot)] = true;
      printLine(slot, highlightColour);
      continue;
    }
    const char k = key[1];
    if (k == plat::scan::up || k == plat::scan::down) printLine(selection - 1, normalColour);
    if (k == plat::scan::up) selection = selection == 1 ? playerfileSlots : selection - 1;
    if (k == plat::scan::down) selection = selection == playerfileSlots ? 1 : selection + 1;
    printLine(selection - 1, highlightColour);
  }
}

}  // namespace game
