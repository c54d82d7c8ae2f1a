#pragma once
// The program-wide values of the game, shared by its screens.
#include <array>
#include <cstdint>
#include <string>

#include "shared/field.h"
#include "shared/image.h"

namespace game {

struct KretState {
  std::string searchPath = ".\\";
  int fieldNumber = 1, setNumber = 1;
  int fieldCount = 0, setCount = 0;
  std::array<int32_t, 32> colourTable{};
  int demoMode = 0;
  int menuShown = 0;  // the menu picture has been shown once (its colour chaser has run)
  int competitionMode = 0;
  int cardSounds = 0;
  double soundSwitch = 0.1;
  shared::FieldState field;  // grid, startX, startY, objectCount
  int youX = 0, youY = 0;
  int32_t moves = 0;
  int placed = 0;
  int timerRunning = 0;
  double startTime = 0;
  double playTime = 0;
  int savedFieldNumber = 0;
  std::string typedKeys;
  int cheatPenalty = 0, cheatEndsPlay = 0;
  // A result on its way into a highscore table.
  struct ResultRecord {
    int field = 0;
    int32_t moves = 0;
    int32_t time = 0;
  } resultRecord;

  shared::TileSet tileSet;
  shared::BlockBuffer digitImages{shared::digitBufferSize};
};

}  // namespace game
