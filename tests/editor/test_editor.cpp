// SPDX-License-Identifier: GPL-3.0-or-later
// The field editor: counter rules, the number entry, validation, saving and deleting.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "audio.h"
#include "editor/screens.h"
#include "image_file.h"
#include "platform/host/headless/headless_backend.h"
#include "platform/host/screen_text.h"
#include "platform/host/script.h"
#include "platform/pc/machine.h"
#include "temp_dir.h"

namespace {

namespace fs = std::filesystem;
using editor::Counters;
using editor::TileKey;

// ---- Counter rules ------------------------------------------------------------------------

// What the counters should say about a grid, counted from its cells.
Counters recount(const std::string& cells) {
  Counters c;
  for (char ch : cells) {
    c.objectCells += ch == '2';
    c.destinationCells += ch == '3';
    c.youPlaced = c.youPlaced || ch == '4';
  }
  return c;
}

// Every old code (and a character that is none) under every tile key, with and without a You
// elsewhere: the counters follow the cells exactly, and only F5 with a You standing is refused.
TEST(CounterRules, FollowTheCellsForEveryOldCodeAndKey) {
  const TileKey keys[] = {TileKey::f1Wall,        TileKey::f2Floor, TileKey::f3Object,
                          TileKey::f4Destination, TileKey::f5You,   TileKey::f6Outside};
  for (char old : std::string("!01234x")) {
    for (std::string other : {"0", "4"}) {
      if (old == '4' && other == "4") continue;  // one You at most
      for (TileKey key : keys) {
        std::string cells = std::string(1, old) + other + "23";  // plus an object and a goal
        Counters c = recount(cells);
        const Counters before = c;
        const bool placed = editor::updateCounters(c, old, key);
        SCOPED_TRACE(std::string("old ") + old + ", other " + other + ", key F" +
                     std::to_string(int(key) + 1));
        if (key == TileKey::f5You && before.youPlaced) {
          EXPECT_FALSE(placed);
          EXPECT_EQ(c, before);
          continue;
        }
        ASSERT_TRUE(placed);
        cells[0] = editor::cellCodeOf(key);
        EXPECT_EQ(c, recount(cells));
      }
    }
  }
}

// ---- Number reading -----------------------------------------------------------------------

TEST(NumberValue, ReadsAsADecimalNumberRoundedHalfToEven) {
  const struct {
    const char* text;
    int value;
  } cases[] = {{"  7", 7}, {"-3", -3}, {"2.5", 2}, {"3.5", 4}, {"x", 0},   {"", 0},
               {"7x", 7},  {"+5", 5},  {"-", 0},   {".5", 0},  {"1.6", 2}, {"-.6", -1},
               {"99", 99}, {"H", 0},   {"1 2", 1}, {"2..", 2}};
  for (const auto& c : cases)
    EXPECT_EQ(editor::numberValue(c.text), c.value) << '"' << c.text << '"';
}

// ---- Screens on a headless machine ----------------------------------------------------------

// A field record: one letter repeated, so that records can be told apart.
std::string record(char ch) {
  return std::string(483, ch);
}

// A headless editor in a folder of its own, on the editor screen with an empty field.
struct EditorFixture : ::testing::Test {
  testsupport::TempDir dir;
  fs::path home = fs::current_path();
  std::unique_ptr<plat::Machine> m;
  editor::EditorState s;
  int exitStatus = -1;

  // The editor works in the current folder.
  EditorFixture() {
    fs::current_path(dir.path());
    write("set1.img", testsupport::imageFile(140, 20, [](int x, int) { return x / 20 + 1; }));
    m = std::make_unique<plat::Machine>(plat::makeHeadlessBackend());
    m->screen.setScreenMode(plat::ScreenMode::Graphics);
    shared::loadEditorTiles(*m, s.tiles);
    editor::buildCursorPicture(*m, s);
    editor::drawEditorScreen(*m, s);
    editor::newField(*m, s);
  }
  ~EditorFixture() override {
    m.reset();
    fs::current_path(home);
  }

  void write(const std::string& name, const std::string& data) { dir.write(name, data); }
  std::string read(const std::string& name) const { return dir.read(name); }
  void fields(const std::string& records) {
    write("krettot.fld", records);
    editor::countRecords(*m, s);
  }
  // Runs `step` with the keys of `script` waiting; false when the keys ran out first.
  template <class F>
  bool run(const std::string& script, F step) {
    m->setScript(plat::Script::parse(script + "\n"));
    try {
      step();
      return true;
    } catch (const plat::ProgramExit& e) {
      exitStatus = e.status;
      return false;
    }
  }
  std::string text(int row, int column, size_t length) const {
    std::string line = plat::textGrid(m->screen).at(size_t(row - 1));
    line.resize(80, ' ');
    return line.substr(size_t(column - 1), length);
  }
  // A valid field: a You, one object and one destination from the top-left cell on.
  void drawSmallField() {
    ASSERT_TRUE(run("key F5 F3 F4", [&] {
      for (TileKey k : {TileKey::f5You, TileKey::f3Object, TileKey::f4Destination})
        editor::placeTile(*m, s, k);
    }));
  }
};

TEST_F(EditorFixture, EnterNumberTypesUpperCaseAndTheThirdCharacterReplacesTheSecond) {
  std::string got;
  m->screen.locate(23, 59);
  ASSERT_TRUE(
      run("type 7ab\nkey Enter", [&] { got = editor::enterNumber(*m, "to delete: ", 2, true); }));
  EXPECT_EQ(got, "7B");
  EXPECT_EQ(text(23, 59, 14), "to delete: 7B ");
}

TEST_F(EditorFixture, EnterNumberBackspaceAndCursorKeys) {
  const struct {
    const char* keys;
    const char* result;
    const char* shown;  // the two entry columns afterwards
  } cases[] = {
      {"type 12\nkey Backspace Backspace\ntype 5\nkey Enter", "5", "5 "},
      {"type 1\nkey Backspace Backspace Backspace\ntype 4\nkey Enter", "4", "4 "},
      {"key Up Right Enter", "HM", "HM"},  // the NUL is ignored, the scan character typed
      {"key Enter", "", "  "},
  };
  for (const auto& c : cases) {
    plat::printAt(m->screen, 23, 59, std::string(20, ' '), false);
    m->screen.locate(23, 59);
    std::string got;
    ASSERT_TRUE(run(c.keys, [&] { got = editor::enterNumber(*m, "0 = don't save: ", 2, true); }));
    EXPECT_EQ(got, c.result) << c.keys;
    // The block (a solid cell) reads as a blank in the text grid.
    EXPECT_EQ(text(23, 75, 2), c.shown) << c.keys;
    EXPECT_EQ(m->screen.cursorRow(), 24) << "Enter ends the line";
  }
}

// The editor's three refusals: Backspace on an empty entry (400 Hz for 0.2 ticks), F5 while a
// You stands (the beep; nothing else changes), and Enter on a slot beyond the last field in the
// selector (100 Hz for 3 ticks).
TEST_F(EditorFixture, RefusalsSound) {
  fields(record('0'));
  const struct {
    const char* name;
    const char* keys;
    std::function<void()> step;
    double hz, seconds;  // hz 0: the beep, whatever its pitch
  } cases[] = {
      {"Backspace", "key Backspace Enter", [&] { editor::enterNumber(*m, "to delete: ", 2, true); },
       400, 0.2 / plat::ticksPerSecond},
      {"F5", "wait 0.5",
       [&] {
         editor::placeTile(*m, s, TileKey::f5You);
         const Counters before = s.counters;
         const int x = s.cursorX;
         editor::placeTile(*m, s, TileKey::f5You);
         EXPECT_EQ(s.counters, before);
         EXPECT_EQ(s.cursorX, x);
         EXPECT_EQ(s.cell(1, 2), '0');
         m->mixer.startCapture();  // only the second F5
         editor::placeTile(*m, s, TileKey::f5You);
       },
       0, 0},
      {"slot 2 of 1 field", "wait 0.5\nkey Right Enter\nwait 0.5\nkey Esc",
       [&] { editor::selectEditorField(*m, s); }, 100, 3 / plat::ticksPerSecond},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    m->mixer.startCapture();
    ASSERT_TRUE(run(c.keys, c.step));
    const testsupport::Audio audio{m->mixer.captured()};
    // The first sound longer than a few samples: the tail of the case before may ring first.
    size_t start = audio.firstSound();
    while (start < audio.samples.size() && audio.endOfSound(start) - start < 40)
      start = audio.firstSound(audio.endOfSound(start));
    ASSERT_LT(start, audio.samples.size()) << "no sound";
    const double seconds = double(audio.endOfSound(start) - start) / audio.rate;
    if (c.hz == 0) {
      EXPECT_GT(seconds, 0.05);
      continue;
    }
    EXPECT_NEAR(seconds, c.seconds, 0.003);
    EXPECT_NEAR(audio.frequency(start, 0.001, c.seconds - 0.001), c.hz, c.hz * 0.15);
  }
}

TEST_F(EditorFixture, ValidationNamesWhatIsMissingOnRows22To26) {
  const struct {
    const char* name;
    std::vector<TileKey> tiles;
    std::vector<std::string> rows;  // 22, 23, ...; empty: the field may be saved
  } cases[] = {
      {"empty",
       {},
       {"No YOU (F5) !", "There must be", "one F3 and one F4", "at least.", "Press any key."}},
      {"two objects, one destination",
       {TileKey::f5You, TileKey::f3Object, TileKey::f3Object, TileKey::f4Destination},
       {"There must be as", "many F3's as F4's.", "Press any key."}},
      {"no You", {TileKey::f3Object, TileKey::f4Destination}, {"No YOU (F5) !", "Press any key."}},
      {"valid", {TileKey::f5You, TileKey::f3Object, TileKey::f4Destination}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    editor::newField(*m, s);
    s.cursorX = s.cursorY = 11;
    for (TileKey k : c.tiles) editor::placeTile(*m, s, k);
    // A message stays until a key: the script looks at it before the key comes.
    std::string script = "wait 1\n";
    for (size_t i = 0; i < c.rows.size(); ++i)
      script += "expect " + std::to_string(22 + i) + " 59 " + c.rows[i] + "\n";
    if (!c.rows.empty()) script += "key Space";
    bool valid = false;
    ASSERT_TRUE(run(script, [&] { valid = editor::validateField(*m, s); })) << exitStatus;
    EXPECT_EQ(valid, c.rows.empty());
    for (int row = 22; row <= 26; ++row) EXPECT_EQ(text(row, 59, 18), std::string(18, ' '));
  }
}

TEST_F(EditorFixture, SavingANewFieldAddsARecordAndSavingALoadedOneOverwritesIt) {
  fields(record('a') + record('b'));
  drawSmallField();
  ASSERT_TRUE(run("key y", [&] { editor::saveField(*m, s); }));
  EXPECT_EQ(s.fieldCount, 3);
  EXPECT_EQ(s.fieldNumber, 3);
  const std::string saved = shared::joinRecord(s.editGrid);
  EXPECT_EQ(saved.substr(0, 4), "4230");
  EXPECT_EQ(read("krettot.fld"), record('a') + record('b') + saved);

  // A loaded field goes back to its own record; nothing is added.
  s.fieldLoaded = true;
  s.fieldNumber = 1;
  ASSERT_TRUE(run("key Y", [&] { editor::saveField(*m, s); }));
  EXPECT_EQ(s.fieldCount, 3);
  EXPECT_EQ(read("krettot.fld"), saved + record('b') + saved);
  EXPECT_EQ(text(22, 59, 20), std::string(20, ' '));
}

TEST_F(EditorFixture, TheSaveDialogueAsksAgainOutOfRangeAndZeroSavesNothing) {
  fields(record('a'));
  drawSmallField();
  // "n", then 7 (above 2), then -1, then 2: the field becomes record 2.
  const std::string keys =
      "key n\nwait 0.1\ntype 7\nkey Enter\nwait 0.1\nexpect 22 59 Number must be\n"
      "expect 23 59 between 1 and 2.\nkey Space\ntype -1\nkey Enter\nwait 0.1\n"
      "expect 23 59 between 1 and 2.\nkey Space\ntype 2\nkey Enter";
  ASSERT_TRUE(run(keys, [&] { editor::saveField(*m, s); })) << exitStatus;
  EXPECT_EQ(s.fieldCount, 2);
  EXPECT_EQ(read("krettot.fld"), record('a') + shared::joinRecord(s.editGrid));

  for (const char* none : {"key Enter", "type 0\nkey Enter", "type x\nkey Enter"}) {
    ASSERT_TRUE(run(std::string("key n\n") + none, [&] { editor::saveField(*m, s); })) << none;
    EXPECT_EQ(s.fieldNumber, 0) << none;
    EXPECT_EQ(s.fieldCount, 2) << none;
    EXPECT_EQ(read("krettot.fld").size(), 2u * 483) << none;
  }

  // A field that fails validation writes nothing.
  editor::newField(*m, s);
  ASSERT_TRUE(run("wait 1\nkey Space", [&] { editor::saveField(*m, s); }));
  EXPECT_EQ(read("krettot.fld").size(), 2u * 483);
}

// A record may hold characters that are no cell codes: they stay in the grid (shown black) and
// go back to the file unchanged.
TEST_F(EditorFixture, LoadingKeepsUnknownCharactersAndSavingWritesThemBack) {
  std::string odd = record('!');
  odd.replace(0, 6, "42x3?0");
  fields(record('a') + odd);
  ASSERT_TRUE(run("wait 0.5\nkey Right Enter", [&] { editor::loadEditorField(*m, s); }));
  EXPECT_EQ(s.fieldNumber, 2);
  EXPECT_TRUE(s.fieldLoaded);
  EXPECT_EQ(s.counters, (Counters{true, 1, 1}));
  EXPECT_EQ(s.cell(1, 3), 'x');
  EXPECT_EQ(s.cell(1, 5), '?');
  for (int column : {3, 5})
    for (int d : {0, 7, 19})
      EXPECT_EQ(m->screen.attributeAt(shared::cellX(column) + d, shared::cellY(1) + d), 0);

  ASSERT_TRUE(run("key y", [&] { editor::saveField(*m, s); }));
  EXPECT_EQ(read("krettot.fld"), record('a') + odd);
}

// Esc in the selector reads the field loaded before afresh from the file; with none, the field
// is emptied.
TEST_F(EditorFixture, EscInTheSelectorShowsThePreviousFieldAsStored) {
  fields(record('1') + record('3'));
  ASSERT_TRUE(run("wait 0.5\nkey Esc", [&] { editor::loadEditorField(*m, s); }));
  EXPECT_EQ(s.fieldNumber, 0);
  EXPECT_EQ(s.cell(1, 1), '0');
  EXPECT_EQ(s.counters, Counters{});

  s.fieldNumber = 2;
  s.cell(1, 1) = '4';  // a change not saved
  ASSERT_TRUE(run("wait 0.5\nkey Esc", [&] { editor::loadEditorField(*m, s); }));
  EXPECT_EQ(s.fieldNumber, 2);
  EXPECT_EQ(shared::joinRecord(s.editGrid), record('3'));
  EXPECT_EQ(s.counters, (Counters{false, 0, 483}));
}

TEST_F(EditorFixture, DeletingMovesTheRecordsBehindDown) {
  fields(record('a') + record('b') + record('c'));
  ASSERT_TRUE(run("type 1\nkey Enter", [&] { editor::deleteField(*m, s); }));
  EXPECT_EQ(read("krettot.fld"), record('b') + record('c'));
  EXPECT_EQ(s.fieldCount, 2);
  EXPECT_FALSE(fs::exists(dir / "effe.fld"));

  ASSERT_TRUE(run("type 2\nkey Enter", [&] { editor::deleteField(*m, s); }));
  EXPECT_EQ(read("krettot.fld"), record('b'));
  EXPECT_EQ(s.fieldCount, 1);
}

// Field 3 of four is loaded; another field is deleted. The loaded field keeps its own number:
// one lower when a field before it went, a new unsaved field when it went itself, so that Save
// never proposes the number of another field for the one shown.
TEST_F(EditorFixture, TheLoadedFieldsNumberFollowsADeletion) {
  const struct {
    int deleted;
    bool loaded;
    int number;
    const char* label;  // row 5 from column 58
    int proposed;       // by Save
  } cases[] = {{1, true, 2, "Field: 2    ", 2},
               {3, false, 3, "            ", 4},
               {4, true, 3, "Field: 3    ", 3}};
  for (const auto& c : cases) {
    SCOPED_TRACE("deleting field " + std::to_string(c.deleted));
    fields(record('a') + record('b') + record('c') + record('d'));
    s.fieldLoaded = true;
    s.fieldNumber = 3;
    plat::printAt(m->screen, 5, 58, "Field: 3 ", false);
    ASSERT_TRUE(run("type " + std::to_string(c.deleted) + "\nkey Enter",
                    [&] { editor::deleteField(*m, s); }));
    EXPECT_EQ(s.fieldCount, 3);
    EXPECT_EQ(s.fieldLoaded, c.loaded);
    if (c.loaded) {
      EXPECT_EQ(s.fieldNumber, c.number);
    }
    EXPECT_EQ(plat::textGrid(m->screen)[4].substr(57, 12), c.label);
    EXPECT_EQ(s.fieldLoaded ? s.fieldNumber : s.fieldCount + 1, c.proposed);
  }
}

TEST_F(EditorFixture, DeletingANumberThatNamesNoFieldChangesNothing) {
  fields(record('a') + record('b') + record('c'));
  s.fieldNumber = 2;
  for (const char* keys :
       {"type 0\nkey Enter", "key Enter", "type 4\nkey Enter", "type -1\nkey Enter"}) {
    ASSERT_TRUE(run(keys, [&] { editor::deleteField(*m, s); })) << keys;
    EXPECT_EQ(read("krettot.fld"), record('a') + record('b') + record('c')) << keys;
    EXPECT_EQ(s.fieldCount, 3) << keys;
    EXPECT_EQ(s.fieldNumber, 2) << keys;
  }
}

// When the copy cannot be written (a full disk: the file size limit stands in for it), the
// program stops with the platform's error, the field file is as it was and no copy is left.
TEST_F(EditorFixture, AFailedDeletionLeavesTheFieldFileWhole) {
  fields(record('a') + record('b'));
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    std::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{100, 100};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    try {
      run("type 1\nkey Enter", [&] { editor::deleteField(*m, s); });
    } catch (const plat::ServiceError&) {
      ::_exit(m->files.openCount() == 0 ? 0 : 2);
    }
    ::_exit(1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the deletion did not fail";
  EXPECT_EQ(read("krettot.fld"), record('a') + record('b'));
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir.path())) names.push_back(e.path().filename());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"kret.lck", "krettot.fld", "set1.img"}));
}

// Links planted by another user at the names a save touches (the field file, the old copy's
// name, the lock): the save is refused or goes on without them, and the file they lead to,
// outside the folder, never changes. A link of the user's own is followed and stays a link.
TEST_F(EditorFixture, SavesNeverFollowAnotherUsersLinkOutOfTheFolder) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root can plant a link as another user";
  for (const char* name : {"krettot.fld", "effe.fld", "kret.lck"}) {
    SCOPED_TRACE(name);
    testsupport::TempDir outside;
    outside.write("victim", "not a field");
    fields(record('a'));
    fs::remove(dir / name);
    fs::create_symlink(outside / "victim", dir / name);
    ASSERT_EQ(::lchown((dir / name).c_str(), 65534, 65534), 0);
    try {
      run("type 1\nkey Enter", [&] { editor::deleteField(*m, s); });
    } catch (const plat::ServiceError&) {
    }
    EXPECT_EQ(outside.read("victim"), "not a field");
    fs::remove(dir / name);
  }
  testsupport::TempDir elsewhere;
  elsewhere.write("fields", record('a') + record('b'));
  fs::remove(dir / "krettot.fld");
  fs::create_symlink(elsewhere / "fields", dir / "krettot.fld");
  editor::countRecords(*m, s);
  ASSERT_TRUE(run("type 1\nkey Enter", [&] { editor::deleteField(*m, s); }));
  EXPECT_TRUE(fs::is_symlink(dir / "krettot.fld"));
  EXPECT_EQ(elsewhere.read("fields"), record('b'));
}

TEST_F(EditorFixture, CountingTakesWholeRecordsOnly) {
  for (size_t bytes : {0u, 483u, 3u * 483 + 482}) {
    write("krettot.fld", std::string(bytes, '0'));
    editor::countRecords(*m, s);
    EXPECT_EQ(s.fieldCount, int(bytes / 483)) << bytes;
  }
  fs::remove(dir / "krettot.fld");
  editor::countRecords(*m, s);
  EXPECT_EQ(s.fieldCount, 0);
  EXPECT_TRUE(fs::exists(dir / "krettot.fld")) << "a missing field file is created empty";
}

}  // namespace
