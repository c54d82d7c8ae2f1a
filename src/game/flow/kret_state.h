// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The program-wide values of the game, shared by its screens.
#include <array>
#include <cstdint>
#include <limits>
#include <string>

#include "scores/highscore_record.h"
#include "shared/field.h"
#include "shared/image.h"

namespace game {

// The sound switch of play (S). While it is on, its value is also the length of the step tone in
// clock ticks.
enum class SoundSwitch { off, on };
inline constexpr double soundOnTicks = 0.1;
constexpr double stepToneTicks(SoundSwitch sound) {
  return sound == SoundSwitch::on ? soundOnTicks : 0.0;
}
constexpr SoundSwitch toggled(SoundSwitch sound) {
  return sound == SoundSwitch::on ? SoundSwitch::off : SoundSwitch::on;
}

struct KretState {
  std::string searchPath = ".\\";
  int fieldNumber = 1, setNumber = 1;
  int fieldCount = 0, setCount = 0;
  std::array<int32_t, 32> colourTable{};
  bool demoMode = false;         // the next play is the demo
  bool menuShown = false;        // the menu picture has been shown once (its colour chaser has run)
  bool competitionMode = false;  // a competition runs
  bool cardSounds = false;       // the sound effects go to the FM chip, else to the speaker
  SoundSwitch soundSwitch = SoundSwitch::on;
  shared::FieldState field;  // grid, startX, startY, objectCount
  int youX = 0, youY = 0;
  int32_t moves = 0;
  int placed = 0;
  bool timerRunning = false;
  double startTime = 0;
  double playTime = 0;
  int savedFieldNumber = 0;
  std::string typedKeys;
  int cheatPenalty = 0;
  bool cheatEndsPlay = false;  // the cheat dialog asks to end play
  // A result on its way into a highscore table; in a competition its name is the player's.
  HighscoreRecord resultRecord;
  // The running competition's playerfile: playerfilePrefix + playerfileNumber ("000" to "019").
  std::string playerfilePrefix, playerfileNumber;

  shared::TileSet tileSet;
  shared::BlockBuffer digitImages{shared::digitBufferSize};
};

// Adds to the move counter; a count that reaches the largest 32-bit number stays there (a
// playerfile can hold that many moves).
// Fidelity: the move counter (steps and the cheat penalties) stops at the largest 32-bit number.
inline void addMoves(KretState& s, int32_t count) {
  s.moves = s.moves > std::numeric_limits<int32_t>::max() - count
                ? std::numeric_limits<int32_t>::max()
                : s.moves + count;
}

}  // namespace game
