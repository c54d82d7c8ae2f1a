// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The 35-byte record of the highscore tables hisc.dat and hisc2.dat: a name and three numbers
// stored as left-aligned decimal text in fixed-width fields.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace game {

inline constexpr int highscoreRecordLength = 35;
inline constexpr int highscoreNameLength = 20;
// The ten entries of a table stand in records 2 to 11; record 1 is the filler.
inline constexpr int highscoreEntries = 10;

// The value of a number stored as text: leading blanks are skipped, reading stops at the first
// character that cannot belong to the number, and text without digits reads as 0.
double storedNumber(std::string_view text);

class HighscoreRecord {
 public:
  // Thirty-five zero bytes, as a record beyond the end of a file reads.
  HighscoreRecord() { bytes_.fill('\0'); }
  // A record as read from a file; missing bytes read as zeros, extra bytes are ignored.
  static HighscoreRecord fromBytes(std::string_view bytes);

  std::string bytes() const { return {bytes_.begin(), bytes_.end()}; }

  // The 20 name characters as stored.
  std::string name() const { return text(nameAt, highscoreNameLength); }
  std::string fieldText() const { return text(fieldAt, fieldLength); }
  std::string movesText() const { return text(movesAt, numberLength); }
  std::string timeText() const { return text(timeAt, numberLength); }
  double field() const { return storedNumber(fieldText()); }
  double moves() const { return storedNumber(movesText()); }
  double time() const { return storedNumber(timeText()); }

  // Text is stored at the left of its field, padded with blanks, a longer one cut to its width.
  void setName(std::string_view name) { store(nameAt, highscoreNameLength, name); }
  void setField(int64_t field) { store(fieldAt, fieldLength, std::to_string(field)); }
  void setMoves(int64_t moves) { store(movesAt, numberLength, std::to_string(moves)); }
  void setTime(int64_t time) { store(timeAt, numberLength, std::to_string(time)); }
  // A result on its way into a table; the name stays as it is.
  void setResult(int64_t field, int64_t moves, int64_t time) {
    setField(field);
    setMoves(moves);
    setTime(time);
  }

  bool operator==(const HighscoreRecord&) const = default;

  static constexpr int nameAt = 0, fieldAt = 20, movesAt = 23, timeAt = 29;
  static constexpr int fieldLength = 3, numberLength = 6;

 private:
  std::string text(int at, int length) const {
    return {bytes_.begin() + at, bytes_.begin() + at + length};
  }
  void store(int at, int length, std::string_view text);

  std::array<char, highscoreRecordLength> bytes_;
};

// The name of the default entries, as it reads padded to 20 characters.
inline const std::string defaultHighscoreName = "GV ! Software Inc.  ";
// The default entry for one field: name "GV ! Software Inc.", 5000 moves in 5000 seconds.
HighscoreRecord defaultHighscore(int field);
// Record 1 of both files: 20 characters with the codes given (each 0 to 31), then the text that
// the game has always written there.
HighscoreRecord highscoreFiller(const std::array<int, highscoreNameLength>& nameCodes);

// A practice result beats the stored one with fewer moves, or with equal moves in less time.
bool beatsPracticeRecord(const HighscoreRecord& result, const HighscoreRecord& stored);

// Where a competition result enters a table of ten entries, best first.
struct CompetitionPlace {
  enum Kind { entered, alreadyThere, tooLow } kind;
  int position = 0;  // 1 to 10 when entered
};
// Ranked by field reached (higher first), then fewer moves, then less time; a tie goes below
// the entry it ties. A result whose field, name and moves equal an entry's is already there.
CompetitionPlace placeCompetitionResult(const std::array<HighscoreRecord, highscoreEntries>& table,
                                        const HighscoreRecord& result);

}  // namespace game
