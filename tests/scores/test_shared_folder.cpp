// SPDX-License-Identifier: GPL-3.0-or-later
// Saves in a folder that is not the program's alone: the file keeps its mode and group, links
// planted by another user never lead a save outside the folder, a link of the user's own is
// followed and stays a link, and nothing is left behind but the files and the folder's lock.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <set>

#include "flow/kret_state.h"
#include "platform/host/headless/headless_backend.h"
#include "platform/pc/errors.h"
#include "platform/pc/machine.h"
#include "scores/competition.h"
#include "scores/highscores.h"
#include "scores/playerfile.h"
#include "temp_dir.h"

namespace fs = std::filesystem;

namespace {

// A user other than the one running the tests, to own planted links.
constexpr uid_t otherUser = 65534;

struct Game {
  testsupport::TempDir dir;
  plat::Machine m{plat::makeHeadlessBackend()};
  game::KretState s;
  Game() {
    s.searchPath = dir.searchPath();
    s.playerfilePrefix = s.searchPath + "player.";
    s.playerfileNumber = "003";
    s.resultRecord.setName("ZOE");
    s.fieldNumber = 4;
    s.moves = 77;
  }
  void saveTable() {
    auto table = game::defaultTable(true);
    table[0].setName("ZOE");
    game::writeHighscoreTable(m.files, s.searchPath + game::practiceTableName, table);
  }
  void savePlayer() { game::savePlayerfile(m, s); }
  std::set<std::string> entries() const {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(dir.path())) names.insert(e.path().filename());
    return names;
  }
};

mode_t modeOf(const fs::path& p) {
  struct stat st {};
  EXPECT_EQ(::lstat(p.c_str(), &st), 0) << p;
  return st.st_mode & 07777;
}

TEST(SharedFolder, ASaveKeepsTheModeAndGroupOfTheFile) {
  for (const mode_t mode : {mode_t(0600), mode_t(0664)}) {
    Game g;
    g.m.clock.seedRandom(1);
    game::createHighscoreFiles(g.m, g.s);
    g.savePlayer();
    for (const char* name : {"hisc.dat", "player.003"}) {
      const fs::path p = g.dir / name;
      ASSERT_EQ(::chmod(p.c_str(), mode), 0);
      // A group of its own where the user may give one (as root, any).
      if (::geteuid() == 0) {
        ASSERT_EQ(::chown(p.c_str(), uid_t(-1), 4242), 0);
      }
    }
    g.saveTable();
    g.savePlayer();
    for (const char* name : {"hisc.dat", "player.003"}) {
      const fs::path p = g.dir / name;
      EXPECT_EQ(modeOf(p), mode) << name;
      struct stat st {};
      ::stat(p.c_str(), &st);
      if (::geteuid() == 0) {
        EXPECT_EQ(st.st_gid, 4242u) << name;
      }
    }
  }
}

TEST(SharedFolder, ANewFileGetsTheModeTheUserAsksFor) {
  Game g;
  const mode_t old = ::umask(002);
  g.savePlayer();
  ::umask(old);
  EXPECT_EQ(modeOf(g.dir / "player.003"), 0664u);
}

TEST(SharedFolder, SavesLeaveNothingButTheirFilesAndTheLock) {
  Game g;
  game::createHighscoreFiles(g.m, g.s);
  g.saveTable();
  g.savePlayer();
  EXPECT_EQ(g.entries(),
            (std::set<std::string>{"hisc.dat", "hisc2.dat", "kret.lck", "player.003"}));
  // What a save killed before its end left is removed by the next save of that file; a file of
  // the user's own beside it stays.
  g.dir.write(".hisc.dat.saving-Ab12Cd", "left");
  g.dir.write(".hisc.dat.backup", "mine");
  g.saveTable();
  EXPECT_EQ(g.entries(), (std::set<std::string>{".hisc.dat.backup", "hisc.dat", "hisc2.dat",
                                                "kret.lck", "player.003"}));
}

// Each name a save touches, planted as a link to a file outside the folder by another user: the
// save fails or goes on without it, and the file outside is never changed.
TEST(SharedFolder, LinksPlantedByAnotherUserNeverLeadASaveOutside) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root can plant a link as another user";
  const std::string outsideText = "not a table\n";
  const std::vector<std::pair<std::string, std::function<void(Game&)>>> saves = {
      {"table", [](Game& g) { g.saveTable(); }},
      {"new tables", [](Game& g) { game::createHighscoreFiles(g.m, g.s); }},
      {"playerfile", [](Game& g) { g.savePlayer(); }},
  };
  for (const auto& [what, save] : saves) {
    for (const char* name : {"hisc.dat", "hisc.new", "hisc2.dat", "hisc2.new", "player.003",
                             "player.new", "kret.lck"}) {
      SCOPED_TRACE(what + " with a link at " + name);
      Game g;
      testsupport::TempDir outside;
      outside.write("victim", outsideText);
      if (what == "table") game::createHighscoreFiles(g.m, g.s);
      const fs::path link = g.dir / name;
      fs::remove(link);
      fs::create_symlink(outside / "victim", link);
      ASSERT_EQ(::lchown(link.c_str(), otherUser, otherUser), 0);
      try {
        save(g);
      } catch (const plat::ServiceError&) {
        // Refused: the error screen.
      }
      EXPECT_EQ(outside.read("victim"), outsideText);
      EXPECT_EQ(modeOf(outside / "victim"), 0644u);
    }
  }
}

// A table that the user has made a link to a file elsewhere: the save goes to that file and the
// link stays a link.
TEST(SharedFolder, AFileThatIsTheUsersOwnLinkIsReplacedWhereItPoints) {
  Game g;
  testsupport::TempDir elsewhere;
  game::createHighscoreFiles(g.m, g.s);
  fs::rename(g.dir / "hisc.dat", elsewhere / "kept.dat");
  fs::create_symlink(elsewhere / "kept.dat", g.dir / "hisc.dat");
  g.saveTable();
  EXPECT_TRUE(fs::is_symlink(g.dir / "hisc.dat"));
  EXPECT_EQ(elsewhere.read("kept.dat").substr(35, 3), "ZOE");
  EXPECT_EQ(fs::read_symlink(g.dir / "hisc.dat"), elsewhere / "kept.dat");
}

}  // namespace
