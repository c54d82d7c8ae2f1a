// SPDX-License-Identifier: GPL-3.0-or-later
#include "play/completion.h"

#include <cmath>
#include <string>

#include "play/cheat.h"
#include "play/demo.h"
#include "play/play_screen.h"
#include "presentation/card_effects.h"
#include "scores/competition.h"
#include "scores/highscores.h"

namespace game {

namespace {

constexpr int64_t largestShown = 999999;
// Fidelity: pacing on a fast machine: the completion flicker and spiral.
// Program time a tile put of the spiral takes, so that the spiral turns at the pace of a PC of
// its time instead of at the host's full speed.
constexpr double spiralTileSeconds = 0.002;
// Program time each state of the flicker stays on screen (one frame of the VGA screen).
constexpr double flickerSeconds = 1.0 / 70.0;

// Seconds of this field so far: the timer counts from midnight, so a field played across
// midnight is counted across it instead of going negative (Fidelity: a field timed across
// midnight counts on across it).
double fieldSeconds(plat::Machine& m, const KretState& s) {
  return plat::Clock::since(s.startTime, m.clock.timer());
}

void showFrame(plat::Machine& m, double seconds) {
  m.screen.present();
  m.clock.waitUntilElapsed(m.clock.elapsed() + seconds);
}

void completionDisplay(plat::Machine& m, KretState& s) {
  plat::Display& screen = m.screen;
  fixResult(m, s);
  // Fidelity: closing the window, SIGTERM, SIGINT and SIGHUP end the program only between its
  // operations: in a competition the solved field is saved before anything waits, so that a
  // window closed or a program ended at "PRESS ANY KEY !" keeps it.
  if (s.competitionMode && !s.demoMode) {
    s.fieldNumber += 1;
    savePlayerfile(m, s);
    s.fieldNumber -= 1;
  }

  screen.colour(15);
  screen.locate(8, 66);
  screen.print("Time (sec):");
  drawNumber(m, s, timeNumberX, timeNumberY, int64_t(std::floor(s.playTime)));
  screen.colour(14);
  screen.locate(11, 58);
  screen.print("PRESS ANY KEY !");

  for (int i = 0; i < 11; ++i) {
    screen.setPalette(7, 0);
    showFrame(m, flickerSeconds);
    screen.restoreDefaultPalette();
    showFrame(m, flickerSeconds);
  }

  if (s.soundSwitch == SoundSwitch::on) {
    if (s.cardSounds) {
      cardEffect(m, s, CardEffect::solved);
    } else {
      m.sound.speakerTune(completionTune1);
      m.sound.speakerTune(completionTune2);
    }
  }
  if (s.demoMode) return;

  screen.filledBox(11, 11, 430, 470, 0);
  m.keys.flushKeys();
  int phase = 0;
  for (;;) {
    phase = 1 - phase;
    drawSpiralPass(m, s.tileSet[phase == 1 ? shared::youTile : shared::objectOnDestinationTile]);
    if (!m.keys.pollKey().empty()) break;
  }

  screen.colour(15);
  screen.locate(19, 58);
  screen.print(std::string(19, ' '));
  for (int i = 1; i <= 15; ++i) screen.setPalette(i, 0);
  screen.clearScreen();
  if (!s.competitionMode) checkPracticeHighscore(m, s);
  screen.clearScreen();
  screen.restoreDefaultPalette();
}

}  // namespace

void fixResult(plat::Machine& m, KretState& s) {
  if (s.moves > largestShown) s.moves = int32_t(largestShown);
  if (s.competitionMode) {
    s.playTime += fieldSeconds(m, s);
  } else {
    s.playTime = fieldSeconds(m, s);
  }
  if (std::llround(s.playTime) > largestShown) s.playTime = double(largestShown);
}

SpiralPoint turnSpiralPoint(SpiralPoint point) {
  const double c = std::cos(12.0), sn = std::sin(12.0);
  return {int(std::nearbyint(point.p * c - point.q * sn)),
          int(std::nearbyint(point.q * c + point.p * sn))};
}

void drawSpiralPass(plat::Machine& m, const shared::BlockBuffer& tile) {
  SpiralPoint point{31, 31};
  auto put = [&](double scale) {
    point = turnSpiralPoint(point);
    m.screen.putBlock(point.p * scale + 211, point.q * scale + 231, tile.bytes(), 0,
                      plat::PutAction::Copy);
    m.clock.waitUntilElapsed(m.clock.elapsed() + spiralTileSeconds);
  };
  // The scale counts up by 0.025 from 0 to just below 4.2, then down from 4.2 to just above 0:
  // 168 puts outwards from the centre and 168 back (Fidelity: pacing on a fast machine).
  constexpr int steps = 168;
  constexpr double scaleStep = 0.025, largestScale = 4.2;
  for (int k = 0; k < steps; ++k) put(k * scaleStep);
  for (int k = 0; k < steps; ++k) put(largestScale - k * scaleStep);
}

bool completeField(plat::Machine& m, KretState& s) {
  if (s.competitionMode && s.fieldNumber == s.fieldCount) {
    s.playTime += fieldSeconds(m, s);
    s.fieldNumber += 1;
    savePlayerfile(m, s);
    s.fieldNumber -= 1;
    s.resultRecord.setResult(s.fieldNumber, s.moves, int64_t(std::floor(s.playTime)));
    runEndSequence(m, s);
    m.screen.clearScreen();
    insertCompetitionHighscore(m, s);
    s.fieldNumber = 1;
    s.timerRunning = false;
    s.competitionMode = false;
    return false;
  }
  if (s.demoMode) {
    closeDemoFile(m);
    s.fieldNumber = s.savedFieldNumber;
  }
  completionDisplay(m, s);
  s.timerRunning = false;
  if (!s.competitionMode) return false;
  s.fieldNumber += 1;  // saved as the next field to play before the completion display
  drawPlayScreen(m, s);
  return true;
}

}  // namespace game
