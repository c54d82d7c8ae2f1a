// SPDX-License-Identifier: GPL-3.0-or-later
#include "play/cheat.h"

#include <cmath>
#include <string_view>

#include "flow/refusal.h"
#include "flow/text_entry.h"
#include "play/play_screen.h"
#include "presentation/card_effects.h"
#include "shared/image.h"
#include "shared/move_rules.h"

namespace game {

namespace {

// The dialog's box: three rows of 29 characters (code page 437 frame lines) at rows 14 to 16,
// column 13, over the pixels (96, 208)-(327, 255), which are kept and put back afterwards.
constexpr int boxRow = 14, boxColumn = 13;
constexpr int boxLeft = 96, boxTop = 208, boxRight = 327, boxBottom = 255;
const std::string boxTopRow =
    "\xC9" + std::string(10, '\xCD') + " CHEAT " + std::string(10, '\xCD') + "\xBB";
const std::string boxMiddleRow = "\xBA" + std::string(27, ' ') + "\xBA";
const std::string boxBottomRow = "\xC8" + std::string(27, '\xCD') + "\xBC";
constexpr int phraseLength = 27;

// The phrases the dialog understands, after the entry has turned letters to upper case.
constexpr std::string_view waivePhrase = "NEVER";         // at the start of the phrase
constexpr std::string_view cheatModePhrase = "GIVE UP!";  // anywhere in it
constexpr std::string_view resetTimePhrase = "PLEASE RESET MY STOPWATCH!";
constexpr std::string_view fiftyMovesPhrase = "SET MOVES TO FIFTY!";
constexpr std::string_view endSequencePhrase = "ROLL ALL CREDITS NOW!";
constexpr std::string_view worstRecordPhrase = "GRANT ME THE WORST RECORD";

constexpr const char* acceptTune = "l16o4cl12g.";
constexpr double penaltyFrequency = 37, penaltyTicks = 1;
constexpr int worstMoves = 999999;
constexpr double worstStartTime = -999999;

// The key help line that cheat mode takes over, and the cursor frame's place in the panel,
// where it is drawn once to be captured.
constexpr int helpRow = 22, helpColumn = 58;
constexpr int frameLeft = 601, frameTop = 411, frameRight = 620, frameBottom = 430;

// The play area's cells, by the top-left pixel of the first and last column and row.
constexpr int firstCellX = 11, lastCellX = 411, firstCellY = 11, lastCellY = 451;
constexpr int cellStep = 20;

constexpr char escapeKey = 27;

// The end sequence: seven rockets, each rising in steps of 5 pixels from y = 468 to a height
// 0 to 99 pixels above y = 200, bursting into nine rays of 8 pixels and fading out by ten
// circles. The rise pauses at each step for a fixed time: a counted loop of the machines of
// the time took a few milliseconds, and this gives the same pace anywhere.
// Fidelity: pacing of the end sequence's rockets.
constexpr int rocketCount = 7;
constexpr int riseStart = 468, riseStep = 5, burstHeight = 200;
constexpr double risePauseSeconds = 0.005;
constexpr double rayAngleStep = 0.75, rayLength = 8;
constexpr int fadeRadii = 10;
constexpr double fadeWait = 0.01;
constexpr int areaLeft = 11, areaTop = 11, areaRight = 430, areaBottom = 470;

void acceptSound(plat::Machine& m, KretState& s) {
  if (s.cardSounds) {
    cardEffect(m, s, CardEffect::cheatAccepted);
  } else {
    m.sound.speakerTune(acceptTune);
  }
}

void drawFrame(plat::Machine& m, const KretState& s) {
  m.screen.putBlock(s.youX, s.youY, s.tileSet[shared::cursorFrameTile].bytes(), 0,
                    plat::PutAction::Xor);
}

int16_t& cellUnder(KretState& s) {
  const shared::CellPos cell = shared::cellOfPosition(s.youX, s.youY);
  return s.field.grid[size_t(cell.column)][size_t(cell.row)];
}

// A cursor key moves the cursor one cell, wrapping round within the same row or column.
void moveCursor(KretState& s, shared::Direction direction) {
  switch (direction) {
    case shared::Direction::up:
      s.youY -= cellStep;
      break;
    case shared::Direction::down:
      s.youY += cellStep;
      break;
    case shared::Direction::left:
      s.youX -= cellStep;
      break;
    case shared::Direction::right:
      s.youX += cellStep;
      break;
  }
  if (s.youY < firstCellY) s.youY = lastCellY;
  if (s.youY > lastCellY) s.youY = firstCellY;
  if (s.youX < firstCellX) s.youX = lastCellX;
  if (s.youX > lastCellX) s.youX = firstCellX;
}

// After a cell has been put the cursor goes on to the next cell, from the end of a row to the
// start of the next one and from the last row to the first.
void advanceCursor(KretState& s) {
  s.youX += cellStep;
  if (s.youX > lastCellX) {
    s.youX = firstCellX;
    s.youY += cellStep;
  }
  if (s.youY > lastCellY) s.youY = firstCellY;
}

// F1 to F4 put a wall, floor, object or destination; F6 an outside cell. False for other keys.
bool putCell(plat::Machine& m, KretState& s, char scan) {
  struct Put {
    char scan;
    int16_t code;
    shared::Tile tile;
  };
  static constexpr Put puts[] = {
      {plat::scan::f1, shared::wallCell, shared::wallTile},
      {plat::scan::f1 + 1, shared::floorCell, shared::floorTile},
      {plat::scan::f1 + 2, shared::objectCell, shared::objectTile},
      {plat::scan::f1 + 3, shared::destinationCell, shared::destinationTile},
  };
  constexpr char f6 = plat::scan::f1 + 5;
  int16_t& code = cellUnder(s);
  if (scan == f6) {
    code = shared::wallCell;
    m.screen.filledBox(s.youX, s.youY, s.youX + cellStep - 1, s.youY + cellStep - 1, 0);
    return true;
  }
  for (const Put& put : puts) {
    if (put.scan != scan) continue;
    putTile(m, s, put.tile, s.youX, s.youY);
    code = put.code;
    return true;
  }
  return false;
}

// What a phrase does in practice; the dialog's own time has been taken off already.
void carryOut(plat::Machine& m, KretState& s, const std::string& phrase) {
  if (phrase.starts_with(waivePhrase)) s.cheatPenalty = 0;
  if (phrase.find(cheatModePhrase) != std::string::npos) {
    addMoves(s, s.cheatPenalty);
    acceptSound(m, s);
    const double t1 = m.clock.timer();
    runCheatMode(m, s);
    const double d = plat::Clock::since(t1, m.clock.timer());
    // Paid for, the time in cheat mode counts twice; waived, it does not count at all.
    s.startTime += s.cheatPenalty != 0 ? -d : d;
    s.cheatPenalty = cheatModePrice;
  }
  if (phrase == resetTimePhrase) {
    s.startTime = m.clock.timer();
    acceptSound(m, s);
  }
  if (phrase == fiftyMovesPhrase) {
    s.moves = 50;
    m.screen.filledBox(movesNumberX, movesNumberY, 580, 60, 0);
    acceptSound(m, s);
  }
  if (phrase == endSequencePhrase) {
    runEndSequence(m, s);
    s.cheatEndsPlay = true;
  }
  if (phrase == worstRecordPhrase) {
    s.startTime = worstStartTime;
    s.moves = worstMoves;
    acceptSound(m, s);
  }
}

}  // namespace

void runCheatDialog(plat::Machine& m, KretState& s) {
  plat::Display& screen = m.screen;
  shared::BlockBuffer background(
      plat::Display::blockSize(boxRight - boxLeft + 1, boxBottom - boxTop + 1));
  const double t0 = m.clock.timer();
  s.cheatEndsPlay = false;
  screen.captureBlock(boxLeft, boxTop, boxRight, boxBottom, background.bytes());
  screen.locate(boxRow, boxColumn);
  screen.print(boxTopRow);
  screen.locate(boxRow + 1, boxColumn);
  screen.print(boxMiddleRow);
  screen.locate(boxRow + 2, boxColumn);
  screen.print(boxBottomRow);
  screen.locate(boxRow + 1, boxColumn + 1);
  const std::string phrase =
      enterText(m, s, "", {.maxLength = phraseLength, .upperCase = true, .shown = false});
  screen.putBlock(boxLeft, boxTop, background.bytes(), 0, plat::PutAction::Copy);

  if (s.competitionMode) {
    addMoves(s, competitionCheatPenalty);
    refusalSound(m, s, penaltyFrequency, penaltyTicks);
  } else {
    s.startTime += plat::Clock::since(t0, m.clock.timer());
    carryOut(m, s, phrase);
  }
  drawNumber(m, s, movesNumberX, movesNumberY, int64_t(s.moves));
}

void runCheatMode(plat::Machine& m, KretState& s) {
  plat::Display& screen = m.screen;
  screen.locate(helpRow, helpColumn);
  screen.print("Esc = Escape cheat   ");

  // The cursor frame: three nested squares, white, light and dark grey, drawn in the panel and
  // captured; the square stays black there.
  screen.box(frameLeft, frameTop, frameRight, frameBottom, 15);
  screen.box(frameLeft + 1, frameTop + 1, frameRight - 1, frameBottom - 1, 7);
  screen.box(frameLeft + 2, frameTop + 2, frameRight - 2, frameBottom - 2, 8);
  screen.captureBlock(frameLeft, frameTop, frameRight, frameBottom,
                      s.tileSet[shared::cursorFrameTile].bytes());
  screen.filledBox(frameLeft, frameTop, frameRight, frameBottom, 0);

  // The You is lifted off its cell; the cursor stands where it stood.
  putTile(m, s,
          cellUnder(s) == shared::destinationCell ? shared::destinationTile : shared::floorTile,
          s.youX, s.youY);
  drawFrame(m, s);
  m.keys.flushKeys();

  for (;;) {
    std::string key;
    do {
      key = m.keys.pollKey();
    } while (key.empty());
    if (key.size() == 1 && key[0] == escapeKey) {
      // The You cannot be put down on an object.
      if (!shared::isObject(cellUnder(s))) break;
      m.sound.beep();
      continue;
    }
    if (key.size() != 2) continue;
    // The scan character as it is: the lower-case ones are keys with Alt or Ctrl.
    const char scan = key[1];
    shared::Direction direction;
    if (shared::directionOfScan(scan, direction) && shared::scanOfDirection(direction) == scan) {
      drawFrame(m, s);
      moveCursor(s, direction);
      drawFrame(m, s);
    } else if (putCell(m, s, scan)) {
      advanceCursor(s);
      drawFrame(m, s);
    }
  }

  int16_t& code = cellUnder(s);
  if (code == shared::destinationCell) {
    putTile(m, s, shared::youOnDestinationTile, s.youX, s.youY);
  } else {
    code = shared::floorCell;
    putTile(m, s, shared::youTile, s.youX, s.youY);
  }
  screen.locate(helpRow, helpColumn);
  screen.print("Esc = Escape to menu ");
}

void runEndSequence(plat::Machine& m, KretState&) {
  plat::Display& screen = m.screen;
  plat::Clock& clock = m.clock;
  clock.seedRandom(clock.timer());
  screen.filledBox(areaLeft, areaTop, areaRight, areaBottom, 0);
  for (int rocket = 0; rocket < rocketCount; ++rocket) {
    const int x = int(std::floor(clock.randomNumber() * 300)) + 100;
    const int h = int(std::floor(clock.randomNumber() * 100));
    const int colour = int(std::floor(clock.randomNumber() * 6)) + 9;

    int y = riseStart;
    for (; y >= burstHeight - h; y -= riseStep) {
      screen.filledBox(x, y, x + 2, y + 2, colour);
      clock.waitUntilElapsed(clock.elapsed() + risePauseSeconds);
      screen.filledBox(x, y, x + 2, y + 2, 0);
    }

    // Fidelity: pacing of the end sequence's rockets: the rays' ends rounded, halves to even.
    const double fullTurn = 8 * std::atan(1.0);
    for (int k = 0; k * rayAngleStep <= fullTurn; ++k) {
      const double a = k * rayAngleStep;
      screen.line(x, y, int(std::nearbyint(x + rayLength * std::sin(a))),
                  int(std::nearbyint(y + rayLength * std::cos(a))), colour);
    }
    for (int radius = 0; radius < fadeRadii; ++radius) {
      screen.circle(x, y, radius, 0);
      clock.wait(fadeWait);
    }
    screen.filledBox(areaLeft, areaTop, areaRight, areaBottom, 0);
  }
}

}  // namespace game
