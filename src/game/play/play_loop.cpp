// SPDX-License-Identifier: GPL-3.0-or-later
#include "play/play_loop.h"

#include <cctype>
#include <cmath>

#include "play/cheat.h"
#include "play/completion.h"
#include "play/demo.h"
#include "play/play.h"
#include "play/play_screen.h"
#include "presentation/card_effects.h"
#include "scores/highscores.h"
#include "shared/move_rules.h"

namespace game {

namespace {

// Plays a field from key presses to an outcome. runPlay has the screen drawn, then playField takes
// keys from the keyboard or the demo file and turns each into a move, a sound toggle or a command.
// Both work on the shared KretState, which holds the grid, the You's position, the counters and
// the timer. drawPlayScreen must come before playField, because it loads the grid and sets the
// start position that the moves work on.
constexpr char escapeKey = 27;

// Takes pixel positions, as youX and youY are, and turns them into a column and row first.
int16_t codeAt(const KretState& s, int x, int y) {
  const shared::CellPos cell = shared::cellOfPosition(x, y);
  return s.field.grid[size_t(cell.column)][size_t(cell.row)];
}

// The cell the You left and the cell it stands on now.
void redrawYou(plat::Machine& m, const KretState& s, int previousX, int previousY) {
  // The grid does not record the You: a destination keeps its code while the You stands on it. So
  // the code still tells which tile to put back once the You has left.
  putTile(m, s,
          codeAt(s, previousX, previousY) == shared::destinationCell ? shared::destinationTile
                                                                     : shared::floorTile,
          previousX, previousY);
  putTile(m, s,
          codeAt(s, s.youX, s.youY) == shared::destinationCell ? shared::youOnDestinationTile
                                                               : shared::youTile,
          s.youX, s.youY);
}

// With sound switched off, a card user gets the speaker branch too; stepToneTicks then sets the
// tone's length from the switch.
void stepSound(plat::Machine& m, KretState& s) {
  if (s.cardSounds && s.soundSwitch == SoundSwitch::on) {
    cardEffect(m, s, CardEffect::step);
  } else {
    m.sound.speakerTone(stepToneFrequency, stepToneTicks(s.soundSwitch));
  }
}

// Does not look at the sound switch itself; playField raises placedFlag only while sound is on.
void placedSound(plat::Machine& m, KretState& s) {
  if (s.cardSounds) {
    cardEffect(m, s, CardEffect::placed);
  } else {
    m.sound.speakerTune(placedTune);
  }
}

void startOfPlay(plat::Machine& m, KretState& s) {
  m.keys.flushKeys();
  if (s.demoMode) prepareDemo(m, s);
  if (s.demoMode) s.timerRunning = false;
  // After R the timer is still running, so the start time stays and the restarted field's time
  // goes on. A demo always takes a new start time.
  if (!s.timerRunning) {
    s.startTime = m.clock.timer();
    s.timerRunning = true;
  }
}

// Letters typed towards the cheat key sequence. Returns true when the cheat dialog asks to end
// play.
bool typedKeyCheck(plat::Machine& m, KretState& s, char key, size_t keyLength) {
  if (keyLength != 1) {
    s.typedKeys.clear();
    return false;
  }
  s.typedKeys += key;
  // True while the letters so far are a beginning of the sequence. A wrong letter empties the
  // buffer and is not itself kept as a new first letter.
  if (cheatKeySequence.compare(0, s.typedKeys.size(), s.typedKeys) == 0 &&
      s.typedKeys.size() <= cheatKeySequence.size()) {
    if (s.typedKeys == cheatKeySequence) {
      runCheatDialog(m, s);
      s.typedKeys.clear();
    }
    if (s.cheatEndsPlay) {
      // Taken down as it is read, or the next play would end at its first matching letter.
      s.cheatEndsPlay = false;
      return true;
    }
  } else {
    s.typedKeys.clear();
  }
  return false;
}

}  // namespace

void leavePlay(plat::Machine& m, KretState& s) {
  plat::Display& screen = m.screen;
  for (int i = 1; i <= 15; ++i) {
    // Greys rise with the attribute number: 1 gives 4 (4.2 rounded) and 15 gives 63, the top of
    // the palette range.
    const int v = int(std::lround(i * 4.2));
    screen.setPalette(i, plat::paletteValue(v, v, v));
  }
  if (s.soundSwitch == SoundSwitch::on) {
    if (!s.cardSounds) {
      for (int frequency = 1000; frequency >= 100; frequency -= 10) {
        m.sound.speakerTone(frequency, 0.1);
      }
    } else {
      cardEffect(m, s, CardEffect::leavingPlay);
    }
  }
  screen.clearScreen();
  screen.setPalette(1, 0);
  // Leaving on field 1 records nothing. The result must be stored before fieldNumber goes back to
  // 1, as it is filed under that number.
  if (s.competitionMode && s.fieldNumber > 1) {
    s.resultRecord.setResult(s.fieldNumber, s.moves, int64_t(std::floor(s.playTime)));
    insertCompetitionHighscore(m, s);
    s.fieldNumber = 1;
  }
  // With both flags down, the next drawPlayScreen sets the moves to zero and startOfPlay takes a
  // new start time.
  s.timerRunning = false;
  s.competitionMode = false;
}

PlayOutcome playField(plat::Machine& m, KretState& s) {
  startOfPlay(m, s);
  bool placedFlag = false;
  for (;;) {
    std::string keyString;
    if (s.demoMode) {
      std::optional<std::string> demoKey = nextDemoKey(m, s);
      if (!demoKey) return PlayOutcome::demoOver;
      keyString = std::move(*demoKey);
    } else {
      do {
        keyString = m.keys.pollKey();
      } while (keyString.empty());
    }
    const size_t keyLength = keyString.size();
    // An ordinary key is one character; an extended key is NUL and a scan code, so the last
    // character identifies either. The cast is needed because toupper is undefined for negative
    // values.
    const char key = char(std::toupper(static_cast<unsigned char>(keyString.back())));
    bool noMove = true;
    // Kept before applyMove changes the position, so that redrawYou can restore the cell left
    // behind.
    const int previousX = s.youX, previousY = s.youY;

    if (key == 'S' && keyLength == 1) {
      s.soundSwitch = toggled(s.soundSwitch);
      m.screen.locate(21, 75);
      // Shows what S will do next, not the present state. The blank in "on " covers the last
      // letter of "off".
      m.screen.print(s.soundSwitch == SoundSwitch::off ? "on " : "off", false);
    }

    shared::Direction direction;
    if (keyLength == 2 && shared::directionOfScan(key, direction)) {
      const shared::MoveResult result =
          shared::applyMove(s.field.grid, s.youX, s.youY, s.placed, direction);
      if (result.kind != shared::MoveKind::blocked) {
        noMove = false;
        addMoves(s, 1);
      }
      if (result.kind == shared::MoveKind::push) {
        if (result.placedChange != 0) {
          drawNumber(m, s, placedNumberX, placedNumberY, int64_t(s.placed));
        }
        const int tx = shared::cellX(result.objectTarget.column);
        const int ty = shared::cellY(result.objectTarget.row);
        if (s.field.grid[size_t(result.objectTarget.column)][size_t(result.objectTarget.row)] ==
            shared::placedCell) {
          putTile(m, s, shared::objectOnDestinationTile, tx, ty);
          // The tune waits until the step has sounded and been drawn. The object that solves the
          // field does not raise the flag.
          if (s.soundSwitch == SoundSwitch::on && s.field.objectCount > s.placed) placedFlag = true;
        } else {
          putTile(m, s, shared::objectTile, tx, ty);
        }
        // This return skips the common drawing below, so the You and the moves are drawn here
        // first.
        if (s.placed == s.field.objectCount) {
          redrawYou(m, s, previousX, previousY);
          drawNumber(m, s, movesNumberX, movesNumberY, int64_t(s.moves));
          return PlayOutcome::solved;
        }
      }
    }

    if (!noMove) {
      stepSound(m, s);
      redrawYou(m, s, previousX, previousY);
    }
    drawNumber(m, s, movesNumberX, movesNumberY, int64_t(s.moves));
    if (placedFlag) {
      placedFlag = false;
      placedSound(m, s);
    }

    // Demo keys have two characters, so they never reach the commands below. An arrow key typed
    // between letters breaks the cheat sequence.
    if (keyLength != 1) {
      s.typedKeys.clear();
      continue;
    }
    if (key == 'Q') return PlayOutcome::quit;
    if (key == 'R') {
      s.typedKeys.clear();
      return PlayOutcome::restart;
    }
    if (key == escapeKey) {
      leavePlay(m, s);
      return PlayOutcome::escaped;
    }
    if (typedKeyCheck(m, s, key, keyLength)) {
      // Fidelity: when the cheat dialog ends play, the field timer stops too (as with Esc), so
      // the next play starts with its own time and moves.
      s.timerRunning = false;
      return PlayOutcome::cheatEnded;
    }
  }
}

PlayOutcome runPlay(plat::Machine& m, KretState& s) {
  drawPlayScreen(m, s);
  for (;;) {
    const PlayOutcome outcome = playField(m, s);
    // Only a restart draws here; when completeField returns true, the next field's screen is
    // already up.
    if (outcome == PlayOutcome::restart) {
      drawPlayScreen(m, s);
    } else if (outcome != PlayOutcome::solved || !completeField(m, s)) {
      return outcome;
    }
  }
}

}  // namespace game
