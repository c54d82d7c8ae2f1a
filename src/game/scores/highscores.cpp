// SPDX-License-Identifier: GPL-3.0-or-later
#include "scores/highscores.h"

#include <cmath>
#include <optional>
#include <string_view>

#include "scores/score_files.h"

namespace game {

namespace {

std::string tablePath(const KretState& s, const std::string& name) {
  return s.searchPath + name;
}

// Record n (from 1) of a file's bytes; beyond the end it reads as zero bytes.
HighscoreRecord recordOf(const std::string& bytes, int n) {
  const size_t at = size_t(n - 1) * highscoreRecordLength;
  if (at >= bytes.size()) return {};
  return HighscoreRecord::fromBytes(std::string_view(bytes).substr(at, highscoreRecordLength));
}

// Puts record n into a file's bytes; a gap before it is filled with zero bytes.
void putRecord(std::string& bytes, int n, const HighscoreRecord& record) {
  const size_t at = size_t(n - 1) * highscoreRecordLength;
  if (bytes.size() < at + highscoreRecordLength) bytes.resize(at + highscoreRecordLength, '\0');
  bytes.replace(at, highscoreRecordLength, record.bytes());
}

std::string readTableFile(plat::Files& files, const std::string& path) {
  return readScoreFile(files, path);
}

// One line of the banner: each lit pixel of the line's text, printed invisibly at the top left,
// becomes a diagonal stack of seven filled discs.
void drawBannerLine(plat::Display& screen, std::string_view text, int top, int scale, int left,
                    bool reversed) {
  screen.colour(1);
  screen.locate(1, 1);
  screen.print(text, false);
  const int radius = scale / 6 + 2;
  for (int x = 0; x <= 8 * int(text.size()); ++x) {
    for (int y = 1; y <= 15; ++y) {
      if (screen.readPoint(x, y) == 0) continue;
      const int cx = scale * x + left, cy = scale * y + top;
      for (int r = 2; r <= 14; r += 2) {
        const int q = reversed ? 17 - r : r;
        screen.circle(cx + r, cy + r, radius, q);
        screen.floodFill(cx + r, cy + r, q, q);
      }
    }
  }
}

// The last character of the name, drawn three times as large below the banner.
void drawNameLetter(plat::Display& screen, int length) {
  for (int x = 8 * length - 8; x <= 8 * length; ++x) {
    for (int y = 0; y <= 15; ++y) {
      if (screen.readPoint(x, y) == 0) continue;
      const int cx = 3 * x + 10, cy = 3 * y + 350;
      for (int r = 2; r <= 14; r += 2) {
        screen.circle(cx + r / 2, cy + r / 2, 3, r);
        screen.floodFill(cx + r / 2, cy + r / 2, r, r);
      }
    }
  }
}

// Fidelity: the "press a key" waits of the competition sign-on and of the competition highscore
// banner take the whole key.
void waitForWholeKey(plat::Machine& m) {
  while (m.keys.pollKey().empty()) {
  }
}

}  // namespace

std::array<HighscoreRecord, highscoreEntries> defaultTable(bool practice) {
  std::array<HighscoreRecord, highscoreEntries> table;
  for (int i = 1; i <= highscoreEntries; ++i)
    table[size_t(i - 1)] = defaultHighscore(practice ? i : highscoreEntries + 1 - i);
  return table;
}

std::array<HighscoreRecord, highscoreEntries> readHighscoreTable(plat::Files& files,
                                                                 const std::string& path) {
  const std::string bytes = readTableFile(files, path);
  std::array<HighscoreRecord, highscoreEntries> table;
  for (int k = 1; k <= highscoreEntries; ++k) table[size_t(k - 1)] = recordOf(bytes, k + 1);
  return table;
}

void writeHighscoreTable(plat::Files& files, const std::string& path,
                         const std::array<HighscoreRecord, highscoreEntries>& table) {
  updateScoreFile(files, path, [&](std::string bytes) -> std::optional<std::string> {
    for (int k = 1; k <= highscoreEntries; ++k) putRecord(bytes, k + 1, table[size_t(k - 1)]);
    return bytes;
  });
}

void createHighscoreFiles(plat::Machine& m, KretState& s) {
  m.clock.seedRandom(m.clock.timer());
  for (const std::string* name : {&practiceTableName, &competitionTableName}) {
    const std::string path = tablePath(s, *name);
    // Looked at first, so that a folder where both tables are takes no lock at start-up (it may
    // be one the user may only read).
    const plat::FileLook look = m.files.look(path);
    if (look.kind == plat::FileKind::regular && look.size > 0) continue;
    std::string bytes;
    const auto table = defaultTable(name == &practiceTableName);
    for (int k = 1; k <= highscoreEntries; ++k) putRecord(bytes, k + 1, table[size_t(k - 1)]);
    std::array<int, highscoreNameLength> codes;
    for (int& code : codes) code = int(std::floor(m.clock.randomNumber() * 32));
    putRecord(bytes, 1, highscoreFiller(codes));
    // Fidelity: two copies of the game: start-up creates a missing table only if no other copy
    // has made it meanwhile.
    updateScoreFile(m.files, path, [&](const std::string& now) -> std::optional<std::string> {
      if (!now.empty()) return std::nullopt;
      return bytes;
    });
  }
  s.resultRecord = defaultHighscore(0);
}

bool beatsPracticeRecordIn(const std::string& tableBytes, const HighscoreRecord& result,
                           int fieldNumber) {
  return beatsPracticeRecord(result, recordOf(tableBytes, fieldNumber + 1));
}

std::string withPracticeRecord(std::string tableBytes, int fieldNumber,
                               const HighscoreRecord& record) {
  putRecord(tableBytes, fieldNumber + 1, record);
  return tableBytes;
}

CompetitionEntry enterCompetitionResult(const std::string& before, const HighscoreRecord& result) {
  std::array<HighscoreRecord, highscoreEntries> table;
  for (int k = 1; k <= highscoreEntries; ++k) table[size_t(k - 1)] = recordOf(before, k + 1);
  CompetitionEntry entry{placeCompetitionResult(table, result), before};
  if (entry.place.kind == CompetitionPlace::alreadyThere) return entry;

  // The entries from the new place on move down one record; the tenth goes to record 12.
  int inserted = 0;
  for (int k = 1; k <= highscoreEntries; ++k) {
    if (entry.place.kind == CompetitionPlace::entered && entry.place.position == k) {
      putRecord(entry.after, k + 1, result);
      inserted = 1;
    }
    putRecord(entry.after, k + 1 + inserted, table[size_t(k - 1)]);
  }
  return entry;
}

void checkPracticeHighscore(plat::Machine& m, KretState& s) {
  const std::string path = tablePath(s, practiceTableName);
  s.resultRecord.setResult(s.fieldNumber, s.moves, int64_t(std::floor(s.playTime)));
  if (!beatsPracticeRecordIn(readTableFile(m.files, path), s.resultRecord, s.fieldNumber)) return;
  showHighscoreBanner(m, s);
  enterHighscoreName(m, s);
  // Fidelity: two copies of the game: the table as it is now, as another copy may have entered a
  // record meanwhile, and the better one stays.
  updateScoreFile(m.files, path, [&](const std::string& now) -> std::optional<std::string> {
    if (!beatsPracticeRecordIn(now, s.resultRecord, s.fieldNumber)) return std::nullopt;
    return withPracticeRecord(now, s.fieldNumber, s.resultRecord);
  });
}

void insertCompetitionHighscore(plat::Machine& m, KretState& s) {
  const std::string path = tablePath(s, competitionTableName);
  CompetitionEntry entry{};
  // Fidelity: a new competition highscore is written to hisc2.dat before its banner is shown;
  // two copies of the game: it is ranked against the table as it is now.
  updateScoreFile(m.files, path, [&](const std::string& before) -> std::optional<std::string> {
    entry = enterCompetitionResult(before, s.resultRecord);
    if (entry.place.kind == CompetitionPlace::alreadyThere || entry.after == before)
      return std::nullopt;
    return entry.after;
  });
  if (entry.place.kind == CompetitionPlace::alreadyThere) return;

  if (entry.place.kind == CompetitionPlace::entered) {
    showHighscoreBanner(m, s);
    waitForWholeKey(m);
    m.screen.clearScreen();
    m.screen.restoreDefaultPalette();
  }
}

void showHighscoreBanner(plat::Machine& m, KretState& s) {
  plat::Display& screen = m.screen;
  screen.setPalette(1, plat::paletteValue(0, 0, 0));
  for (int a = 2; a <= 15; ++a) {
    const int b = a * 63 / 15;
    screen.setPalette(a, plat::paletteValue(63 - b, 0, b));
  }
  drawBannerLine(screen, "YEEEESSSS !!!", 15, 6, 10, true);
  drawBannerLine(screen, "HIGHSCORE", 115, 6, 100, false);
  if (!s.competitionMode) drawBannerLine(screen, "WHO ARE YOU ???", 215, 5, 10, true);
}

void enterHighscoreName(plat::Machine& m, KretState& s) {
  plat::Display& screen = m.screen;
  auto printName = [&](const std::string& name) {
    screen.colour(1);
    screen.locate(1, 1);
    screen.print(name + std::string(80 - name.size(), ' '), false);
  };
  std::string name;
  printName(name);
  for (;;) {
    const auto k = uint8_t(m.keys.waitForKey());
    if (k == 13 && !name.empty()) {
      s.resultRecord.setName(name);
      return;
    }
    if (k == 8 && !name.empty()) {
      name.pop_back();
      const int length = int(name.size());
      screen.filledBox(24 * length, 340, 24 * length + 44, 405, 0);
    } else {
      if (name.size() == highscoreNameLength) {
        m.sound.beep();
        continue;
      }
      if (k < 32 || k > 127) continue;
      name += char(k);
    }
    printName(name);
    if (!name.empty()) drawNameLetter(screen, int(name.size()));
  }
}

}  // namespace game
