// SPDX-License-Identifier: GPL-3.0-or-later
// Playerfiles and highscore tables under saves killed at random moments: every file is its old
// or its new content, never a mix, never empty, and the files not being saved are untouched.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <set>

#include "kill_loop.h"
#include "platform/host/headless/headless_backend.h"
#include "platform/host/program.h"
#include "platform/pc/machine.h"
#include "scores/competition.h"
#include "scores/highscores.h"
#include "scores/playerfile.h"
#include "temp_dir.h"

namespace {

// Both files are first saved once in each state and their bytes kept. After a kill, a file must
// equal one of those two byte strings exactly, so a mix or a cut-off file matches neither.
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
  // The parity of i picks the state: 0 gives 2222 moves on field 8, 1 gives 1111 moves on field 7.
  // Successive saves therefore always change the content.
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
  // The reference bytes come from the same lambdas that the killed saves use, so the comparison
  // needs no knowledge of the file formats.
  for (long i : {0, 1}) {
    savePlayer(i), saveTable(i);
    players.insert(dir.read("player.003"));
    tables.insert(dir.read("hisc2.dat"));
  }
  // These two are read after the reference saves and before any kill; neither lambda writes them,
  // so they must stay the same to the byte.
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
  // With no save counted, the checks above would prove nothing.
  EXPECT_GT(saves, 0);
}

// SIGTERM, SIGINT and SIGHUP while a program saves: it ends at its next look at its events, so
// every save it began it also finished, and then it ends by the signal.
TEST(InterruptedSaves, EndingSignalsWaitForTheSaveToFinish) {
  testsupport::TempDir dir;
  const std::string script = (dir / "long.script").string();
  // The temporary stream closes at the end of this statement, so the script is complete on disk
  // before any child reads it.
  std::ofstream(script) << "wait 100000\n";
  std::mt19937 random(std::random_device{}());
  int kills = 0;
  for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
    // The + 1 keeps at least one round per signal when the count is below 4; a count of 40 gives
    // 11 rounds, 33 over the three signals.
    for (int round = 0; round < testsupport::killCount(40) / 4 + 1; ++round, ++kills) {
      int pipeEnds[2];
      ASSERT_EQ(::pipe(pipeEnds), 0);
      const pid_t child = ::fork();
      ASSERT_GE(child, 0);
      if (child == 0) {
        ::close(pipeEnds[0]);
        std::vector<std::string> args = {"kret", "--headless", "--script", script};
        // argv points into the strings of args, so args must stay alive and unchanged while the
        // program runs.
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        plat::ProgramInfo info{"kret", "Kret", "saves", "1"};
        plat::runProgram(int(argv.size()), argv.data(), info, nullptr,
                         [&](plat::Machine& m, const std::string&) {
                           game::KretState s;
                           s.searchPath = dir.searchPath();
                           s.playerfilePrefix = s.searchPath + "player.";
                           s.playerfileNumber = "003";
                           s.resultRecord.setName("ZOE");
                           // The loop has no exit of its own. Each pass sends "b" before the two
                           // saves and "d" after them, unbuffered, so the bytes sent outlive the
                           // child in the pipe.
                           for (long i = 0;; ++i) {
                             if (::write(pipeEnds[1], "b", 1) != 1) ::_exit(2);
                             s.fieldNumber = int(i % 100) + 1;
                             game::savePlayerfile(m, s);
                             game::writeHighscoreTable(m.files, s.searchPath + "hisc2.dat",
                                                       game::defaultTable(false));
                             if (::write(pipeEnds[1], "d", 1) != 1) ::_exit(2);
                             // This is the look at the events where a pending signal may end the
                             // program; it comes after "d", when both files are written.
                             m.keys.pollKey();
                           }
                         });
        ::_exit(1);  // it should have ended by the signal
      }
      ::close(pipeEnds[1]);
      ::usleep(useconds_t(std::uniform_int_distribution<int>(1000, 30000)(random)));
      ::kill(child, signal);
      int status = 0;
      ASSERT_EQ(::waitpid(child, &status, 0), child);
      // A child that leaves through _exit, with 1 or 2, has not been signalled and fails here.
      EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << status;
      long begun = 0, done = 0;
      char buffer[4096];
      // read returns 0 only once every write end is closed, which is why the parent closed its own
      // copy and waited for the child.
      for (ssize_t got; (got = ::read(pipeEnds[0], buffer, sizeof buffer)) > 0;) {
        begun += std::count(buffer, buffer + got, 'b');
        done += std::count(buffer, buffer + got, 'd');
      }
      ::close(pipeEnds[0]);
      // A pass cut short leaves one "b" without its "d", say 57 against 56. A signal that comes
      // before the first pass gives 0 and 0, which also passes.
      EXPECT_EQ(begun, done) << "a save was cut off by signal " << signal;
      if (::testing::Test::HasFailure()) return;
    }
  }
  std::printf("%d signals, every save finished\n", kills);
}

}  // namespace
