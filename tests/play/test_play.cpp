// SPDX-License-Identifier: GPL-3.0-or-later
// Sessions of play on small fields: the play screen, the loop's keys and counters, the sounds,
// level completion, the competition and the demo.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "audio.h"
#include "play/completion.h"
#include "play/demo.h"
#include "play/play_screen.h"
#include "play_fixture.h"
#include "shared/demo_file.h"
#include "shared/move_rules.h"

namespace {

using playtest::PlayFixture;
using playtest::px;
using shared::Tile;

using testsupport::Audio;

// Note frequencies with A = 440 Hz in octave 2, as the tunes are played.
double note(int octave, int semitone) {
  return 440.0 * std::pow(2.0, octave - 2 + (semitone - 9) / 12.0);
}
constexpr int C = 0, D = 2, E = 4, F = 5, G = 7, Bb = 10;

TEST_F(PlayFixture, FreshPlayScreenFollowsTheLayout) {
  s.fieldNumber = 2;
  start();
  game::drawPlayScreen(*m, s);
  const plat::Display& screen = m->screen;
  playtest::PlayFixture::shot("play-fresh");

  // Three frames of three boxes each: dark grey inside, light red, dark grey outside.
  struct Frame {
    int x1, y1, x2, y2;
  } frames[] = {{10, 10, 431, 471}, {450, 10, 630, 180}, {450, 199, 630, 471}};
  for (const Frame& f : frames) {
    for (int i = 0; i < 3; ++i) {
      const int colour = i == 1 ? 12 : 8;
      EXPECT_EQ(screen.attributeAt(f.x1 - i, f.y1 - i), colour)
          << f.x1 << "," << f.y1 << " box " << i;
      EXPECT_EQ(screen.attributeAt(f.x2 + i, f.y2 + i), colour)
          << f.x2 << "," << f.y2 << " box " << i;
      EXPECT_EQ(screen.attributeAt((f.x1 + f.x2) / 2, f.y1 - i), colour);
      EXPECT_EQ(screen.attributeAt(f.x1 - i, (f.y1 + f.y2) / 2), colour);
    }
  }
  // Light grey outside the frames, black inside the panels.
  for (auto [x, y] : {std::pair{0, 0}, {7, 7}, {440, 240}, {540, 190}, {639, 479}, {634, 5}}) {
    EXPECT_EQ(screen.attributeAt(x, y), 7) << x << "," << y;
  }
  EXPECT_EQ(screen.attributeAt(620, 170), 0);
  EXPECT_EQ(screen.attributeAt(452, 465), 0);

  EXPECT_TRUE(showsTile(shared::youTile, 455, 205));
  EXPECT_TRUE(showsTile(shared::objectTile, 455, 237));
  EXPECT_TRUE(showsTile(shared::destinationTile, 455, 269));
  EXPECT_EQ(text(14, 61, 3), "You");
  EXPECT_EQ(text(16, 61, 6), "Object");
  EXPECT_EQ(text(18, 61, 11), "Destination");

  shared::BlockBuffer logo(shared::logoBufferSize);
  shared::loadImageFile(m->files, s.searchPath + "kretlogo.img", logo);
  EXPECT_TRUE(playtest::showsBlock(screen, logo.bytes(), 0, 492, 364));

  EXPECT_EQ(text(2, 58, 6), "MOVES:");
  EXPECT_EQ(movesShown(), "00");
  EXPECT_EQ(text(5, 58, 7), "PLACED:");
  EXPECT_EQ(placedShown(), "00");
  EXPECT_EQ(text(8, 58, 6), "LEVEL:");
  EXPECT_EQ(levelShown(), "02");

  // The field is loaded and drawn, the You on its start.
  EXPECT_EQ(s.field.objectCount, 2);
  EXPECT_EQ(s.youX, px(2));
  EXPECT_EQ(s.youY, px(2));
  EXPECT_TRUE(showsTile(shared::youTile, px(2), px(2)));
  EXPECT_TRUE(showsTile(shared::objectTile, px(3), px(2)));
  EXPECT_EQ(screen.paletteEntry(7), plat::paletteValue(42, 42, 42));
}

TEST_F(PlayFixture, HelpLinesFollowTheMode) {
  constexpr game::SoundSwitch on = game::SoundSwitch::on, off = game::SoundSwitch::off;
  struct Case {
    bool demoMode, competitionMode;
    game::SoundSwitch soundSwitch;
    std::string row20, row21, row22;
  } cases[] = {
      {false, false, on, "R = Restart level   ", "S = Switch sound off", "Esc = Escape to menu"},
      {false, false, off, "R = Restart level   ", "S = Switch sound on ", "Esc = Escape to menu"},
      {false, true, on, "R = Restart level   ", "S = Switch sound off", "Esc = Escape compo  "},
      {true, false, on, "Press any key to    ", "return to menu      ", "                    "},
  };
  for (const Case& c : cases) {
    s.demoMode = c.demoMode;
    s.competitionMode = c.competitionMode;
    s.soundSwitch = c.soundSwitch;
    start();
    game::drawPlayScreen(*m, s);
    EXPECT_EQ(text(20, 58, 20), c.row20);
    EXPECT_EQ(text(21, 58, 20), c.row21);
    EXPECT_EQ(text(22, 58, 20), c.row22);
  }
}

TEST_F(PlayFixture, DrawNumberPadsCapsAndErasesNothing) {
  start();
  struct Case {
    std::string text, shown;
  } cases[] = {
      {"5", "05"}, {"42", "42"}, {"123", "123"}, {"999999", "999999"}, {"1234567", "999999"}};
  for (const Case& c : cases) {
    game::drawNumber(*m, s, 100, 100, c.text);
    EXPECT_EQ(digits(100, 100, int(c.shown.size())), c.shown) << c.text;
    m->screen.clearScreen();
  }
  // A shorter number leaves the old digits to its right.
  game::drawNumber(*m, s, 100, 100, int64_t(123));
  game::drawNumber(*m, s, 100, 100, int64_t(45));
  EXPECT_EQ(digits(100, 100, 3), "453");
}

TEST_F(PlayFixture, SolvingAFieldShowsTheTimeAndTurnsTheSpiral) {
  start();
  std::string script = "wait 0.1\nkey Up Left Down\nwait 12.4\nkey Right\nwait 0.8\n";
  if (const char* shots = std::getenv("KRET_PLAY_SHOTS")) {
    script += "shot " + std::string(shots) + "/play-completion.png\n";
  }
  script += "wait 3\n";  // the spiral turns until the script runs out
  EXPECT_FALSE(play(script));
  EXPECT_EQ(exitStatus, 0);
  shot("play-spiral");

  // The three blocked steps counted nothing; the solving push counted one.
  EXPECT_EQ(s.moves, 1);
  EXPECT_EQ(movesShown(), "01");
  EXPECT_EQ(placedShown(), "01");
  EXPECT_EQ(text(8, 66, 11), "Time (sec):");
  EXPECT_GE(s.playTime, 12.4);
  EXPECT_LT(s.playTime, 12.6);
  EXPECT_EQ(digits(524, 129, 2), "12");
  EXPECT_EQ(text(11, 58, 15), "PRESS ANY KEY !");
  // The field has gone; the spiral's tiles turn in the play area.
  EXPECT_FALSE(showsTile(shared::wallTile, px(1), px(1)));
  int tilePixels = 0;
  for (int y = 11; y <= 470; ++y)
    for (int x = 11; x <= 430; ++x) tilePixels += m->screen.attributeAt(x, y) != 0;
  EXPECT_GT(tilePixels, 2000);
}

TEST_F(PlayFixture, AKeyEndsTheSpiralAndPlayReturns) {
  start();
  EXPECT_TRUE(play("wait 0.1\nkey Right\nwait 3\nkey Space Left\nwait 1\n"));
  EXPECT_FALSE(s.timerRunning);
  EXPECT_EQ(s.moves, 1);
  // The screen is cleared with the default palette back; the key was used up, the next waits.
  EXPECT_EQ(m->screen.attributeAt(460, 33), 0);
  EXPECT_EQ(m->screen.paletteEntry(7), plat::paletteValue(42, 42, 42));
  EXPECT_EQ(m->keys.waiting(), 1u);
}

TEST_F(PlayFixture, ATimeAcrossMidnightCountsOn) {
  start(plat::secondsPerDay - 5);
  EXPECT_FALSE(play("wait 0.1\nwait 9.5\nkey Right\nwait 2\n"));
  EXPECT_GE(s.playTime, 9.4);
  EXPECT_LT(s.playTime, 9.7);
  EXPECT_EQ(digits(524, 129, 2), "09");
}

TEST_F(PlayFixture, PushesChangeThePlacedCount) {
  fields({playtest::twoObjectField});
  struct Case {
    int pushes;
    int placed, moves;
    int objectColumn;
    Tile objectTile, leftBehind, you;
  } cases[] = {
      {1, 1, 1, 4, shared::objectOnDestinationTile, shared::floorTile, shared::youTile},
      {2, 1, 2, 5, shared::objectOnDestinationTile, shared::floorTile,
       shared::youOnDestinationTile},
      {3, 0, 3, 6, shared::objectTile, shared::destinationTile, shared::youOnDestinationTile},
      {4, 0, 3, 6, shared::objectTile, shared::destinationTile, shared::youOnDestinationTile},
  };
  for (const Case& c : cases) {
    reset();
    start();
    std::string keys = "wait 0.1\n";
    for (int i = 0; i < c.pushes; ++i) keys += "key Right\nwait 0.5\n";
    EXPECT_FALSE(play(keys));
    if (c.pushes == 2) shot("play-midplay");
    EXPECT_EQ(s.placed, c.placed) << c.pushes;
    EXPECT_EQ(placedShown(), "0" + std::to_string(c.placed)) << c.pushes;
    EXPECT_EQ(s.moves, c.moves) << c.pushes;
    EXPECT_EQ(movesShown(), "0" + std::to_string(c.moves)) << c.pushes;
    const int youColumn = c.objectColumn - 1;
    EXPECT_EQ(s.youX, px(youColumn));
    EXPECT_TRUE(showsTile(c.objectTile, px(c.objectColumn), px(2))) << c.pushes;
    EXPECT_TRUE(showsTile(c.you, px(youColumn), px(2))) << c.pushes;
    EXPECT_TRUE(showsTile(c.leftBehind, px(youColumn - 1), px(2))) << c.pushes;
  }
}

TEST_F(PlayFixture, StepAndPlacedSoundsOnTheSpeaker) {
  fields({playtest::twoObjectField});
  start();
  m->mixer.startCapture();
  // A step down, then the push onto the destination.
  EXPECT_FALSE(play("wait 0.1\nkey Down\nwait 0.2\nkey Up Right\nwait 0.5\n"));
  Audio audio{m->mixer.captured()};

  // The step: 100 Hz for 0.1 clock tick, a single half wave of 5 ms and the start of the next.
  const size_t step = audio.firstSound();
  const size_t stepEnd = audio.endOfSound(step);
  EXPECT_NEAR(double(stepEnd - step), 0.1 / plat::ticksPerSecond * Audio::rate, 2);
  size_t flip = step;
  while (flip < stepEnd && audio.samples[flip] > 0) ++flip;
  EXPECT_NEAR(double(flip - step), Audio::rate / 200, 1.5);

  // The step up and the push: two step tones joined into one wave, and straight after them the
  // placement: c, e, g of octave 4, thirty-second notes at tempo 120 (0.0625 s each, sounding
  // 7/8 of it).
  const size_t up = audio.firstSound(stepEnd);
  size_t t = up + size_t(std::lround(2 * 0.1 / plat::ticksPerSecond * Audio::rate));
  EXPECT_GT(audio.endOfSound(up), t);
  const double length = 240.0 / (120 * 32);
  for (int semitone : {C, E, G}) {
    t = audio.firstSound(t);
    EXPECT_NEAR(audio.frequency(t, 0.005, length * 7 / 8 - 0.005), note(4, semitone),
                note(4, semitone) * 0.03);
    const size_t end = audio.endOfSound(t);
    EXPECT_NEAR(double(end - t) / Audio::rate, length * 7 / 8, 0.001);
    t = end;
  }
  EXPECT_TRUE(m->sound.background());  // the tune went on while play did
  EXPECT_EQ(s.moves, 3);
}

TEST_F(PlayFixture, CompletionTunesPlayInFullWhenSoundIsOn) {
  start();
  m->mixer.startCapture();
  EXPECT_FALSE(play("wait 0.1\nkey Right\nwait 4\n"));
  Audio audio{m->mixer.captured()};
  // No step or placed sound for the solving push: the first sound is the tune, after an eighth
  // rest at tempo 120, legato at tempo 250.
  const double l16 = 240.0 / (250 * 16), l32 = l16 / 2, l64 = l16 / 4, l8 = l16 * 2, l2 = l16 * 8;
  struct Note {
    double frequency, seconds;
  } tune[] = {{note(3, Bb), l32},      {note(4, C), l16 * 1.5}, {note(4, D), l32},
              {note(4, E), l16 * 1.5}, {note(4, F), l32},       {note(4, G), l16 * 1.5},
              {note(5, Bb), l64},      {note(5, C), l16 * 1.5}, {note(5, C), l8},
              {note(4, F), l32},       {note(4, G), l16 * 1.5}, {note(5, Bb), l32},
              {note(5, C), l16 * 1.5}, {note(5, C), l2}};
  const size_t start = audio.firstSound();
  ASSERT_LT(start, audio.samples.size());
  double at = 0, total = 0;
  for (const Note& n : tune) total += n.seconds;
  for (const Note& n : tune) {
    EXPECT_NEAR(audio.frequency(start, at + n.seconds * 0.15, at + n.seconds * 0.85), n.frequency,
                n.frequency * 0.04)
        << "note at " << at;
    at += n.seconds;
  }
  EXPECT_NEAR(double(audio.endOfSound(start) - start) / Audio::rate, total, 0.004);
  EXPECT_EQ(audio.firstSound(audio.endOfSound(start)), audio.samples.size());
}

TEST_F(PlayFixture, SoundOffSilencesStepsAndTunes) {
  start();
  m->mixer.startCapture();
  EXPECT_FALSE(play("wait 0.1\nkey s Left Right\nwait 2\n"));
  EXPECT_EQ(s.soundSwitch, game::SoundSwitch::off);
  EXPECT_TRUE(Audio{m->mixer.captured()}.silent());
  EXPECT_EQ(text(11, 58, 15), "PRESS ANY KEY !");
}

// Ctrl with a cursor key is a key of its own (NUL "t" for Ctrl+Right): no step, no push.
TEST_F(PlayFixture, CtrlWithACursorKeyDoesNotMoveTheYou) {
  start();
  EXPECT_FALSE(play("wait 0.1\nkey Ctrl+Right Ctrl+Left\nwait 0.3\n"));
  EXPECT_EQ(s.moves, 0);
  EXPECT_EQ(s.youX, s.field.startX);
}

TEST_F(PlayFixture, CommandKeysAndLetters) {
  fields({playtest::twoObjectField});
  start();
  // h p k m typed as letters move nothing; s and S switch the sound and its word.
  EXPECT_FALSE(
      play("wait 0.1\ntype hpkm\nwait 0.05\nkey s\nwait 0.05\nexpect 21 75 on \nkey S\nwait 0.05\n"
           "expect 21 75 off\n"));
  EXPECT_EQ(exitStatus, 0);
  EXPECT_EQ(s.youX, px(2));
  EXPECT_EQ(s.moves, 0);
  EXPECT_EQ(s.soundSwitch, game::SoundSwitch::on);
  EXPECT_EQ(movesShown(), "00");
}

TEST_F(PlayFixture, RestartKeepsMovesAndTheRunningTime) {
  fields({playtest::twoObjectField});
  start();
  EXPECT_FALSE(play("wait 0.1\nkey Right Left\nwait 1\nkey r\nwait 0.2\n"));
  const double firstStart = s.startTime;
  EXPECT_LT(firstStart, 36000.2);
  EXPECT_TRUE(s.timerRunning);
  EXPECT_EQ(s.moves, 2);
  EXPECT_EQ(movesShown(), "02");
  EXPECT_EQ(placedShown(), "00");
  EXPECT_EQ(s.placed, 0);
  EXPECT_EQ(s.youX, px(2));
  EXPECT_TRUE(showsTile(shared::objectTile, px(3), px(2)));
  EXPECT_TRUE(showsTile(shared::destinationTile, px(4), px(2)));
}

TEST_F(PlayFixture, QuitEndsPlayForTheProgramToEnd) {
  start();
  EXPECT_TRUE(play("wait 0.1\nkey q Right\n"));
  EXPECT_EQ(outcome, game::PlayOutcome::quit);
  EXPECT_EQ(s.moves, 0);
  EXPECT_EQ(s.youX, px(2));
}

TEST_F(PlayFixture, TypedLettersCollectTowardsTheCheatSequence) {
  struct Case {
    std::string keys, collected;
  } cases[] = {{"type bli", "BLI"},
               {"type BLB", ""},
               {"type BLIMP\nwait 0.1\nkey Enter", ""},
               {"type xbl", "BL"},
               {"type BL\nkey Up", ""},
               {"type blimp\nwait 0.1\nkey Enter\nwait 0.1\ntype b", "B"}};
  for (const Case& c : cases) {
    reset();
    start();
    EXPECT_FALSE(play("wait 0.1\n" + c.keys + "\nwait 0.1\n"));
    EXPECT_EQ(s.typedKeys, c.collected) << c.keys;
  }
}

TEST_F(PlayFixture, TheCheatDialogCanEndPlay) {
  start();
  s.cheatEndsPlay = true;  // as the dialog leaves it after the end sequence
  EXPECT_TRUE(play("wait 0.1\nkey Left\ntype b\nwait 1\n"));
  EXPECT_EQ(outcome, game::PlayOutcome::cheatEnded);
  EXPECT_FALSE(s.cheatEndsPlay);
  EXPECT_FALSE(s.timerRunning);
}

TEST_F(PlayFixture, EscapeFadesToGreyAndRecordsACompetition) {
  fields({playtest::onePushField, playtest::twoObjectField});
  struct Case {
    int fieldNumber;
    bool recorded;
  } cases[] = {{1, false}, {2, true}};
  for (const Case& c : cases) {
    reset();
    s.fieldCount = 2;
    s.competitionMode = true;
    s.fieldNumber = c.fieldNumber;
    s.moves = 5;
    s.playTime = 30.7;
    start();
    m->mixer.startCapture();
    // A recorded result is greeted with the banner until a key.
    EXPECT_TRUE(play("wait 0.1\nkey Down Esc\nwait 1\nkey Space\nwait 0.5\n"));
    EXPECT_EQ(outcome, game::PlayOutcome::escaped);
    EXPECT_FALSE(s.competitionMode);
    EXPECT_FALSE(s.timerRunning);
    EXPECT_EQ(s.fieldNumber, 1);
    if (c.recorded) {
      EXPECT_EQ(s.resultRecord.field(), 2);
      EXPECT_EQ(s.resultRecord.moves(), 6);
      EXPECT_EQ(s.resultRecord.time(), 30);
    } else {
      EXPECT_EQ(s.resultRecord.field(), 0);
    }
    EXPECT_EQ(m->screen.attributeAt(0, 0), 0);
    if (c.recorded) {
      // After the banner's key the screen is cleared and the default palette restored.
      EXPECT_EQ(m->screen.paletteEntry(3), plat::defaultPalette(plat::ScreenMode::Graphics)[3]);
    } else {
      EXPECT_EQ(m->screen.paletteEntry(1), 0);
      EXPECT_EQ(m->screen.paletteEntry(3), plat::paletteValue(13, 13, 13));
      EXPECT_EQ(m->screen.paletteEntry(15), plat::paletteValue(63, 63, 63));
    }
    // The step tone (field 2 only), then 91 falling tones from 1000 to 100 Hz, 0.1 tick each,
    // each starting on the sample where the one before ended (and the filter's delay later).
    m->clock.waitUntilElapsed(m->clock.elapsed() + 0.01);
    Audio audio{m->mixer.captured()};
    const double tone = 0.1 / plat::ticksPerSecond;
    size_t fall = audio.firstSound();
    if (c.fieldNumber == 2) fall += size_t(std::lround(tone * Audio::rate));
    const size_t end = audio.endOfSound(fall);
    EXPECT_NEAR(double(end - fall) / Audio::rate, 91 * tone, 1.5 / Audio::rate);
    EXPECT_NEAR(audio.frequency(fall, 0, tone), 1000, 100);
    EXPECT_LT(audio.frequency(end - size_t(tone * Audio::rate), 0, tone), 200);
  }
}

TEST_F(PlayFixture, ACompetitionGoesOnToTheNextField) {
  fields({playtest::onePushField, playtest::onePushField, playtest::onePushField});
  s.competitionMode = true;
  s.fieldNumber = 1;
  s.playerfilePrefix = s.searchPath + "player.";
  s.playerfileNumber = "000";
  start();
  EXPECT_FALSE(play("wait 0.1\nkey Right\nwait 4\nkey Space\nwait 1.5\n"));
  EXPECT_EQ(s.fieldNumber, 2);
  EXPECT_TRUE(s.competitionMode);
  EXPECT_TRUE(s.timerRunning);
  EXPECT_EQ(s.moves, 1);
  EXPECT_EQ(movesShown(), "01");
  EXPECT_EQ(levelShown(), "02");
  EXPECT_EQ(text(22, 58, 18), "Esc = Escape compo");
  const double firstField = s.playTime;
  EXPECT_GT(firstField, 0);
  EXPECT_LT(firstField, 1);
}

TEST_F(PlayFixture, TheLastFieldOfACompetitionEndsIt) {
  fields({playtest::onePushField, playtest::onePushField});
  s.competitionMode = true;
  s.fieldNumber = 2;
  s.moves = 7;
  s.playTime = 100;
  s.playerfilePrefix = s.searchPath + "player.";
  s.playerfileNumber = "000";
  start();
  // The end sequence of rockets takes some seconds.
  EXPECT_TRUE(play("wait 0.1\nkey Right\nwait 12\nkey Space\nwait 0.5\n"));
  EXPECT_EQ(outcome, game::PlayOutcome::solved);
  EXPECT_EQ(s.resultRecord.field(), 2);
  EXPECT_EQ(s.resultRecord.moves(), 8);
  EXPECT_EQ(s.resultRecord.time(), 100);
  EXPECT_EQ(s.fieldNumber, 1);
  EXPECT_FALSE(s.competitionMode);
  EXPECT_FALSE(s.timerRunning);
}

TEST_F(PlayFixture, ResultsAreCappedForThePanel) {
  start();
  s.moves = 1000000;
  s.startTime = m->clock.timer();
  s.competitionMode = true;
  s.playTime = 999999.7;
  game::fixResult(*m, s);
  EXPECT_EQ(s.moves, 999999);
  EXPECT_EQ(s.playTime, 999999);
}

TEST_F(PlayFixture, TheSpiralStaysInThePlayArea) {
  start();
  game::drawSpiralPass(*m, s.tileSet[shared::youTile]);
  int outside = 0, inside = 0;
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x) {
      const bool area = x >= 11 && x <= 430 && y >= 11 && y <= 470;
      if (m->screen.attributeAt(x, y) != 0) ++(area ? inside : outside);
    }
  EXPECT_EQ(outside, 0);
  EXPECT_GT(inside, 0);
}

// The demo: field 7 is searched as "07" (not the 7 of "17"); field 5 is solved by its recording.
struct DemoFixture : PlayFixture {
  DemoFixture() {
    using playtest::onePushField;
    using playtest::twoObjectField;
    fields({onePushField, onePushField, onePushField, onePushField, onePushField, onePushField,
            twoObjectField});
    write("field.dmo", "17KK\r\n05M\r\n07MM");
    s.demoMode = true;
    s.savedFieldNumber = 3;
  }
};

TEST_F(DemoFixture, ARecordingPlaysItsFieldToTheEnd) {
  s.fieldNumber = 7;
  start();
  EXPECT_TRUE(play("wait 5\n"));
  EXPECT_EQ(outcome, game::PlayOutcome::demoOver);
  EXPECT_EQ(s.youX, px(4));  // two pushes to the right, none to the left
  EXPECT_EQ(s.field.grid[5][2], shared::placedCell);
  EXPECT_EQ(text(20, 58, 16), "Press any key to");
  // The end of the file ended the demo: the menu's field, no moves, no timer, no open file.
  EXPECT_EQ(s.fieldNumber, 3);
  EXPECT_EQ(s.moves, 0);
  EXPECT_FALSE(s.timerRunning);
  EXPECT_FALSE(m->files.isOpen(1));
  EXPECT_GE(m->clock.elapsed(), 0.2);  // a key every 0.1 second
}

// A character 26 is no end of the file: the recording goes on after it (the play loop ignores
// the key it makes).
TEST_F(DemoFixture, AByte26InARecordingIsPlayedAsAKey) {
  write("field.dmo", std::string("07M\x1aM\r\n", 6));
  s.fieldNumber = 7;
  start();
  EXPECT_TRUE(play("wait 5\n"));
  EXPECT_EQ(s.youX, px(4));
}

TEST_F(DemoFixture, ASolvedDemoReturnsWithoutAKey) {
  s.fieldNumber = 5;
  start();
  EXPECT_TRUE(play("wait 10\n"));
  EXPECT_EQ(outcome, game::PlayOutcome::solved);
  EXPECT_EQ(text(11, 58, 15), "PRESS ANY KEY !");  // the play area is not cleared for a spiral
  EXPECT_TRUE(showsTile(shared::objectOnDestinationTile, px(4), px(2)));
  EXPECT_EQ(s.fieldNumber, 3);
  EXPECT_FALSE(s.timerRunning);
  EXPECT_FALSE(m->files.isOpen(1));
}

TEST_F(DemoFixture, AKeyOrAMissingRecordingEndsTheDemo) {
  struct Case {
    int fieldNumber;
    std::string script;
    int youColumn;
  } cases[] = {{7, "wait 0.08\nkey Space\nwait 5\n", 3}, {6, "wait 5\n", 0}, {30, "wait 5\n", 0}};
  fields({playtest::onePushField, playtest::onePushField, playtest::onePushField,
          playtest::onePushField, playtest::onePushField, playtest::onePushField,
          playtest::twoObjectField});
  for (const Case& c : cases) {
    reset();
    s.demoMode = true;
    s.savedFieldNumber = 3;
    s.fieldNumber = c.fieldNumber;
    start();
    EXPECT_TRUE(play(c.script)) << c.fieldNumber;
    // 0: the You is still on its start.
    EXPECT_EQ(s.youX, c.youColumn == 0 ? s.field.startX : px(c.youColumn)) << c.fieldNumber;
    EXPECT_EQ(s.fieldNumber, 3);
    EXPECT_EQ(s.moves, 0);
    EXPECT_FALSE(m->files.isOpen(1));
  }
}

TEST(DemoMarker, TwoDigits) {
  EXPECT_EQ(shared::demoMarker(7), "07");
  EXPECT_EQ(shared::demoMarker(12), "12");
}

}  // namespace

// The move counter stops at the largest 32-bit number, which a playerfile can hold, instead of
// running over it with the next step or the competition's cheat penalty.
TEST(MoveCounter, StopsAtItsLargestValue) {
  constexpr int32_t most = std::numeric_limits<int32_t>::max();
  const struct {
    int32_t moves, added, after;
  } cases[] = {
      {0, 1, 1}, {41, 5000, 5041}, {most - 5, 5, most}, {most - 1, 5, most}, {most, 1, most}};
  for (const auto& c : cases) {
    game::KretState s;
    s.moves = c.moves;
    game::addMoves(s, c.added);
    EXPECT_EQ(s.moves, c.after) << c.moves << " + " << c.added;
  }
}
