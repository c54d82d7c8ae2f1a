// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The highscore tables: hisc.dat, the best practice result of each of the fields 1 to 10, and
// hisc2.dat, the ten best competition results. Both are files of 35-byte records; record 1 is a
// filler, the entries stand in records 2 to 11.
#include <array>
#include <string>

#include "flow/kret_state.h"
#include "platform/pc/machine.h"
#include "scores/highscore_record.h"

namespace game {

inline const std::string practiceTableName = "hisc.dat";
inline const std::string competitionTableName = "hisc2.dat";

// Creates hisc.dat and hisc2.dat with their default entries where they are missing or empty;
// a file with content is left as it is.
void createHighscoreFiles(plat::Machine& m, KretState& s);
// After a solved practice field: a better result than the field's record gets the banner, the
// player's name and its place in hisc.dat.
void checkPracticeHighscore(plat::Machine& m, KretState& s);
// Enters `resultRecord` into the competition table hisc2.dat if it is good enough, greeting it
// with the banner.
void insertCompetitionHighscore(plat::Machine& m, KretState& s);
// The banner of a new highscore: big shaded letters, two lines in a competition and three in
// practice.
void showHighscoreBanner(plat::Machine& m, KretState& s);
// Reads the practice highscore's name into `resultRecord`, drawing each letter large.
void enterHighscoreName(plat::Machine& m, KretState& s);

// The table work of the two above, on a table file's bytes. Whether `result` beats the
// practice record of its field, and the bytes with `record` as that field's record:
bool beatsPracticeRecordIn(const std::string& tableBytes, const HighscoreRecord& result,
                           int fieldNumber);
std::string withPracticeRecord(std::string tableBytes, int fieldNumber,
                               const HighscoreRecord& record);
// The place of a competition result and the bytes with it entered: the entries from its place
// on move down one record, the tenth to record 12 (unchanged bytes when it is already there).
struct CompetitionEntry {
  CompetitionPlace place;
  std::string after;
};
CompetitionEntry enterCompetitionResult(const std::string& before, const HighscoreRecord& result);

// The default entries of a table: fields 1 to 10 (practice) or 10 down to 1 (competition).
std::array<HighscoreRecord, highscoreEntries> defaultTable(bool practice);
// The ten entries (records 2 to 11) of a table file; missing records read as zero bytes.
std::array<HighscoreRecord, highscoreEntries> readHighscoreTable(plat::Files& files,
                                                                 const std::string& path);
// Writes the ten entries into records 2 to 11, leaving the rest of the file as it was.
void writeHighscoreTable(plat::Files& files, const std::string& path,
                         const std::array<HighscoreRecord, highscoreEntries>& table);

}  // namespace game
