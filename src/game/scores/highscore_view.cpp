// SPDX-License-Identifier: GPL-3.0-or-later
#include "scores/highscore_view.h"

#include <cctype>
#include <cmath>

#include "flow/quit.h"
#include "flow/refusal.h"
#include "scores/box_text.h"
#include "scores/highscores.h"

namespace game {

namespace {

// Shows the practice and competition highscore tables on one screen and lets the player reset
// either to its default entries. Each table is read from its file, drawn in a box and checked for
// entries worth removing, and the grey of its key hint shows the outcome. The key loop then goes
// by that stored check. Palette attributes carry meaning here: 2 to 11 shade the competition rows,
// while 13 and 14 belong to the hints.
constexpr int practiceRow = 2, competitionRow = 15, tableColumn = 30;
constexpr int practiceHint = 14, competitionHint = 13;
constexpr double refusalFrequency = 100, refusalTicks = 1;

constexpr int32_t grey(int v) {
  return plat::paletteValue(v, v, v);
}

// A table in its box from `row` on; the competition rows take the colours 2 to 11, top to bottom.
void showTable(plat::Display& screen, int row,
               const std::array<HighscoreRecord, highscoreEntries>& table, bool competition) {
  screen.colour(15);
  printAt(screen, row, tableColumn, boxText("╔══════ Name ═══════ Field ═ Time (s) ═ Moves ═╗"));
  for (int k = 0; k < highscoreEntries; ++k) {
    const HighscoreRecord& entry = table[size_t(k)];
    screen.colour(15);
    printAt(screen, row + 1 + k, tableColumn, boxText("║ "), false);
    if (competition) screen.colour(k + 2);
    // The widths add up to the box: 2 + 20 + 1 + 3 + 5 + 6 + 3 + 6 + 2 = 48 columns, the same as
    // the two edges.
    screen.print(entry.name() + " " + entry.fieldText() + std::string(5, ' ') + entry.timeText() +
                     std::string(3, ' ') + entry.movesText(),
                 false);
    screen.colour(15);
    screen.print(boxText(" ║"));
  }
  screen.locateColumn(tableColumn);
  screen.print(boxText("╚" + repeated("═", 46) + "╝"));
  screen.print("");
}

// Whether a table holds an entry whose name is not the default one.
bool removable(const std::array<HighscoreRecord, highscoreEntries>& table) {
  // Names are compared with their padding blanks, so one default name stored differently is enough
  // to make the table removable.
  for (const HighscoreRecord& entry : table)
    if (entry.name() != defaultHighscoreName) return true;
  return false;
}

// One table's place on the screen and its file. practice selects the default entries and plain
// white rows; removable holds the result of the last check, so a key press does not read the file
// to decide.
struct Table {
  std::string path;
  int row;
  int hint;
  bool practice;
  bool removable = false;
};

void showAndMark(plat::Machine& m, Table& table) {
  const auto entries = readHighscoreTable(m.files, table.path);
  showTable(m.screen, table.row, entries, !table.practice);
  table.removable = removable(entries);
  // A bright hint means the key will work, a dim one that it will be refused.
  m.screen.setPalette(table.hint, grey(table.removable ? 62 : 31));
}

}  // namespace

void showHighscores(plat::Machine& m, KretState& s) {
  plat::Display& screen = m.screen;
  // Replaces the shared result, name included; savePlayerfile takes the player's name from there,
  // so it has to be set again before a save.
  s.resultRecord = defaultHighscore(0);
  screen.clearScreen();
  screen.setPalette(practiceHint, grey(63));
  screen.setPalette(competitionHint, grey(63));

  screen.colour(15);
  printAt(screen, practiceRow, 1, "PRACTICE-LEVELS");
  screen.colour(practiceHint);
  printAt(screen, 5, 1, "P = Remove all");
  printAt(screen, 6, 1, "    practice-highscores");
  screen.colour(15);
  printAt(screen, competitionRow, 1, "COMPETITION");
  screen.colour(competitionHint);
  printAt(screen, 18, 1, "C = Remove all");
  printAt(screen, 19, 1, "    competition-highscores");
  screen.colour(15);
  printAt(screen, 29, 1, "Q = Quit to DOS");
  printAt(screen, 30, 1, "Any other key returns to menu", false);

  for (int i = 2; i <= 11; ++i) {
    int v = int(std::lround(63 - (i - 2) * 5.7272725));
    // Keeps the last row visible: attribute 10 gets 17, and attribute 11 would get 11 but is
    // lifted to 16, still the darkest.
    if (v < 15) v += 5;
    if (v < 10) v += 5;
    screen.setPalette(i, grey(v));
  }

  Table practice{s.searchPath + practiceTableName, practiceRow, practiceHint, true};
  Table competition{s.searchPath + competitionTableName, competitionRow, competitionHint, false};
  showAndMark(m, practice);
  showAndMark(m, competition);
  // Drops keys typed while the tables were drawn, which could otherwise close the view or remove a
  // table unseen.
  m.keys.flushKeys();

  for (;;) {
    std::string key;
    while (key.empty()) key = m.keys.pollKey();
    // Keys of more than one character become '\0' and so count as any other key, which leaves the
    // view.
    const char k = key.size() == 1 ? char(std::toupper(uint8_t(key[0]))) : '\0';
    Table* table = k == 'P' ? &practice : k == 'C' ? &competition : nullptr;
    if (table) {
      if (table->removable) {
        writeHighscoreTable(m.files, table->path, defaultTable(table->practice));
        // Read back from the file, so the screen shows what was stored.
        showTable(screen, table->row, readHighscoreTable(m.files, table->path), !table->practice);
        // From here on the same key is refused, in step with the dimmed hint.
        table->removable = false;
        screen.setPalette(table->hint, grey(32));
      } else {
        refusalSound(m, s, refusalFrequency, refusalTicks);
      }
      continue;
    }
    if (k == 'Q') quitGame(m, s);
    return;
  }
}

}  // namespace game
