// SPDX-License-Identifier: GPL-3.0-or-later
// Sessions of the cheat dialog: opening it, the phrases in practice and in a competition, cheat
// mode's editing and leaving, and the end sequence of rockets.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "audio.h"
#include "pitch.h"
#include "play/cheat.h"
#include "play/play_screen.h"
#include "play_fixture.h"
#include "presentation/card_effects.h"
#include "shared/move_rules.h"

namespace {

using playtest::PlayFixture;
using playtest::px;

// Keys that open the dialog and enter a phrase; the dialog discards keys typed before it shows.
std::string phrase(const std::string& text) {
  return "type blimp\nwait 0.2\n" + (text.empty() ? "" : "type " + text + "\n") +
         "key Enter\nwait 0.3\n";
}

std::string repeated(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}
// The box's top and bottom rows as the text grid shows them.
const std::string boxTop = "╔" + repeated("═", 10) + " CHEAT " + repeated("═", 10) + "╗";
const std::string boxBottom = "╚" + repeated("═", 27) + "╝";

struct CheatFixture : PlayFixture {
  // Seconds the field has been timed, as the timer reads now.
  double fieldSeconds() const {
    return plat::Clock::since(s.startTime, m->clock.timerAt(m->clock.elapsed()));
  }
  testsupport::Audio audio() const { return {m->mixer.captured()}; }
  bool playAreaClear() const {
    for (int y = 11; y <= 470; ++y)
      for (int x = 11; x <= 430; ++x)
        if (m->screen.attributeAt(x, y) != 0) return false;
    return true;
  }
};

TEST_F(CheatFixture, TheSequenceOpensTheBoxAndTheBackgroundComesBack) {
  fields({playtest::twoObjectField});
  struct Case {
    std::string keys;
    bool opens;
  } cases[] = {{"type blimp", true},    {"type BLIMP", true},
               {"type bLiMp", true},    {"type BLI\nkey Up\ntype MP", false},
               {"type BLBLIMP", false}, {"type BLIM\nkey s\ntype P", false}};
  for (const Case& c : cases) {
    s = game::KretState{};
    s.searchPath = dir.string() + "\\";
    start();
    std::string script = "wait 0.1\n" + c.keys + "\nwait 0.2\n";
    if (c.opens) {
      script += "expect 14 13 " + boxTop + "\nexpect 16 13 " + boxBottom +
                "\ntype abc\nwait 0.1\nexpect 15 13 ║***☼\n";
    }
    EXPECT_FALSE(play(script)) << c.keys;
    EXPECT_EQ(exitStatus, 0) << c.keys;
    if (!c.opens) {
      EXPECT_NE(text(14, 13, boxTop.size()), boxTop) << c.keys;
    }
  }

  // After Enter the pixels under the box are as they were.
  s = game::KretState{};
  s.searchPath = dir.string() + "\\";
  start();
  EXPECT_FALSE(play("wait 0.1\nwait 0.1\n"));
  std::vector<int> before;
  for (int y = 208; y <= 255; ++y)
    for (int x = 96; x <= 327; ++x) before.push_back(m->screen.attributeAt(x, y));
  s = game::KretState{};
  s.searchPath = dir.string() + "\\";
  start();
  EXPECT_FALSE(play("wait 0.1\n" + phrase("anything at all")));
  std::vector<int> after;
  for (int y = 208; y <= 255; ++y)
    for (int x = 96; x <= 327; ++x) after.push_back(m->screen.attributeAt(x, y));
  EXPECT_EQ(before, after);
  EXPECT_TRUE(s.typedKeys.empty());
}

// Each phrase in practice: the moves, the panel and the field's time. Moves start at 1234 (a
// running field), the field has been timed for 10 seconds, and the dialog stays open 3 seconds,
// which never count.
TEST_F(CheatFixture, PhrasesInPractice) {
  constexpr double after = 0.1 + 1;
  struct Case {
    std::string text;
    int moves;
    std::string shown;
    double seconds;  // the field's time at the end
    int penalty;
  } cases[] = {
      {"", 1234, "1234", 10 + after, 5000},
      {"an unknown phrase", 1234, "1234", 10 + after, 5000},
      {"never", 1234, "1234", 10 + after, 0},
      {"NEVER MIND", 1234, "1234", 10 + after, 0},
      {"I SAY NEVER", 1234, "1234", 10 + after, 5000},
      {"set moves to fifty!", 50, "50", 10 + after, 5000},
      {"SET MOVES TO FIFTY! ", 1234, "1234", 10 + after, 5000},
      {"please reset my stopwatch!", 1234, "1234", 1, 5000},
      {"grant me the worst record", 999999, "999999", 999999 + 36003 + after, 5000},
  };
  for (const Case& c : cases) {
    s = game::KretState{};
    s.searchPath = dir.string() + "\\";
    s.cheatPenalty = game::cheatModePrice;
    start();
    s.timerRunning = true;  // a field under way: its moves and time go on
    s.moves = 1234;
    s.startTime = 36000 - 10;
    EXPECT_FALSE(play("wait 0.1\ntype blimp\nwait 3\n" +
                      (c.text.empty() ? "" : "type " + c.text + "\n") + "key Enter\nwait 1\n"))
        << c.text;
    EXPECT_EQ(s.moves, c.moves) << c.text;
    EXPECT_EQ(movesShown(int(c.shown.size())), c.shown) << c.text;
    EXPECT_NEAR(fieldSeconds(), c.seconds, 0.12) << c.text;
    EXPECT_EQ(s.cheatPenalty, c.penalty) << c.text;
    EXPECT_FALSE(s.cheatEndsPlay) << c.text;
    if (c.moves == 50) {
      // The old digits are gone: nothing is left to the right of the two.
      for (int y = 33; y <= 60; ++y)
        for (int x = 492; x <= 580; ++x) ASSERT_EQ(m->screen.attributeAt(x, y), 0) << x << "," << y;
    }
  }
}

TEST_F(CheatFixture, TheWorstRecordShowsAfterSolving) {
  start();
  EXPECT_FALSE(play("wait 0.1\n" + phrase("grant me the worst record") + "key Right\nwait 2\n"));
  EXPECT_EQ(text(8, 66, 11), "Time (sec):");
  EXPECT_EQ(movesShown(6), "999999");
  EXPECT_EQ(digits(524, 129, 6), "999999");
  EXPECT_EQ(s.moves, 999999);
  EXPECT_EQ(s.playTime, 999999);
}

TEST_F(CheatFixture, TheEndSequencePhraseEndsPlayUncounted) {
  fields({playtest::twoObjectField});
  start();
  EXPECT_TRUE(play("wait 0.1\nkey Down\n" + phrase("Roll all credits now!") + "wait 15\n"));
  EXPECT_EQ(outcome, game::PlayOutcome::cheatEnded);
  EXPECT_TRUE(playAreaClear());
  EXPECT_NE(text(8, 66, 11), "Time (sec):");
  EXPECT_FALSE(s.timerRunning);
  EXPECT_FALSE(s.cheatEndsPlay);
  EXPECT_FALSE(s.competitionMode);
  EXPECT_EQ(s.playTime, 0);
  // The rockets took their time: seven rises and fades of about a second each.
  EXPECT_GT(m->clock.elapsed(), 4.0);
  EXPECT_LT(m->clock.elapsed(), 12.0);
}

// In a competition every phrase costs five moves and sounds the penalty, 37 Hz for a tick;
// nothing else changes, and play goes on.
TEST_F(CheatFixture, InACompetitionEveryPhraseCostsFiveMoves) {
  fields({playtest::twoObjectField});
  for (const std::string text :
       {"", "GIVE UP!", "never give up!", "SET MOVES TO FIFTY!", "PLEASE RESET MY STOPWATCH!",
        "ROLL ALL CREDITS NOW!", "GRANT ME THE WORST RECORD"}) {
    s = game::KretState{};
    s.searchPath = dir.string() + "\\";
    s.competitionMode = true;
    s.cheatPenalty = game::cheatModePrice;
    start();
    m->mixer.startCapture();
    EXPECT_FALSE(
        play("wait 0.1\nkey Down\nwait 1\n" + phrase(text) + "wait 0.2\nkey Up\nwait 0.2\n"))
        << text;
    EXPECT_EQ(s.moves, 7) << text;
    EXPECT_EQ(movesShown(), "07") << text;
    EXPECT_NEAR(fieldSeconds(), 2.0, 0.12) << text;  // the dialog's time counts in a competition
    EXPECT_EQ(s.cheatPenalty, game::cheatModePrice) << text;
    EXPECT_EQ(s.youY, px(2)) << text;  // back up: play went on
    EXPECT_EQ(s.field.grid[3][2], shared::objectCell) << text;

    // The sounds: the step down, the penalty, the step up.
    const testsupport::Audio a = audio();
    const size_t step = a.firstSound();
    const size_t penalty = a.firstSound(a.endOfSound(step));
    const size_t penaltyEnd = a.endOfSound(penalty);
    EXPECT_NEAR(double(penaltyEnd - penalty) / plat::audioRate, 1 / plat::ticksPerSecond, 0.003)
        << text;
    // Two periods of 37 Hz fit in the tick: one half wave, measured between two sign changes.
    auto signChange = [&](size_t i) {
      while (i + 1 < a.samples.size() && (a.samples[i + 1] > 0) == (a.samples[i] > 0)) ++i;
      return i + 1;
    };
    const size_t first = signChange(penalty + 10);
    const double halfWave = double(signChange(first + 10) - first) / plat::audioRate;
    EXPECT_NEAR(1 / (2 * halfWave), 37, 0.5) << text;
  }
}

// The accept sound plays also with the sound switched off: c and then g of octave 4.
TEST_F(CheatFixture, TheAcceptTunePlaysWithTheSoundOff) {
  start();
  m->mixer.startCapture();
  EXPECT_FALSE(
      play("wait 0.1\nkey s\nwait 0.1\n" + phrase("please reset my stopwatch!") + "wait 1\n"));
  const testsupport::Audio a = audio();
  const size_t c = a.firstSound();
  ASSERT_LT(c, m->mixer.captured().size());
  const double c4 = 440.0 * std::pow(2.0, 2 - 9 / 12.0), g4 = c4 * std::pow(2.0, 7 / 12.0);
  // l16 at tempo 120 is 0.125 s, l12. is 0.25 s; each note sounds 7/8 of its length.
  EXPECT_NEAR(a.frequency(c, 0.01, 0.1), c4, c4 * 0.03);
  const size_t g = a.firstSound(a.endOfSound(c));
  EXPECT_NEAR(a.frequency(g, 0.01, 0.2), g4, g4 * 0.03);
  EXPECT_NEAR(double(a.endOfSound(g) - g) / plat::audioRate, 0.25 * 7 / 8, 0.003);
}

// With the FM card the penalty is its refusal effect, one note of 326 Hz, and the accept sound
// its effect 4: 260 Hz, then 520 Hz three times, 0.2 s each.
TEST_F(CheatFixture, WithTheCardThePhrasesSoundItsEffects) {
  const double low = 0x157 * plat::Opl2::sampleRate / 65536,
               high = 0x2AE * plat::Opl2::sampleRate / 65536,
               refusal = 0x1AE * plat::Opl2::sampleRate / 65536;
  struct Case {
    bool competition;
    std::string text;
    std::vector<double> notes;
  } cases[] = {{true, "please reset my stopwatch!", {refusal}},
               {false, "please reset my stopwatch!", {low, high, high, high}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.competition);
    s = game::KretState{};
    s.searchPath = dir.string() + "\\";
    s.competitionMode = c.competition;
    start();
    ASSERT_TRUE(game::detectSoundCard(*m));
    s.cardSounds = true;
    m->mixer.startCapture();
    EXPECT_FALSE(play("wait 0.1\n" + phrase(c.text) + "wait 1\n"));
    const std::vector<float> sound = audiotest::toFloat(m->mixer.captured());
    const size_t first = audiotest::firstSound(sound);
    const size_t note = size_t(0.2 * plat::audioRate), trim = size_t(0.002 * plat::audioRate);
    ASSERT_LT(first + c.notes.size() * note, sound.size());
    for (size_t k = 0; k < c.notes.size(); ++k) {
      const std::vector<float> middle(sound.begin() + long(first + k * note + trim),
                                      sound.begin() + long(first + (k + 1) * note - trim));
      EXPECT_NEAR(audiotest::pitch(middle, plat::audioRate), c.notes[k], c.notes[k] * 0.01)
          << "note " << k;
    }
  }
}

// Cheat mode: the time in it counts twice when it was paid for, and not at all when "NEVER"
// waived the price; the price is due again afterwards. Cheat mode starts once the accept tune
// (0.375 s) has played and lasts 1.625 s.
TEST_F(CheatFixture, CheatModeIsPaidInMovesAndTime) {
  fields({playtest::twoObjectField});
  struct Case {
    std::string text;
    int moves;
    double seconds;
  } cases[] = {{"give up!", 5001, 0.2 + 0.375 + 2 * 1.625 + 0.3},
               {"I GIVE UP!", 5001, 0.2 + 0.375 + 2 * 1.625 + 0.3},
               {"never give up!", 1, 0.2 + 0.375 + 0.3}};
  for (const Case& c : cases) {
    s = game::KretState{};
    s.searchPath = dir.string() + "\\";
    s.cheatPenalty = game::cheatModePrice;
    start();
    EXPECT_FALSE(play("wait 0.1\nkey Down\nwait 0.1\ntype blimp\nwait 1\ntype " + c.text +
                      "\nkey Enter\nwait 2\nkey Esc\nwait 0.3\n"))
        << c.text;
    EXPECT_EQ(s.moves, c.moves) << c.text;
    EXPECT_EQ(movesShown(c.moves > 99 ? 4 : 2), c.moves > 99 ? "5001" : "01") << c.text;
    EXPECT_NEAR(fieldSeconds(), c.seconds, 0.12) << c.text;
    EXPECT_EQ(s.cheatPenalty, game::cheatModePrice) << c.text;
  }
}

// Cheat mode run on the play screen of the two-object field, You at column 2, row 2.
struct CheatModeFixture : CheatFixture {
  CheatModeFixture() { fields({playtest::twoObjectField}); }
  // Runs cheat mode under the script; false when the script ran out first.
  bool cheatMode(const std::string& script) {
    start();
    game::drawPlayScreen(*m, s);
    m->mixer.startCapture();
    m->setScript(plat::Script::parse(script));
    try {
      game::runCheatMode(*m, s);
      return true;
    } catch (const plat::ProgramExit& e) {
      exitStatus = e.status;
      return false;
    }
  }
  int16_t code(int column, int row) const { return s.field.grid[size_t(column)][size_t(row)]; }
  // Whether the cell shows the frame over its picture: neither a plain tile nor black.
  bool frameAt(int column, int row) const {
    for (shared::Tile tile : {shared::wallTile, shared::floorTile, shared::objectTile,
                              shared::destinationTile, shared::youTile}) {
      if (showsTile(tile, px(column), px(row))) return false;
    }
    for (int y = px(row); y < px(row) + 20; ++y)
      for (int x = px(column); x < px(column) + 20; ++x)
        if (m->screen.attributeAt(x, y) != 0) return true;
    return false;
  }
};

TEST_F(CheatModeFixture, TheCursorFrameAndTheHelpLine) {
  EXPECT_FALSE(cheatMode("wait 0.1\nexpect 22 58 Esc = Escape cheat   \nkey Right\nwait 0.1\n"));
  EXPECT_EQ(exitStatus, 0);
  // The You was lifted off its start; the frame stands one cell to the right, over the object.
  EXPECT_TRUE(showsTile(shared::floorTile, px(2), px(2)));
  EXPECT_TRUE(frameAt(3, 2));
  EXPECT_EQ(s.youX, px(3));
  // The frame was drawn in the panel to be captured; its square stays black there.
  for (int y = 411; y <= 430; ++y)
    for (int x = 601; x <= 620; ++x) ASSERT_EQ(m->screen.attributeAt(x, y), 0);
  const auto& frame = s.tileSet[shared::cursorFrameTile].bytes();
  EXPECT_EQ(playtest::blockPixel(frame, 0, 0, 0), 15);
  EXPECT_EQ(playtest::blockPixel(frame, 0, 1, 5), 7);
  EXPECT_EQ(playtest::blockPixel(frame, 0, 2, 2), 8);
  EXPECT_EQ(playtest::blockPixel(frame, 0, 10, 10), 0);
  shot("cheat-mode");
}

TEST_F(CheatModeFixture, LeavingPutsTheYouDownUnderTheCursor) {
  struct Case {
    std::string keys;
    int column, row;
    shared::Tile you;
    int16_t code;
    bool beeped;
  } cases[] = {
      {"key Up Esc", 2, 1, shared::youTile, shared::floorCell, false},          // a wall
      {"key Left Left Esc", 21, 2, shared::youTile, shared::floorCell, false},  // outside
      {"key Right Right Esc", 4, 2, shared::youOnDestinationTile, shared::destinationCell, false},
      // An object refuses the You with a beep; the wall above it takes it.
      {"key Right Esc\nwait 0.5\nkey Up Esc", 3, 1, shared::youTile, shared::floorCell, true},
  };
  for (const Case& c : cases) {
    s = game::KretState{};
    s.searchPath = dir.string() + "\\";
    EXPECT_TRUE(cheatMode("wait 0.1\n" + c.keys + "\nwait 0.1\n")) << c.keys;
    EXPECT_EQ(s.youX, px(c.column)) << c.keys;
    EXPECT_EQ(s.youY, px(c.row)) << c.keys;
    EXPECT_EQ(code(c.column, c.row), c.code) << c.keys;
    EXPECT_TRUE(showsTile(c.you, px(c.column), px(c.row))) << c.keys;
    EXPECT_TRUE(showsTile(shared::floorTile, px(2), px(2))) << c.keys;
    EXPECT_EQ(text(22, 58, 21), "Esc = Escape to menu ") << c.keys;
    EXPECT_EQ(!audio().silent(), c.beeped) << c.keys;
    // Cheat mode counts nothing.
    EXPECT_EQ(s.moves, 0) << c.keys;
    EXPECT_EQ(s.placed, 0) << c.keys;
    EXPECT_EQ(s.field.objectCount, 2) << c.keys;
  }
}

TEST_F(CheatModeFixture, FunctionKeysPutCellsAndTheCursorMovesOn) {
  // F1 wall on the start, F2 floor over the object, F3 an object on the first destination,
  // F4 a destination, F6 an outside cell; F5 and letters do nothing. Then back onto the object
  // put with F3: refused; down to floor.
  EXPECT_TRUE(
      cheatMode("wait 0.1\nkey F1 F2 F3 F5 F4 x F6 Left Left Left Esc Down Esc\nwait 0.1\n"));
  struct Cell {
    int column;
    int16_t code;
    shared::Tile tile;
  } cells[] = {{2, shared::wallCell, shared::wallTile},
               {3, shared::floorCell, shared::floorTile},
               {4, shared::objectCell, shared::objectTile},
               {5, shared::destinationCell, shared::destinationTile}};
  for (const Cell& c : cells) {
    EXPECT_EQ(code(c.column, 2), c.code) << c.column;
    EXPECT_TRUE(showsTile(c.tile, px(c.column), px(2))) << c.column;
  }
  EXPECT_EQ(code(6, 2), shared::wallCell);
  for (int y = px(2); y < px(3); ++y)
    for (int x = px(6); x < px(7); ++x) ASSERT_EQ(m->screen.attributeAt(x, y), 0);
  EXPECT_EQ(s.youX, px(4));
  EXPECT_EQ(s.youY, px(3));
  EXPECT_EQ(s.placed, 0);
  EXPECT_EQ(s.field.objectCount, 2);
}

// The cursor keys are the plain scan characters: Alt+F1, Alt+F4, Alt+F6 and Alt+F9 (NUL "h",
// "k", "m", "p") neither move the cursor nor put a cell.
TEST_F(CheatModeFixture, AltFunctionKeysDoNothing) {
  for (const char* key : {"Alt+F1", "Alt+F4", "Alt+F6", "Alt+F9"}) {
    reset();
    EXPECT_FALSE(cheatMode("wait 0.1\nkey " + std::string(key) + "\nwait 0.1\n")) << key;
    EXPECT_EQ(s.youX, px(2)) << key;
    EXPECT_EQ(s.youY, px(2)) << key;
    EXPECT_TRUE(frameAt(2, 2)) << key;
  }
}

TEST_F(CheatModeFixture, TheCursorWraps) {
  struct Case {
    std::string keys;
    int column, row;
  } cases[] = {
      {"Left", 1, 2},
      {"Left Left", 21, 2},
      {"Up Up", 2, 23},
      {"Up Up Down", 2, 1},
      {"Left Left Right", 1, 2},
      // Putting a cell at the end of a row goes on at the start of the next row; at the end of
      // the last row, at the first row.
      {"Left Left F2", 1, 3},
      {"Left Left Up Up F2", 1, 1},
  };
  for (const Case& c : cases) {
    s = game::KretState{};
    s.searchPath = dir.string() + "\\";
    EXPECT_FALSE(cheatMode("wait 0.1\nkey " + c.keys + "\nwait 0.1\n")) << c.keys;
    EXPECT_EQ(s.youX, px(c.column)) << c.keys;
    EXPECT_EQ(s.youY, px(c.row)) << c.keys;
    EXPECT_TRUE(frameAt(c.column, c.row)) << c.keys;
  }
}

// The end sequence, watched at every wait: seven rockets rise from the bottom of the play area
// and burst above its middle, in colours 9 to 14, and the play area is left cleared.
TEST_F(CheatFixture, TheEndSequenceFiresSevenRockets) {
  start();
  game::drawPlayScreen(*m, s);
  const int panelPixel = m->screen.attributeAt(455, 205);
  std::set<int> colours;
  int rises = 0, outside = 0;
  bool low = false;
  auto look = [&] {
    bool lowNow = false;
    for (int y = 11; y <= 470; ++y) {
      for (int x = 11; x <= 430; ++x) {
        const int a = m->screen.attributeAt(x, y);
        if (a == 0) continue;
        colours.insert(a);
        if (x < 92 || x > 410 || y < 90) ++outside;
        if (y >= 468) lowNow = true;
      }
    }
    if (lowNow && !low) ++rises;
    low = lowNow;
  };
  auto idle = m->clock.idleUntil;
  m->clock.idleUntil = [&](double until) {
    look();
    idle(until);
  };
  const double start = m->clock.elapsed();
  game::runEndSequence(*m, s);
  m->clock.idleUntil = idle;
  EXPECT_EQ(rises, 7);
  EXPECT_EQ(outside, 0);
  ASSERT_FALSE(colours.empty());
  EXPECT_GE(*colours.begin(), 9);
  EXPECT_LE(*colours.rbegin(), 14);
  EXPECT_TRUE(playAreaClear());
  EXPECT_EQ(m->screen.attributeAt(455, 205), panelPixel);
  const double seconds = m->clock.elapsed() - start;
  EXPECT_GT(seconds, 4.0);
  EXPECT_LT(seconds, 10.0);
}

}  // namespace
