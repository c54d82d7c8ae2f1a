// SPDX-License-Identifier: GPL-3.0-or-later
// The field file under saves and deletions killed at random moments, or cut short by a full
// disk: it is always one of the states the editor went through, whole, never a mix or empty.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <set>

#include "editor_state.h"
#include "image_file.h"
#include "kill_loop.h"
#include "platform/host/headless/headless_backend.h"
#include "platform/host/script.h"
#include "platform/pc/machine.h"
#include "screens.h"
#include "shared/field.h"
#include "temp_dir.h"

namespace fs = std::filesystem;

namespace {

std::string field(char wall) {
  std::string r(483, wall);
  r.replace(0, 3, "423");
  return r;
}

TEST(InterruptedSaves, TheFieldFileIsAlwaysAStateTheEditorLeftWhole) {
  testsupport::TempDir dir;
  const fs::path home = fs::current_path();
  fs::current_path(dir.path());
  dir.write("set1.img", testsupport::imageFile(140, 20, [](int x, int) { return x / 20 + 1; }));
  const std::string a = field('1'), b = field('!'), c = field('0');
  // Three fields; the editor saves field 2 as a or b in turn, deletes field 3 and adds it again.
  dir.write("krettot.fld", a + a + c);
  const std::string set = dir.read("set1.img");
  const std::set<std::string> states = {a + a + c, a + b + c, a + a, a + b};

  auto step = [&](long i) {
    plat::Machine m(plat::makeHeadlessBackend());
    editor::EditorState s;
    m.screen.setScreenMode(plat::ScreenMode::Graphics);
    editor::countRecords(m, s);
    auto run = [&](const std::string& keys, auto f) {
      m.setScript(plat::Script::parse(keys + "\nwait 1\n"));
      f();
    };
    s.editGrid = shared::splitRecord(i % 2 ? b : a);
    s.counters = {true, 1, 1};
    s.fieldLoaded = true;
    s.fieldNumber = 2;
    run("key y", [&] { editor::saveField(m, s); });
    run("type 3\nkey Enter", [&] { editor::deleteField(m, s); });
    s.editGrid = shared::splitRecord(c);
    s.fieldLoaded = false;
    run("key y", [&] { editor::saveField(m, s); });
  };
  const long saves = testsupport::killDuringSaves(testsupport::killCount(40), 20000, step, [&] {
    const std::string now = dir.read("krettot.fld");
    EXPECT_EQ(states.count(now), 1u) << now.size() << " bytes";
    EXPECT_EQ(dir.read("set1.img"), set);
  });
  EXPECT_GT(saves, 0);
  fs::current_path(home);
}

// A disk that fills up in the middle of the new record of an append (the file size limit stands
// in for the disk: a write beyond it writes what fits and fails). The save fails, and the field
// file keeps its fields without a piece of the new one after them.
TEST(InterruptedSaves, ADiskFullDuringAnAppendLeavesTheFieldFileAsItWas) {
  testsupport::TempDir dir;
  const fs::path home = fs::current_path();
  fs::current_path(dir.path());
  const std::string before = field('1') + field('0');
  dir.write("krettot.fld", before);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    std::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{before.size() + 300, before.size() + 300};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    plat::Machine m(plat::makeHeadlessBackend());
    editor::EditorState s;
    m.screen.setScreenMode(plat::ScreenMode::Graphics);
    editor::countRecords(m, s);
    s.editGrid = shared::splitRecord(field('!'));
    s.counters = {true, 1, 1};
    s.fieldLoaded = false;
    m.setScript(plat::Script::parse("key y\nwait 1\n"));
    try {
      editor::saveField(m, s);
    } catch (const plat::ServiceError&) {
      ::_exit(0);  // the failure reaches the program, which reports it
    }
    ::_exit(1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the save did not fail";
  EXPECT_EQ(dir.read("krettot.fld").size(), before.size());
  EXPECT_TRUE(dir.read("krettot.fld") == before);
  fs::current_path(home);
}

}  // namespace
