// SPDX-License-Identifier: GPL-3.0-or-later
// Scripted sessions through runProgram: keys, waits, dumps, expectations and exit statuses.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/host/program.h"
#include "platform/host/script.h"
#include "temp_dir.h"

namespace fs = std::filesystem;

namespace {

std::unique_ptr<plat::Backend> noWindow(const std::string&) {
  throw plat::ServiceError("screen", "no window in tests");
}

struct Session {
  testsupport::TempDir folder;
  const fs::path& dir = folder.path();

  // Runs `program` under the script text with the given extra arguments; returns the status.
  int run(const std::string& script,
          const std::function<void(plat::Machine&, const std::string&)>& program,
          std::vector<std::string> extra = {}) {
    fs::path file = dir / "s.script";
    std::ofstream(file) << script;
    std::vector<std::string> args = {"prog", "--headless", "--script", file.string()};
    args.insert(args.end(), extra.begin(), extra.end());
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    plat::ProgramInfo info{"prog", "Prog", "A test program.", "0"};
    return plat::runProgram(int(argv.size()), argv.data(), info, noWindow, program);
  }
  std::string read(const std::string& name) { return folder.read(name); }
};

// Prints every key it reads at the next row of the graphics screen.
void echoKeys(plat::Machine& m, const std::string&) {
  m.screen.setScreenMode(plat::ScreenMode::Graphics);
  for (;;) {
    std::string k = m.keys.pollKey();
    if (k.empty()) continue;
    m.screen.print(k.size() == 2 ? "scan " + std::string(1, k[1])
                                 : "key " + std::to_string(int(uint8_t(k[0]))));
  }
}

}  // namespace

TEST(Script, KeysArriveAndTheTextGridIsRead) {
  Session s;
  std::string script =
      "key Up q Enter\ntype ab#c\nwait 0.5\nexpect 1 1 scan H\nexpect 2 1 key 113\n"
      "expect 3 1 key 13\nexpect 6 1 key 35\ndump " +
      (s.dir / "d.txt").string() + "\nshot " + (s.dir / "s.png").string() + "\n";
  EXPECT_EQ(s.run(script, echoKeys), 0);
  std::string dump = s.read("d.txt");
  EXPECT_EQ(dump.substr(0, 6), "scan H");
  EXPECT_TRUE(fs::file_size(s.dir / "s.png") > 100);
}

TEST(Script, ExitStatuses) {
  Session s;
  EXPECT_EQ(s.run("expect 1 1 nothing\n", echoKeys), 3);
  EXPECT_EQ(s.run("key Up\nbogus line\n", echoKeys), 2);
  EXPECT_EQ(s.run("key NoSuchKey\n", echoKeys), 2);
  EXPECT_EQ(s.run("wait x\n", echoKeys), 2);
  EXPECT_EQ(s.run("wait 1\nclose\nwait 5\n", echoKeys), 0);
  EXPECT_EQ(s.run("", [](plat::Machine& m, const std::string&) { m.endProgram(7); }), 7);
  EXPECT_EQ(s.run("",
                  [](plat::Machine&, const std::string&) {
                    throw plat::ServiceError("open for reading", "file not found");
                  }),
            1);
}

// Without a usable script a headless run could only wait for ever: a usage error, before the
// program starts. So is a script without end.
TEST(Script, AHeadlessRunNeedsAScript) {
  plat::ProgramInfo info{"prog", "Prog", "A test program.", "0"};
  bool started = false;
  auto program = [&](plat::Machine&, const std::string&) { started = true; };
  for (std::vector<std::string> args : {std::vector<std::string>{"prog", "--headless"},
                                        {"prog", "--headless", "--script", ""},
                                        {"prog", "--script", ""},
                                        {"prog", "--headless", "--script", "/dev/zero"}}) {
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    EXPECT_EQ(plat::runProgram(int(argv.size()), argv.data(), info, noWindow, program), 2)
        << args.size();
  }
  EXPECT_FALSE(started);
}

// Two programs meet through files: await waits, in real time with the program's own time
// standing still, until the other has written the file; past its limit the run ends with 3.
TEST(Script, AwaitWaitsForAFile) {
  Session s;
  const fs::path file = s.dir / "ready";
  const pid_t writer = ::fork();
  ASSERT_GE(writer, 0);
  if (writer == 0) {
    ::usleep(100000);
    std::ofstream(file) << "x";
    ::_exit(0);
  }
  double before = -1, after = -1;
  EXPECT_EQ(s.run("wait 0.1\nawait " + file.string() + "\nwait 0.1\n",
                  [&](plat::Machine& m, const std::string&) {
                    for (;;) {
                      m.keys.pollKey();
                      if (m.clock.elapsed() >= 0.1 && before < 0) before = m.clock.elapsed();
                      after = m.clock.elapsed();
                    }
                  }),
            0);
  ::waitpid(writer, nullptr, 0);
  EXPECT_LT(after - before, 0.2);
  EXPECT_EQ(s.run("await " + (s.dir / "never").string() + " 0.2\n", echoKeys), 3);
}

// A cursor key answering wait for key leaves its scan character for the next wait for key. A
// program that then only polls can never read it, so the run still ends when the script has run
// out; one that waits again gets it first.
TEST(Script, AScanCharacterHeldBackEndsTheRunAtAPoll) {
  Session s;
  std::string second;
  auto waitThenPoll = [&](plat::Machine& m, const std::string&) {
    m.screen.setScreenMode(plat::ScreenMode::Graphics);
    m.keys.waitForKey();
    m.clock.wait(0.5);  // the held character still counts while the program does not poll
    second = std::string(1, m.keys.waitForKey());
    m.keys.waitForKey();
    while (m.clock.elapsed() < 30) m.keys.pollKey();
    m.endProgram(9);  // the run went on although the script had run out
  };
  EXPECT_EQ(s.run("key F1 Up\n", waitThenPoll), 0);
  EXPECT_EQ(second, ";");
}

// "until" lets program time pass until the text shows, within its limit (60 s without one).
TEST(Script, UntilWaitsForTheTextWithinItsLimit) {
  Session s;
  double endedAt = 0;
  auto slowStart = [&](plat::Machine& m, const std::string&) {
    m.screen.setScreenMode(plat::ScreenMode::Graphics);
    for (bool ready = false;;) {
      endedAt = m.clock.elapsed();
      if (!ready && endedAt >= 10) m.screen.print("ready at 10");
      ready = endedAt >= 10;
      m.keys.pollKey();
    }
  };
  struct Case {
    const char* script;
    int status;
    double endedAfter;  // program time at the end, at least
  } cases[] = {
      {"until 1 1 ready\nexpect 1 10 10\n", 0, 10},
      {"until 1 1 ready at 10 11.5\n", 0, 10},  // the last word is the limit
      {"until 1 1 ready 9\n", 3, 9},
      {"until 1 1 never\n", 3, plat::Script::defaultUntilSeconds},
      {"until 1 1 10\n", 3, plat::Script::defaultUntilSeconds},  // a number alone is the text
  };
  for (const Case& c : cases) {
    endedAt = 0;
    EXPECT_EQ(s.run(c.script, slowStart), c.status) << c.script;
    EXPECT_GE(endedAt, c.endedAfter) << c.script;
    EXPECT_LT(endedAt, c.endedAfter + 2) << c.script;
  }
  EXPECT_EQ(s.run("until 1 1\n", slowStart), 2);
  EXPECT_EQ(s.run("until x 1 ready\n", slowStart), 2);
}

// A program that ends by itself before the script's checks have run fails the run with 4.
TEST(Script, ChecksLeftUnreadEndTheRunWith4) {
  Session s;
  auto endsAfter = [](double seconds, int status) {
    return [=](plat::Machine& m, const std::string&) {
      m.screen.setScreenMode(plat::ScreenMode::Graphics);
      m.screen.print("hello");
      m.clock.wait(seconds);
      if (status == 1) throw plat::ServiceError("open for reading", "file not found");
      m.endProgram(status);
    };
  };
  struct Case {
    const char* script;
    int ending, status;
  } cases[] = {
      {"expect 1 1 hello\n", 0, 0},
      {"expect 1 1 hello\nwait 5\nexpect 1 1 hello\n", 0, 4},
      {"until 1 1 goodbye\n", 0, 4},
      {"wait 2\nkey q\nexpect 1 1 hello\n", 7, 4},
      {"wait 5\nexpect 1 1 hello\n", 1, 4},
      {"wait 5\nkey q\n", 7, 7},  // keys and waits may go unread
      {"expect 1 1 bye\n", 0, 3},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(s.run(c.script, endsAfter(1, c.ending)), c.status) << c.script;
  }
}

TEST(Script, CommandLineAndVirtualClock) {
  Session s;
  std::string seen;
  double before = 0, after = 0;
  int status = s.run("wait 3\n",
                     [&](plat::Machine& m, const std::string& commandLine) {
                       seen = commandLine;
                       before = m.clock.timer();
                       m.clock.wait(2.0);
                       after = m.clock.timer();
                       m.keys.waitForKey();
                     },
                     {"/p=x", "--clock", "86399", "/NOSB"});
  EXPECT_EQ(status, 0);
  EXPECT_EQ(seen, "/p=x /NOSB");
  EXPECT_GT(before, 86398.0);
  EXPECT_LT(after, 2.0);  // midnight passed during the wait
}

TEST(Script, KeyNames) {
  EXPECT_EQ(plat::keyForName("F1"), std::string("\0;", 2));
  EXPECT_EQ(plat::keyForName("F10"), std::string("\0D", 2));
  EXPECT_EQ(plat::keyForName("Esc"), "\x1b");
  EXPECT_EQ(plat::keyForName("Backspace"), "\b");
  EXPECT_EQ(plat::keyForName("!"), "!");
  EXPECT_EQ(plat::keyForName("F11"), "");
  EXPECT_EQ(plat::keyForName("up"), "");
  // With a modifier, the PC's own scan characters.
  EXPECT_EQ(plat::keyForName("Shift+F1"), std::string("\0T", 2));
  EXPECT_EQ(plat::keyForName("Ctrl+F10"), std::string("\0g", 2));
  EXPECT_EQ(plat::keyForName("Alt+F2"), std::string("\0i", 2));
  EXPECT_EQ(plat::keyForName("Ctrl+Left"), std::string("\0s", 2));
  EXPECT_EQ(plat::keyForName("Ctrl+PgUp"), std::string("\0\x84", 2));
  EXPECT_EQ(plat::keyForName("Alt+x"), std::string("\0\x2d", 2));
  EXPECT_EQ(plat::keyForName("Ctrl+x"), "");
  EXPECT_EQ(plat::keyForName("Shift+Left"), "");
}
