// SPDX-License-Identifier: GPL-3.0-or-later
// Playerfiles and highscore tables under saves killed at random moments: every file is its old
// or its new content, never a mix, never empty, and the files not being saved are untouched.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "kill_loop.h"
#include "platform/host/headless/headless_backend.h"
#include "platform/pc/machine.h"
#include "scores/competition.h"
#include "scores/highscores.h"
#include "scores/playerfile.h"
#include "temp_dir.h"

namespace {

TEST(InterruptedSaves, PlayerfilesAndHighscoreTablesAreOldOrNewWhole) {
  testsupport::TempDir dir;
  plat::Machine m(plat::makeHeadlessBackend());
  game::KretState s;
  s.searchPath = dir.searchPath();
  s.playerfilePrefix = s.searchPath + "player.";
  s.playerfileNumber = "003";
  s.resultRecord.setName("ZOE");
  game::createHighscoreFiles(m, s);
  dir.write("player.001", "OTHER               \r\n 1 \r\n 2 \r\n 3 \r\n");

  // Two states of each file, saved in turn.
  auto table = [](int moves) {
    auto entries = game::defaultTable(false);
    entries[0].setName("ZOE");
    entries[0].setResult(12, moves, 345);
    return entries;
  };
  auto savePlayer = [&](long i) {
    s.moves = i % 2 ? 1111 : 2222;
    s.fieldNumber = i % 2 ? 7 : 8;
    s.playTime = i % 2 ? 99.5 : 100;
    game::savePlayerfile(m, s);
  };
  auto saveTable = [&](long i) {
    game::writeHighscoreTable(m.files, s.searchPath + game::competitionTableName,
                              table(i % 2 ? 10 : 20));
  };
  std::set<std::string> players, tables;
  for (long i : {0, 1}) {
    savePlayer(i), saveTable(i);
    players.insert(dir.read("player.003"));
    tables.insert(dir.read("hisc2.dat"));
  }
  const std::string practice = dir.read("hisc.dat"), other = dir.read("player.001");

  const long saves = testsupport::killDuringSaves(
      testsupport::killCount(40), 20000,
      [&](long i) {
        savePlayer(i);
        saveTable(i);
      },
      [&] {
        EXPECT_EQ(players.count(dir.read("player.003")), 1u) << dir.read("player.003");
        EXPECT_EQ(tables.count(dir.read("hisc2.dat")), 1u);
        EXPECT_EQ(dir.read("hisc.dat"), practice);
        EXPECT_EQ(dir.read("player.001"), other);
        // What the sign-on reads back is one of the two saves.
        const game::Playerfile file = game::readPlayerfile(m.files, s.playerfilePrefix + "003");
        EXPECT_TRUE(file.moves == 1111 || file.moves == 2222);
      });
  EXPECT_GT(saves, 0);
}

}  // namespace
