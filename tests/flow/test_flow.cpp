// SPDX-License-Identifier: GPL-3.0-or-later
// Start-up: the command line, the colour table, the essential-file check, the credits line, the
// error screen and the main menu's drawing and idle time.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>

#include "flow/command_line.h"
#include "flow/error_screen.h"
#include "flow/main_menu.h"
#include "flow/start.h"
#include "image_file.h"
#include "platform/host/headless/headless_backend.h"
#include "platform/host/screen_text.h"
#include "platform/host/script.h"
#include "platform/pc/machine.h"
#include "temp_dir.h"

namespace fs = std::filesystem;

namespace {

TEST(CommandLine, ReadsOptionsAsTheGameAlwaysHas) {
  struct Case {
    const char* text;
    bool help, noSoundCard;
    const char* searchPath;
  } cases[] = {
      {"", false, false, ".\\"},
      {"   ", false, false, ".\\"},
      {"/nosb", false, true, ".\\"},
      {"/NoSb /p=c:\\games\\kret", false, true, "C:\\GAMES\\KRET\\"},
      {"/path=data\\", false, false, "DATA\\"},
      // Written together: two options.
      {"/NOSB/P=x", false, true, "X\\"},
      {"/P=x/NOSB", false, true, "X\\"},
      // Both path options, either order: /P= wins.
      {"/PATH=long /P=short", false, false, "SHORT\\"},
      {"/P=short /PATH=long", false, false, "SHORT\\"},
      {"/p=first /p=second", false, false, "FIRST\\"},
      // Anything beginning with /H asks for the help text, among other options too.
      {"/?", true, false, ".\\"},
      {"/h", true, false, ".\\"},
      {"/HELP", true, false, ".\\"},
      {"/p=x /Hurry /nosb", true, true, "X\\"},
      {"/P=x/h", true, false, "X\\"},
      // A "/" inside a path ends it; "/P=" with nothing after it is the root.
      {"/P=data/sub", false, false, "DATA\\"},
      {"/P= /NOSB", false, true, "\\"},
      {"/P=", false, false, "\\"},
      // Not an option of ours.
      {"/PAT=x help", false, false, ".\\"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    game::CommandLine got = game::readCommandLine(c.text);
    EXPECT_EQ(got.help, c.help);
    EXPECT_EQ(got.noSoundCard, c.noSoundCard);
    EXPECT_EQ(got.searchPath, c.searchPath);
  }
}

TEST(StartUp, ColourTableFollowsTheSines) {
  auto table = game::buildColourTable();
  EXPECT_EQ(table[0], 0);
  EXPECT_EQ(table[1], plat::paletteValue(53, 20, 12));
  EXPECT_EQ(table[31], plat::paletteValue(25, 49, 5));
  for (int32_t v : table) EXPECT_EQ(v & ~0x3F3F3F, 0);
}

TEST(MainMenu, CreditsLineIsElevenPiecesBetweenBlanks) {
  const std::string text = game::creditText();
  EXPECT_EQ(text.size(), 530u);
  EXPECT_EQ(text.back(), ' ');
  EXPECT_EQ(text.rfind("Kretmar ! V1.02", 0), 0u);  // the credits open with the game's name
  const std::string line = game::creditsLine();
  ASSERT_EQ(line.size(), 690u);
  EXPECT_EQ(line.substr(0, 80), std::string(80, ' '));
  EXPECT_EQ(line.substr(610), std::string(80, ' '));
  EXPECT_EQ(line.substr(80, 530), text);
}

TEST(MainMenu, CreditsRowWrapsToPosition80AtTheEnd) {
  std::string line;
  for (int i = 0; i < 690; ++i) line += char('!' + i % 90);
  EXPECT_EQ(game::creditsRow(line, 1), line.substr(0, 80));
  EXPECT_EQ(game::creditsRow(line, 611), line.substr(610, 80));
  EXPECT_EQ(game::creditsRow(line, 612), line.substr(611, 79) + line.substr(79, 1));
  EXPECT_EQ(game::creditsRow(line, 690), line.substr(689, 1) + line.substr(79, 79));
  // After the last position the next step shows the line from position 81.
  EXPECT_EQ(game::creditsRow(line, 81), line.substr(80, 80));
}

struct DataFolder : ::testing::Test {
  testsupport::TempDir folder;
  const fs::path& dir = folder.path();
  std::string searchPath = dir.string() + "/";
  plat::Machine m{plat::makeHeadlessBackend()};
  DataFolder() {
    for (const char* name : game::essentialFiles) std::ofstream(dir / name) << "x";
  }
  std::string row(int r) { return plat::textGrid(m.screen)[size_t(r - 1)].substr(0, 60); }
};

TEST_F(DataFolder, EssentialFilesAllThere) {
  EXPECT_TRUE(game::checkEssentialFiles(m, searchPath));
  EXPECT_EQ(m.screen.cursorRow(), 1);
  EXPECT_EQ(m.files.openCount(), 0u);
}

TEST_F(DataFolder, EveryMissingFileIsReportedInOrderAndNothingIsCreatedOrRemoved) {
  fs::remove(dir / "story.kmv");
  std::ofstream(dir / "kretmar.img", std::ios::trunc).close();  // empty counts as missing
  EXPECT_FALSE(game::checkEssentialFiles(m, searchPath));
  const std::string pad(60, ' ');
  auto line = [&](const std::string& s) { return (s + pad).substr(0, 60); };
  EXPECT_EQ(row(1), line("Essential file (" + searchPath + "kretmar.img) missing."));
  EXPECT_EQ(row(2), line("Use KRET /PATH=[d:][dir] to set a searchpath."));
  EXPECT_EQ(row(3), line(""));
  EXPECT_EQ(row(4), line("Essential file (" + searchPath + "story.kmv) missing."));
  EXPECT_EQ(row(5), line("Use KRET /PATH=[d:][dir] to set a searchpath."));
  EXPECT_EQ(row(6), line(""));
  EXPECT_EQ(m.screen.cursorRow(), 7);
  EXPECT_TRUE(fs::exists(dir / "kretmar.img"));
  EXPECT_EQ(fs::file_size(dir / "kretmar.img"), 0u);
  EXPECT_FALSE(fs::exists(dir / "story.kmv"));
  EXPECT_TRUE(fs::exists(dir / "help.txt"));
}

TEST_F(DataFolder, AFolderThatIsNotThereReportsAllNine) {
  const std::string nowhere = (dir / "nowhere").string() + "/";
  EXPECT_FALSE(game::checkEssentialFiles(m, nowhere));
  EXPECT_EQ(m.screen.cursorRow(), 25);  // 27 lines printed: the screen scrolled
  EXPECT_FALSE(fs::exists(dir / "nowhere"));
  EXPECT_EQ(
      row(22),
      ("Essential file (" + nowhere + "help.txt) missing." + std::string(60, ' ')).substr(0, 60));
}

TEST_F(DataFolder, SomethingOtherThanAFileIsMissing) {
  fs::remove(dir / "help.txt");
  fs::create_directories(dir / "help.txt");
  EXPECT_FALSE(game::checkEssentialFiles(m, searchPath));
  EXPECT_EQ(row(1).substr(0, 16), "Essential file (");
  EXPECT_TRUE(fs::is_directory(dir / "help.txt"));
}

// Search paths that cannot be searched: a loop of links, a name part longer than a folder's name
// may be (and, for a user other than root, a folder that may not be searched). Each file is
// reported missing, and the program does not stop on the way.
TEST_F(DataFolder, AFolderThatCannotBeSearchedReportsAllNine) {
  fs::create_symlink(dir / "loop", dir / "loop");
  fs::create_directories(dir / "closed");
  fs::permissions(dir / "closed", fs::perms::none);
  for (const std::string& folder :
       {(dir / "loop").string() + "/", (dir / std::string(300, 'x')).string() + "/",
        (dir / "closed").string() + "/", (dir / "loop" / "deeper").string() + "\\"}) {
    plat::Machine fresh(plat::makeHeadlessBackend());
    EXPECT_FALSE(game::checkEssentialFiles(fresh, folder)) << folder;
    EXPECT_EQ(fresh.screen.cursorRow(), 25) << folder;
  }
  fs::permissions(dir / "closed", fs::perms::owner_all);
}

// The error screen on its own: keys waiting are discarded, then Esc ends and other keys return.
struct ErrorScreen : ::testing::Test {
  plat::Machine m{plat::makeHeadlessBackend()};
  void script(const std::string& text) { m.setScript(plat::Script::parse(text)); }
};

TEST_F(ErrorScreen, DrawsTheBlueBoxAndEndsOnEsc) {
  m.keys.push("\x1b");  // waiting before the screen: discarded
  script("wait 0.5\nkey Esc\n");
  try {
    game::showErrorScreen(m);
    FAIL() << "Esc must end the program";
  } catch (const plat::ProgramExit& e) {
    EXPECT_EQ(e.status, 1);
  }
  EXPECT_GT(m.backend().elapsed(), 0.4);  // the early Esc did not choose
  auto grid = plat::textGrid(m.screen);
  EXPECT_EQ(grid[6].substr(grid[6].find("╔")).rfind("╔═", 0), 0u);
  EXPECT_NE(grid[6].find("═ Error message ═"), std::string::npos);
  EXPECT_NE(grid[10].find("Press <Esc> to exit the program        OR"), std::string::npos);
  const plat::Display::Cell& corner = m.screen.textCell(7, 14);
  EXPECT_EQ(corner.ch, 201);
  EXPECT_EQ(corner.attr, 7 | 1 << 4);
  EXPECT_EQ(m.screen.textCell(7, 33).attr, 15 | 1 << 4);   // " Error message " in white
  EXPECT_EQ(m.screen.textCell(11, 56).attr, 15 | 1 << 4);  // "OR" in white
  EXPECT_EQ(m.screen.textCell(10, 40).attr, 7 | 1 << 4);   // blue inside the box
  EXPECT_EQ(m.screen.textCell(13, 65).ch, 188);
  EXPECT_EQ(m.screen.textCell(14, 40).attr, 7);  // nothing outside
}

TEST_F(ErrorScreen, ACursorKeyGoesBack) {
  script("wait 0.5\nkey Up\n");  // after the beep
  game::showErrorScreen(m);
  EXPECT_EQ(m.screen.foreground(), 7);
  EXPECT_EQ(m.screen.background(), 0);
}

using testsupport::imageFile;

struct MenuData : DataFolder {
  game::KretState s;
  MenuData() {
    // A picture whose seven fill points lie in boxes of colour 15.
    std::ofstream(dir / "kretmar.img", std::ios::binary) << imageFile(200, 56, [](int x, int y) {
      for (int cx : {8, 38, 68, 98, 128, 162, 192})
        if ((x == cx - 4 || x == cx + 4) && y >= 44 && y <= 54) return 15;
      return (y == 44 || y == 54) ? 15 : 0;
    });
    std::ofstream(dir / "kretlogo.img", std::ios::binary)
        << imageFile(40, 20, [](int, int) { return 4; });
    s.searchPath = searchPath;
    s.colourTable = game::buildColourTable();
  }
};

TEST_F(MenuData, TheChaserStopsAtAKeyAndUsesItUp) {
  m.setScript(plat::Script::parse("wait 0.5\nkey x\nwait 1\n"));
  game::showMenuPicture(m, s);
  EXPECT_LT(m.backend().elapsed(), 0.7);  // five passes would take over three seconds
  EXPECT_TRUE(m.keys.empty());
  // Afterwards one unfilled copy of the picture, in the table's colours.
  EXPECT_EQ(m.screen.readPoint(211 + 4, 80 + 50), 15);
  EXPECT_EQ(m.screen.readPoint(211 + 8, 80 + 50), 0);
  EXPECT_EQ(m.screen.readPoint(414 + 4, 80 + 50), 0);
  for (int a = 0; a < 16; ++a) EXPECT_EQ(m.screen.paletteEntry(a), s.colourTable[size_t(a)]);
}

TEST_F(MenuData, TheChaserRunsFivePassesWithoutAKey) {
  const double start = m.clock.timer();
  game::showMenuPicture(m, s);
  // 60 flashes of one clock tick each.
  EXPECT_NEAR(plat::Clock::since(start, m.clock.timer()), 60 / plat::ticksPerSecond, 0.2);
  EXPECT_FALSE(s.menuShown);  // set by the menu screen, not by the picture
}

TEST_F(MenuData, MenuIdleTimeStartsTheDemoWithTheMenuDrawn) {
  s.menuShown = true;  // no chaser
  s.setCount = 3, s.fieldCount = 20, s.setNumber = 2, s.fieldNumber = 17;
  const double start = m.clock.timer();
  game::runMainMenu(m, s);
  const double idle = plat::Clock::since(start, m.clock.timer());
  EXPECT_TRUE(s.demoMode);
  EXPECT_GT(idle, 30.0);
  EXPECT_LT(idle, 30.2);
  auto grid = plat::textGrid(m.screen);
  EXPECT_EQ(grid[11].substr(19, 22), "Select graphics     2 ");
  EXPECT_EQ(grid[12].substr(19, 22), "Select level        17");
  EXPECT_EQ(grid[29].substr(9, 20), "Kretmar ! V1.02 Beta");
  // The frame: both side edges in 15 with the fill in 12 between, the same in the wavy edge.
  EXPECT_EQ(m.screen.readPoint(139, 240), 15);
  EXPECT_EQ(m.screen.readPoint(141, 240), 12);
  EXPECT_EQ(m.screen.readPoint(143, 240), 15);
  EXPECT_EQ(m.screen.readPoint(480, 240), 12);
  EXPECT_EQ(m.screen.readPoint(155, 165), 12);
  EXPECT_EQ(m.screen.readPoint(155, 166), 15);  // x 155 and 154.5 (rounded to even: 154)
  EXPECT_EQ(m.screen.readPoint(300, 240), 0);   // inside the frame nothing is filled
  // The picture once, at (211, 80), unfilled; the logo at (360, 187).
  EXPECT_EQ(m.screen.readPoint(211 + 4, 80 + 50), 15);
  EXPECT_EQ(m.screen.readPoint(211 + 8, 80 + 50), 0);
  EXPECT_EQ(m.screen.readPoint(8 + 4, 80 + 50), 0);
  EXPECT_EQ(m.screen.readPoint(360, 187), 4);
  // The highlight in colour 8, the others in 15; 8 shows blue, 15 white, 0 black.
  auto inks = [&](int row, int column) {
    std::set<int> seen;
    for (int y = 16 * (row - 1); y < 16 * row; ++y)
      for (int x = 8 * (column - 1); x < 8 * column; ++x) seen.insert(m.screen.readPoint(x, y));
    return seen;
  };
  EXPECT_EQ(inks(12, 20), (std::set<int>{0, 8}));
  EXPECT_EQ(inks(13, 20), (std::set<int>{0, 15}));
  EXPECT_EQ(m.screen.paletteEntry(8), plat::paletteValue(0, 0, 63));
  EXPECT_EQ(m.screen.paletteEntry(15), plat::paletteValue(63, 63, 63));
  EXPECT_EQ(m.screen.paletteEntry(0), 0);
}

}  // namespace
