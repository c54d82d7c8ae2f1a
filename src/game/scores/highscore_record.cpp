// SPDX-License-Identifier: GPL-3.0-or-later
#include "scores/highscore_record.h"

#include <algorithm>

namespace game {

// Reads, builds and ranks highscore records whose numbers are kept as text. The setters write
// through store and the getters parse the text again with storedNumber, so comparisons work on
// what the record's bytes say. The ranking functions change no table; they only report the
// outcome, and inserting a result is left to the caller.
double storedNumber(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  double sign = 1;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) {
    if (text[i] == '-') sign = -1;
    ++i;
  }
  double value = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
    value = value * 10 + (text[i] - '0');
  if (i < text.size() && text[i] == '.') {
    double scale = 0.1;
    // Each digit weighs a tenth of the one before: "12.5" gives 12 + 5 * 0.1.
    for (++i; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i, scale /= 10)
      value += (text[i] - '0') * scale;
  }
  return sign * value;
}

HighscoreRecord HighscoreRecord::fromBytes(std::string_view bytes) {
  HighscoreRecord record;
  std::copy_n(bytes.begin(), std::min(bytes.size(), record.bytes_.size()), record.bytes_.begin());
  return record;
}

// The range from at to at + length must lie within the 35 bytes, as nothing here checks it.
void HighscoreRecord::store(int at, int length, std::string_view text) {
  for (int i = 0; i < length; ++i)
    bytes_[size_t(at + i)] = i < int(text.size()) ? text[size_t(i)] : ' ';
}

HighscoreRecord defaultHighscore(int field) {
  HighscoreRecord record;
  // Padded to 20 characters this must equal defaultHighscoreName, by which the highscore view
  // tells default entries from others.
  record.setName("GV ! Software Inc.");
  record.setResult(field, 5000, 5000);
  return record;
}

HighscoreRecord highscoreFiller(const std::array<int, highscoreNameLength>& nameCodes) {
  std::string bytes;
  for (int code : nameCodes) bytes += char(code);
  // These pieces of 3, 6 and 6 bytes fill the field, moves and time places, making 35 with the
  // name.
  bytes += "   ";
  bytes += " bloem";
  bytes += "kool\x1a ";
  return HighscoreRecord::fromBytes(bytes);
}

bool beatsPracticeRecord(const HighscoreRecord& result, const HighscoreRecord& stored) {
  // Moves are whole numbers; times are compared as they read.
  const int64_t moves = int64_t(result.moves()), storedMoves = int64_t(stored.moves());
  // An exact tie returns false, so the stored record stays.
  return moves < storedMoves || (moves == storedMoves && result.time() < stored.time());
}

CompetitionPlace placeCompetitionResult(const std::array<HighscoreRecord, highscoreEntries>& table,
                                        const HighscoreRecord& result) {
  // Time is left out of this test, so a repeat with a better time is not entered twice. The whole
  // table is searched before a place is sought.
  for (const HighscoreRecord& entry : table) {
    if (entry.field() == result.field() && entry.name() == result.name() &&
        entry.moves() == result.moves()) {
      return {CompetitionPlace::alreadyThere};
    }
  }
  for (int k = 0; k < highscoreEntries; ++k) {
    // The first entry beaten gives the place, which relies on best-first order: field 12 in 350
    // moves passes over field 12 in 300 and enters above field 10.
    const HighscoreRecord& entry = table[size_t(k)];
    if (result.field() > entry.field()) return {CompetitionPlace::entered, k + 1};
    if (result.field() == entry.field() &&
        (result.moves() < entry.moves() ||
         (result.moves() == entry.moves() && result.time() < entry.time()))) {
      return {CompetitionPlace::entered, k + 1};
    }
  }
  return {CompetitionPlace::tooLow};
}

}  // namespace game
