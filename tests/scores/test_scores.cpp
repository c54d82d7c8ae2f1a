// SPDX-License-Identifier: GPL-3.0-or-later
// Highscore records and tables, playerfiles, the sign-on's slot search, safe saves and the text
// entry field.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>

#include "flow/kret_state.h"
#include "flow/text_entry.h"
#include "platform/host/headless/headless_backend.h"
#include "platform/host/screen_text.h"
#include "platform/host/script.h"
#include "platform/pc/errors.h"
#include "platform/pc/machine.h"
#include "scores/competition.h"
#include "scores/highscore_record.h"
#include "scores/highscores.h"
#include "scores/playerfile.h"
#include "scores/score_files.h"

namespace fs = std::filesystem;
using game::HighscoreRecord;

namespace {

HighscoreRecord entry(const std::string& name, int field, int moves, int time) {
  HighscoreRecord r;
  r.setName(name);
  r.setResult(field, moves, time);
  return r;
}

TEST(HighscoreRecord, StoresLeftAlignedTextInFixedFields) {
  HighscoreRecord r = entry("Anna", 7, 123, 45);
  EXPECT_EQ(r.bytes(), std::string("Anna                7  123   45    "));
  // Longer texts keep their first characters.
  r.setName("A name of more than twenty characters");
  r.setMoves(12345678);
  r.setField(1234);
  EXPECT_EQ(r.bytes(), std::string("A name of more than 123123456") + "45    ");
  EXPECT_EQ(r.bytes().size(), 35u);
  // A record read beyond the end of a file, or cut short, reads as zero bytes.
  EXPECT_EQ(HighscoreRecord().bytes(), std::string(35, '\0'));
  EXPECT_EQ(HighscoreRecord::fromBytes("Bob").bytes(), "Bob" + std::string(32, '\0'));
}

TEST(HighscoreRecord, NumbersReadAsDecimalValues) {
  const struct {
    std::string text;
    double value;
  } cases[] = {
      {"12    ", 12},   {"  7   ", 7},    {"      ", 0},    {std::string(6, '\0'), 0},
      {"5000xy", 5000}, {" bloem", 0},    {"12.5  ", 12.5}, {"3 4   ", 3},
      {"-4    ", -4},   {"kool\x1a ", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(game::storedNumber(c.text), c.value);
  }
}

TEST(HighscoreRecord, FillerAndDefaultEntry) {
  std::array<int, 20> codes{};
  for (int i = 0; i < 20; ++i) codes[size_t(i)] = (i * 7) % 32;
  const std::string filler = game::highscoreFiller(codes).bytes();
  for (int i = 0; i < 20; ++i) EXPECT_EQ(int(filler[size_t(i)]), (i * 7) % 32);
  EXPECT_EQ(filler.substr(20), std::string("    bloemkool\x1a "));
  EXPECT_EQ(game::defaultHighscore(3).bytes(), "GV ! Software Inc.  3  5000  5000  ");
  EXPECT_EQ(game::defaultHighscore(3).name(), game::defaultHighscoreName);
}

TEST(HighscoreRecord, PracticeResultWinsWithFewerMovesOrEqualMovesInLessTime) {
  const struct {
    int moves, time;
    bool better;
  } cases[] = {
      {99, 9999, true},  // fewer moves, whatever the time
      {100, 49, true},  {100, 50, false}, {100, 51, false}, {101, 1, false},
  };
  const HighscoreRecord stored = entry("X", 1, 100, 50);
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.moves) + " " + std::to_string(c.time));
    EXPECT_EQ(game::beatsPracticeRecord(entry("", 1, c.moves, c.time), stored), c.better);
  }
  // The zero record beyond the table is never beaten.
  EXPECT_FALSE(game::beatsPracticeRecord(entry("", 11, 0, 0), HighscoreRecord()));
}

TEST(HighscoreRecord, CompetitionRanksByFieldThenMovesThenTime) {
  std::array<HighscoreRecord, 10> table;
  for (int k = 0; k < 10; ++k) table[size_t(k)] = entry("P" + std::to_string(k), 10 - k, 100, 100);
  using Kind = game::CompetitionPlace::Kind;
  const struct {
    const char* what;
    HighscoreRecord result;
    Kind kind;
    int position;
  } cases[] = {
      {"higher field beats everything", entry("N", 11, 99999, 99999), Kind::entered, 1},
      {"same field, fewer moves", entry("N", 8, 99, 500), Kind::entered, 3},
      {"same field and moves, less time", entry("N", 8, 100, 99), Kind::entered, 3},
      {"a full tie goes below", entry("N", 8, 100, 100), Kind::entered, 4},
      {"more moves go below", entry("N", 8, 101, 1), Kind::entered, 4},
      {"below the tenth", entry("N", 1, 100, 100), Kind::tooLow, 0},
      {"same player, field and moves, other time", entry("P2", 8, 100, 5), Kind::alreadyThere, 0},
      {"same player and field, other moves", entry("P2", 8, 99, 5), Kind::entered, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const game::CompetitionPlace place = game::placeCompetitionResult(table, c.result);
    EXPECT_EQ(place.kind, c.kind);
    EXPECT_EQ(place.position, c.position);
  }
}

TEST(Playerfile, NumberText) {
  const struct {
    double value;
    const char* text;
  } cases[] = {
      {0, " 0 "},
      {7, " 7 "},
      {-3, "-3 "},
      {.5, " .5 "},
      {-.25, "-.25 "},
      {12.5, " 12.5 "},
      {100, " 100 "},
      {1.0 / 3, " .3333333333333333 "},
      {2.0 / 3 + 40, " 40.66666666666666 "},
      {123456789012.345678, " 123456789012.3457 "},
      {0.001, " .001 "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(game::numberText(c.value), c.text);
    // Written and read back, the value is the same to its 16 digits.
    EXPECT_NEAR(*game::readNumberText(c.text), c.value, std::fabs(c.value) * 1e-15);
  }
  for (const char* bad : {"", "   ", "abc", " 1 2 ", "1x", "-", "."}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(game::readNumberText(bad));
  }
  EXPECT_EQ(*game::readNumberText("  1.5E+3 "), 1500);
}

TEST(Playerfile, StoredNameIsTrimmedAndCutTo19) {
  EXPECT_EQ(game::storedPlayerName("  ADA  "), "ADA");
  EXPECT_EQ(game::storedPlayerName("ABCDEFGHIJKLMNOPQRST"), "ABCDEFGHIJKLMNOPQRS");
  EXPECT_EQ(game::storedPlayerName("   "), "");
}

// A data folder and a headless machine.
struct ScoreFolder : ::testing::Test {
  fs::path dir;
  plat::Machine m{plat::makeHeadlessBackend()};
  game::KretState s;

  ScoreFolder() {
    dir = fs::temp_directory_path() /
          ("kret-scores-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    fs::create_directories(dir);
    s.searchPath = dir.string() + "/";
    s.playerfilePrefix = s.searchPath + "player.";
  }
  ~ScoreFolder() override { fs::remove_all(dir); }

  void write(const std::string& name, const std::string& data) {
    std::ofstream(dir / name, std::ios::binary) << data;
  }
  std::string read(const std::string& name) const {
    std::ifstream in(dir / name, std::ios::binary);
    std::stringstream all;
    all << in.rdbuf();
    return all.str();
  }
  std::string record(const std::string& name, int n) const {
    return read(name).substr(size_t(35 * (n - 1)), 35);
  }
  // Runs `f` while the script feeds keys; false when the script ran out first.
  bool run(const std::string& script, const std::function<void()>& f) {
    m.setScript(plat::Script::parse(script));
    try {
      f();
      return true;
    } catch (const plat::ProgramExit&) {
      return false;
    }
  }

  static inline int counter = 0;
};

TEST_F(ScoreFolder, MissingTablesAreCreatedAndTablesWithContentLeftAlone) {
  write("hisc2.dat", "damaged");
  game::createHighscoreFiles(m, s);
  const std::string practice = read("hisc.dat");
  ASSERT_EQ(practice.size(), 385u);
  for (int i = 0; i < 20; ++i) EXPECT_LT(uint8_t(practice[size_t(i)]), 32);
  EXPECT_EQ(practice.substr(20, 15), std::string("    bloemkool\x1a "));
  for (int n = 2; n <= 11; ++n)
    EXPECT_EQ(record("hisc.dat", n), game::defaultHighscore(n - 1).bytes());
  EXPECT_EQ(read("hisc2.dat"), "damaged");

  // An empty table counts as missing; the competition table runs from field 10 down to 1.
  write("hisc2.dat", "");
  game::createHighscoreFiles(m, s);
  ASSERT_EQ(read("hisc2.dat").size(), 385u);
  for (int n = 2; n <= 11; ++n)
    EXPECT_EQ(record("hisc2.dat", n), game::defaultHighscore(12 - n).bytes());
  EXPECT_FALSE(fs::exists(dir / "hisc2.new"));
}

TEST_F(ScoreFolder, PracticeCheckKeepsFieldsOneToTen) {
  m.screen.setScreenMode(plat::ScreenMode::Graphics);
  game::createHighscoreFiles(m, s);
  const std::string before = read("hisc.dat");
  // Field 11 has no record in the table: no banner, no key awaited, nothing written.
  s.fieldNumber = 11;
  s.moves = 1;
  s.playTime = 1;
  EXPECT_TRUE(run("", [&] { game::checkPracticeHighscore(m, s); }));
  EXPECT_EQ(read("hisc.dat"), before);
  // Field 3 beaten: the banner, the name (Enter ignored while it is empty), the record.
  s.fieldNumber = 3;
  s.moves = 4999;
  s.playTime = 12.9;
  EXPECT_TRUE(run("wait 0.1\nkey Enter\ntype Zoe\nkey Enter\n",
                  [&] { game::checkPracticeHighscore(m, s); }));
  EXPECT_EQ(record("hisc.dat", 4), entry("Zoe", 3, 4999, 12).bytes());
  EXPECT_EQ(read("hisc.dat").substr(0, 35 * 3), before.substr(0, 35 * 3));
  EXPECT_EQ(read("hisc.dat").substr(35 * 4), before.substr(35 * 4));
}

TEST_F(ScoreFolder, NameEntryBeepsAfterTwentyAndErasesOnBackspace) {
  m.screen.setScreenMode(plat::ScreenMode::Graphics);
  m.mixer.startCapture();
  // Twenty-one letters: the last only beeps. Backspace takes the twentieth away and erases its
  // large letter.
  EXPECT_TRUE(run("wait 0.1\ntype ABCDEFGHIJKLMNOPQRSTU\nwait 1\nkey Backspace\nkey Enter\n",
                  [&] { game::enterHighscoreName(m, s); }));
  EXPECT_EQ(s.resultRecord.name(), "ABCDEFGHIJKLMNOPQRS ");
  bool sounded = false;
  for (int16_t sample : m.mixer.captured()) sounded = sounded || sample != 0;
  EXPECT_TRUE(sounded);
  // The nineteenth letter stands at x = 24 * 18 + 10; the twentieth's box is black beyond the
  // shadow of the nineteenth, drawn again.
  bool letter = false, erased = true;
  for (int y = 340; y <= 405; ++y) {
    for (int x = 24 * 18 + 10; x < 24 * 19; ++x) letter = letter || m.screen.attributeAt(x, y) != 0;
    for (int x = 24 * 19 + 22; x <= 24 * 19 + 44; ++x)
      erased = erased && m.screen.attributeAt(x, y) == 0;
  }
  EXPECT_TRUE(letter);
  EXPECT_TRUE(erased);
}

TEST_F(ScoreFolder, CompetitionInsertShiftsTheTableIntoRecordTwelve) {
  m.screen.setScreenMode(plat::ScreenMode::Graphics);
  game::createHighscoreFiles(m, s);
  s.competitionMode = true;
  s.resultRecord = entry("ADA", 7, 30, 40);
  // Field 7 ranks above the default entry for 7 (fewer moves): position 4, record 5.
  EXPECT_TRUE(run("wait 0.1\nkey Space\n", [&] { game::insertCompetitionHighscore(m, s); }));
  EXPECT_EQ(record("hisc2.dat", 5), s.resultRecord.bytes());
  EXPECT_EQ(record("hisc2.dat", 6), game::defaultHighscore(7).bytes());
  EXPECT_EQ(record("hisc2.dat", 11), game::defaultHighscore(2).bytes());
  EXPECT_EQ(record("hisc2.dat", 12), game::defaultHighscore(1).bytes());
  // The same player, field and moves again, in another time: not entered twice, no banner.
  const std::string before = read("hisc2.dat");
  s.resultRecord.setTime(2);
  EXPECT_TRUE(run("", [&] { game::insertCompetitionHighscore(m, s); }));
  EXPECT_EQ(read("hisc2.dat"), before);
  // Below all ten: the table stays as it was.
  s.resultRecord = entry("BEN", 1, 9999, 1);
  EXPECT_TRUE(run("", [&] { game::insertCompetitionHighscore(m, s); }));
  EXPECT_EQ(read("hisc2.dat"), before);
}

TEST_F(ScoreFolder, SlotSearchFindsTheNameOrTheLowestFreeSlot) {
  const std::string ada = "ADA                 \r\n 1 \r\n 2 \r\n 3 \r\n";
  const std::string ben = "BEN                 \r\n 1 \r\n 2 \r\n 3 \r\n";
  const struct {
    const char* what;
    std::map<int, std::string> files;
    const char* name;
    int found, firstFree;
  } cases[] = {
      {"nothing there", {}, "ADA", -1, 0},
      {"found in slot 0", {{0, ada}}, "ADA", 0, -1},
      {"a found name wins over a free slot before it", {{0, ben}, {2, ada}}, "ADA", 2, 1},
      {"new player gets the lowest free slot", {{0, ben}, {1, ada}, {3, ben}}, "CY", -1, 2},
      {"an empty file is a free slot", {{0, ""}, {1, ada}}, "BEN", -1, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    for (const auto& entry : fs::directory_iterator(dir)) fs::remove(entry.path());
    for (const auto& [slot, text] : c.files) write("player." + game::slotDigits(slot), text);
    const game::SlotSearch search = game::searchPlayerfiles(m.files, s.playerfilePrefix, c.name);
    EXPECT_EQ(search.found, c.found);
    EXPECT_EQ(search.firstFree, c.firstFree);
    // The search creates and removes nothing.
    for (int slot = 0; slot < 20; ++slot) {
      const fs::path path = dir / ("player." + game::slotDigits(slot));
      EXPECT_EQ(fs::exists(path), c.files.count(slot) != 0);
    }
  }
  // Twenty full slots and an unknown name: no room.
  for (int slot = 0; slot < 20; ++slot) write("player." + game::slotDigits(slot), ben);
  const game::SlotSearch full = game::searchPlayerfiles(m.files, s.playerfilePrefix, "ADA");
  EXPECT_EQ(full.found, -1);
  EXPECT_EQ(full.firstFree, -1);
}

TEST_F(ScoreFolder, PlayerfileSavesAndReadsBack) {
  s.resultRecord.setName("zoe");
  s.playerfileNumber = "004";
  s.playTime = 61.5;
  s.moves = 321;
  s.fieldNumber = 5;
  game::savePlayerfile(m, s);
  EXPECT_EQ(read("player.004"), "ZOE                 \r\n 61.5 \r\n 321 \r\n 5 \r\n");
  const game::Playerfile file = game::readPlayerfile(m.files, s.playerfilePrefix + "004");
  EXPECT_EQ(file.name, "ZOE                 ");
  EXPECT_EQ(file.playTime, 61.5);
  EXPECT_EQ(file.moves, 321);
  EXPECT_EQ(file.fieldNumber, 5);
  // Lines missing, not numbers or beyond a real's range are a file error.
  for (const char* bad : {"ZOE\r\n 1 \r\n", "ZOE\r\n 1 \r\n two \r\n 3 \r\n",
                          "ZOE\r\n 1E999 \r\n 2 \r\n 3 \r\n", "ZOE\r\n 0E999 \r\n 2 \r\n 3 \r\n"}) {
    write("player.005", bad);
    EXPECT_THROW(game::readPlayerfile(m.files, s.playerfilePrefix + "005"), plat::ServiceError);
    EXPECT_FALSE(m.files.isOpen(game::scoreChannel));
  }
}

// A typed name whose cut to 19 characters ends in a blank is saved and found again as the same
// name, so the player continues instead of taking a new slot at every sign-on.
TEST_F(ScoreFolder, ANameCutBeforeABlankFindsItsPlayerfileAgain) {
  const std::string name = game::storedPlayerName("ABCDEFGHIJKLMNOPQR Z");
  EXPECT_EQ(name, "ABCDEFGHIJKLMNOPQR");
  s.resultRecord.setName(name);
  s.playerfileNumber = "003";
  s.fieldNumber = 2;
  game::savePlayerfile(m, s);
  EXPECT_EQ(game::searchPlayerfiles(m.files, s.playerfilePrefix, name).found, 3);
}

TEST_F(ScoreFolder, AFailedSaveKeepsTheOldFile) {
  const std::string old = "ZOE                 \r\n 1 \r\n 2 \r\n 3 \r\n";
  write("player.000", old);
  s.playerfileNumber = "000";
  s.resultRecord.setName("ZOE");
  s.fieldNumber = 4;
  // A full disk: the file size limit stands in for it (a write beyond it fails).
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    std::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{10, 10};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    try {
      game::savePlayerfile(m, s);
    } catch (const plat::ServiceError&) {
      ::_exit(0);
    }
    ::_exit(1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the save did not fail";
  EXPECT_EQ(read("player.000"), old);
  // Nothing is left of the temporary file.
  std::set<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.insert(e.path().filename());
  EXPECT_EQ(names, (std::set<std::string>{"kret.lck", "player.000"}));
  game::savePlayerfile(m, s);
  EXPECT_EQ(read("player.000").substr(22), " 0 \r\n 0 \r\n 4 \r\n");
}

TEST_F(ScoreFolder, SignOnStartsContinuesOrRefuses) {
  const std::string ada = "ADA                 \r\n 61.5 \r\n 40 \r\n 4 \r\n";
  const std::string other = "BEN                 \r\n 1 \r\n 2 \r\n 3 \r\n";
  const struct {
    const char* what;
    int fields;
    bool full;  // the other 19 slots (or all 20) hold other players
    const char* typed;
    bool starts;
    int fieldNumber;
    std::vector<std::pair<int, const char*>> rows;  // text at column 16
  } cases[] = {
      {"all three fields done",
       3,
       false,
       "ada",
       false,
       1,
       {{12, "Your playerfile is "}, {13, "YOU HAVE FINISHED ALL 3 LEVELS !!!"}}},
      {"a field added since: it starts there",
       4,
       false,
       " Ada ",
       true,
       4,
       {{13, "You'll start on level: 4 "},
        {14, "Your score: - moves  : 40 "},
        {15, "            - time   : 61.5 "}}},
      {"no free slot",
       3,
       true,
       "CY",
       false,
       1,
       {{12, "There is no playerfile found with your name."},
        {13, "The maximum number of 20 playerfiles is reached."},
        {15, "there is a free playerfile available."}}},
      {"a longer name that begins with Q",
       3,
       false,
       "QUITE",
       true,
       1,
       {{13, "Your playerfile is now "}}},
      {"quit", 3, false, "quit", false, 1, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    for (const auto& entry : fs::directory_iterator(dir)) fs::remove(entry.path());
    write("krettot.fld", std::string(size_t(483 * c.fields), '!'));
    if (!c.full) write("player.000", ada);
    for (int slot = c.full ? 0 : 1; slot < 20; ++slot)
      if (c.full || slot == 5) write("player." + game::slotDigits(slot), other);
    m.screen.setScreenMode(plat::ScreenMode::Graphics);
    s.fieldNumber = 7;
    // The messages are checked on the screen before the key clears it.
    std::string script = "wait 3\ntype " + std::string(c.typed) + "\nkey Enter\nwait 3\n";
    for (const auto& [row, text] : c.rows)
      script += "expect " + std::to_string(row) + " 16 " + text + "\n";
    EXPECT_TRUE(run(script + "key Space\nwait 0.5\n", [&] { game::runCompetitionSignOn(m, s); }));
    EXPECT_EQ(bool(s.competitionMode), c.starts);
    EXPECT_EQ(s.fieldNumber, c.fieldNumber);
  }
  // A damaged playerfile is a file error, and no competition is left running after it.
  write("player.000", "ADA\r\n 1 \r\n");
  EXPECT_THROW(run("wait 3\ntype ada\nkey Enter\n", [&] { game::runCompetitionSignOn(m, s); }),
               plat::ServiceError);
  EXPECT_FALSE(s.competitionMode);
}

// enterText at row 5, column 10 of the graphics screen. The cursor mark (☼) stays where it was
// when Enter came.
struct TextEntry : ScoreFolder {
  std::string result;
  bool enter(const std::string& keys, game::TextEntryOptions options) {
    m.screen.setScreenMode(plat::ScreenMode::Graphics);
    m.screen.colour(15);
    m.screen.locate(5, 10);
    return run("wait 0.1\n" + keys + "\n", [&] { result = game::enterText(m, s, "", options); });
  }
  std::string shown(size_t length) const { return plat::textGrid(m.screen)[4].substr(9, length); }
};

TEST_F(TextEntry, TypesEditsAndReturnsOnEnter) {
  const struct {
    const char* keys;
    game::TextEntryOptions options;
    const char* text;
    const char* screen;
  } cases[] = {
      {"key Enter", {.maxLength = 5}, "", ""},
      {"type quit\nkey Enter", {.maxLength = 20, .upperCase = true}, "QUIT", "QUIT"},
      {"type a b \nkey Enter", {.maxLength = 20}, "a b ", "a b"},
      // Full: each further character replaces the last one.
      {"type abcdef\nkey Enter", {.maxLength = 4}, "abcf", "abcf"},
      {"type abc\nkey Backspace\ntype x\nkey Enter", {.maxLength = 4}, "abx", "abx"},
      {"type abcd\nkey Backspace Backspace\nkey Enter", {.maxLength = 4}, "ab", "ab☼ "},
      // Esc and other control keys are ignored; a cursor key types its scan character.
      {"key Esc Tab\ntype a\nkey Up Left\nkey Enter", {.maxLength = 9}, "aHK", "aHK"},
      {"type secret\nkey Enter",
       {.maxLength = 27, .upperCase = true, .shown = false},
       "SECRET",
       "******"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keys);
    ASSERT_TRUE(enter(c.keys, c.options));
    EXPECT_EQ(result, c.text);
    EXPECT_EQ(shown(std::string(c.screen).size()), c.screen);
    EXPECT_EQ(m.screen.cursorRow(), 6);
    EXPECT_EQ(m.screen.cursorColumn(), 1);
  }
}

TEST_F(TextEntry, CursorMarkKeysBeforeAndBackspaceOnEmpty) {
  // Keys waiting before the field shows are discarded.
  m.keys.push("x");
  m.mixer.startCapture();
  EXPECT_FALSE(enter("key Backspace\ntype ab\nwait 0.5", {.maxLength = 3}));
  EXPECT_EQ(m.screen.textCell(1, 1).ch, ' ');
  // The mark stands where the next character goes.
  const std::vector<std::string> grid = plat::textGrid(m.screen);
  EXPECT_EQ(grid[4].substr(9, 2), "ab");
  bool marked = false;
  for (int y = 64; y < 80; ++y) marked = marked || m.screen.attributeAt(8 * 11 + 3, y) == 15;
  EXPECT_TRUE(marked);
  // Backspace on the empty field sounded the 400 Hz refusal.
  bool sounded = false;
  for (int16_t sample : m.mixer.captured()) sounded = sounded || sample != 0;
  EXPECT_TRUE(sounded);
}

}  // namespace
