// SPDX-License-Identifier: GPL-3.0-or-later
// Files on channels, keys and the clock.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "platform/host/headless/headless_backend.h"
#include "platform/pc/clock.h"
#include "platform/pc/errors.h"
#include "platform/pc/files.h"
#include "platform/pc/keyboard.h"
#include "platform/pc/machine.h"
#include "temp_dir.h"

namespace fs = std::filesystem;

namespace {

// A folder of its own, with `path` for the host and dos() for the file services.
struct TempDir : testsupport::TempDir {
  const fs::path& path = testsupport::TempDir::path();
};

void writeFile(const fs::path& p, const std::string& data) {
  std::ofstream(p, std::ios::binary) << data;
}

}  // namespace

TEST(Files, MissingFileOpenedForRecordsIsCreatedEmpty) {
  TempDir dir;
  plat::Files files;
  files.openForRecords(dir.dos("new.dat"), 1, 35);
  EXPECT_EQ(files.length(1), 0);
  EXPECT_EQ(files.readRecord(1, 3), "");
  EXPECT_THROW(files.readRecord(1, 0), plat::ServiceError);
  EXPECT_THROW(files.openForRecords(dir.dos("other.dat"), 1, 10), plat::ServiceError);
  files.closeAll();
  EXPECT_TRUE(fs::exists(dir.path / "new.dat"));
  writeFile(dir.path / "new.dat", std::string(35, 'x') + "abc");
  files.openForRecords(dir.dos("new.dat"), 1, 35);
  EXPECT_EQ(files.length(1), 38);
  EXPECT_EQ(files.readRecord(1, 2), "abc");
}

TEST(Files, NamesAreFoundRegardlessOfCase) {
  TempDir dir;
  fs::create_directories(dir.path / "Data");
  writeFile(dir.path / "Data" / "krettot.fld", "x");
  plat::Files files;
  files.openForReading("C:" + dir.path.string() + "\\DATA\\KRETTOT.FLD", 2);
  EXPECT_EQ(files.length(2), 1);
  files.close(2);
  EXPECT_EQ(plat::hostPath(dir.path.string() + "\\DATA\\KRETTOT.FLD"),
            dir.path / "Data" / "krettot.fld");
  EXPECT_THROW(files.openForReading(dir.dos("missing.txt"), 2), plat::ServiceError);
}

// A host folder given as it stands: a "\\" in its name is a character of the name, and only the
// names after it are read the DOS way.
TEST(Files, AHostFolderIsUsedAsItStands) {
  TempDir dir;
  const fs::path odd = dir.path / "two\\parts";
  fs::create_directories(odd / "Sub");
  writeFile(odd / "Sub" / "hisc.dat", "x");
  const std::string prefix = odd.string() + "/";
  plat::Files files;
  EXPECT_EQ(files.look(prefix + "SUB\\HISC.DAT").kind, plat::FileKind::missing);
  files.setHostFolder(prefix);
  EXPECT_EQ(files.look(prefix + "SUB\\HISC.DAT").kind, plat::FileKind::regular);
  EXPECT_EQ(files.hostPathOf(prefix + "SUB\\HISC.DAT"), odd / "Sub" / "hisc.dat");
  files.saveWhole(prefix + "Sub\\new.dat", "abc");
  EXPECT_EQ(files.loadFile(prefix + "sub/NEW.DAT", 10), "abc");
}

TEST(Files, TextLinesAndCharacters) {
  TempDir dir;
  writeFile(dir.path / "t.txt", "one\r\ntwo\nthree");
  plat::Files files;
  files.openForReading(dir.dos("t.txt"), 1);
  EXPECT_EQ(files.readCharacters(5, 1), "one\r\n");
  EXPECT_EQ(files.readLine(1), "two");
  EXPECT_FALSE(files.endOfFile(1));
  EXPECT_EQ(files.readLine(1), "three");
  EXPECT_TRUE(files.endOfFile(1));
  EXPECT_THROW(files.readLine(1), plat::ServiceError);
  files.closeAll();
  writeFile(dir.path / "w.txt", "a\r\nb");
  // An open file is neither deleted nor renamed.
  files.openForReading(dir.dos("w.txt"), 3);
  EXPECT_THROW(files.remove(dir.dos("w.txt")), plat::ServiceError);
  EXPECT_THROW(files.rename(dir.dos("w.txt"), dir.dos("v.txt")), plat::ServiceError);
  files.close(3);
  files.rename(dir.dos("w.txt"), dir.dos("v.txt"));
  files.remove(dir.dos("V.TXT"));
  EXPECT_FALSE(fs::exists(dir.path / "v.txt"));
  EXPECT_THROW(files.remove(dir.dos("v.txt")), plat::ServiceError);
}

// A scope that opened a channel closes that one however it ends, and never another: not the
// channel kept open across calls, and not a later opening on the same number.
TEST(Files, ChannelsCloseWithTheirScopeAndOnlyTheirOwn) {
  TempDir dir;
  writeFile(dir.path / "a.txt", "abc");
  plat::Files files;
  files.openForReading(dir.dos("a.txt"), 1);  // kept open, as the demo file is
  try {
    const plat::Channel image = files.channelForReading(dir.dos("a.txt"), 3);
    files.readCharacters(10, 3);  // past the end: fails
    FAIL() << "reading past the end did not fail";
  } catch (const plat::ServiceError&) {
  }
  EXPECT_FALSE(files.isOpen(3));
  EXPECT_TRUE(files.isOpen(1));

  plat::Channel moved;
  {
    plat::Channel records = files.channelForRecords(dir.dos("r.dat"), 2, 10);
    moved = std::move(records);
  }
  EXPECT_TRUE(files.isOpen(2));  // ownership went along with the move
  files.closeAll();
  files.openForReading(dir.dos("a.txt"), 2);  // someone else's opening on the same number
  moved.close();
  EXPECT_TRUE(files.isOpen(2));
}

TEST(Files, ReplaceTakesThePlaceOfAFileOrOfNone) {
  TempDir dir;
  plat::Files files;
  writeFile(dir.path / "a.new", "new");
  writeFile(dir.path / "A.DAT", "old");
  // The existing file is found regardless of case and replaced.
  files.replace(dir.dos("a.new"), dir.dos("a.dat"));
  EXPECT_FALSE(fs::exists(dir.path / "a.new"));
  std::ifstream in(dir.path / "A.DAT", std::ios::binary);
  EXPECT_EQ(std::string((std::istreambuf_iterator<char>(in)), {}), "new");
  writeFile(dir.path / "b.new", "b");
  files.replace(dir.dos("b.new"), dir.dos("b.dat"));
  EXPECT_TRUE(fs::exists(dir.path / "b.dat"));
  // Neither an open file nor a missing one.
  files.openForReading(dir.dos("b.dat"), 2);
  writeFile(dir.path / "c.new", "c");
  EXPECT_THROW(files.replace(dir.dos("c.new"), dir.dos("b.dat")), plat::ServiceError);
  files.close(2);
  EXPECT_THROW(files.replace(dir.dos("d.new"), dir.dos("b.dat")), plat::ServiceError);
}

TEST(Keyboard, CursorKeysAreTwoCharacters) {
  plat::Keyboard keys;
  keys.push(plat::cursorKey(plat::scan::up));
  keys.push("h");
  keys.push(plat::cursorKey(plat::scan::left));
  EXPECT_EQ(keys.pollKey(), std::string("\0H", 2));
  EXPECT_EQ(keys.pollKey(), "h");
  EXPECT_EQ(keys.waitForKey(), '\0');
  EXPECT_EQ(keys.waitForKey(), 'K');
  EXPECT_EQ(keys.pollKey(), "");
  for (int i = 0; i < 40; ++i) keys.push("x");
  keys.flushKeys();
  EXPECT_EQ(keys.waiting(), 8u);
  // Flush keys also drops the scan character that wait for key held back.
  keys.flushKeys();
  keys.push(plat::cursorKey(plat::scan::right));
  EXPECT_EQ(keys.waitForKey(), '\0');
  keys.flushKeys();
  EXPECT_TRUE(keys.empty());
  keys.push("y");
  EXPECT_EQ(keys.waitForKey(), 'y');
}

TEST(Clock, TimerStepsInTicksAndWaitsCrossMidnight) {
  double now = 0;
  plat::Clock clock;
  clock.elapsed = [&] { return now; };
  clock.pump = [&](bool) { now += 0.001; };
  clock.startOfDay = plat::secondsPerDay - 0.5;
  double t = clock.timer();
  EXPECT_NEAR(t * 18.2, std::floor(t * 18.2), 1e-6);
  EXPECT_GT(t, 86399.0);
  clock.wait(1.0);
  double later = clock.timer();
  EXPECT_LT(later, 1.0);  // the day has turned
  EXPECT_GE(plat::Clock::since(t, later), 1.0);
  EXPECT_LT(now, 1.2);
  EXPECT_DOUBLE_EQ(plat::Clock::since(86399.5, 0.5), 1.0);
  for (int i = 0; i < 1000; ++i) {
    double r = clock.randomNumber();
    ASSERT_GE(r, 0.0);
    ASSERT_LT(r, 1.0);
  }
}

// The headless clock counts whole microseconds: a wait ends when its time has come, however long
// the program has run, and a timer wait ends on the tick at which the timer reaches its length.
TEST(Clock, HeadlessWaitsEndWhenTheirTimeHasCome) {
  plat::Machine m(plat::makeHeadlessBackend());
  plat::Clock& clock = m.clock;
  clock.waitUntilElapsed(3600.0);
  const double hour = clock.elapsed();
  EXPECT_DOUBLE_EQ(hour, 3600.0);
  for (int i = 0; i < 1000; ++i) clock.waitUntilElapsed(clock.elapsed() + 0.002);
  EXPECT_NEAR(clock.elapsed() - hour, 2.0, 1e-9);

  // One frame of the VGA screen: the first whole microsecond at or after it.
  const double frame = clock.elapsed();
  clock.waitUntilElapsed(frame + 1.0 / 70);
  EXPECT_NEAR(clock.elapsed() - frame, 14286e-6, 1e-9);

  for (double seconds : {0.01, 0.2, 1.0}) {
    const double start = clock.timer();
    clock.wait(seconds);
    const double end = clock.elapsed();
    EXPECT_GE(plat::Clock::since(start, clock.timerAt(end)), seconds) << seconds;
    EXPECT_LT(plat::Clock::since(start, clock.timerAt(end - 1e-6)), seconds) << seconds;
  }

  // A loop that reads the timer until it changes comes to an end: each reading lets 1 ms pass.
  const double before = clock.elapsed(), reading = clock.timer();
  int readings = 1;
  while (clock.timer() == reading) ++readings;
  EXPECT_LE(readings, 56);
  EXPECT_NEAR(clock.elapsed() - before, readings * 0.001 + 0.001, 1e-9);
}

// A device or a pipe where a data file is expected: reading or opening for records refuses it
// at once (no endless zeros of /dev/zero, no wait for a pipe's writer), and leaves the link as
// it is.
TEST(Files, DevicesAndPipesInPlaceOfDataFiles) {
  TempDir dir;
  plat::Files files;
  fs::create_symlink("/dev/zero", dir.path / "zero.dat");
  fs::create_symlink("/dev/full", dir.path / "full.dat");
  ASSERT_EQ(::mkfifo((dir.path / "pipe.dat").c_str(), 0600), 0);
  const struct {
    const char* name;
    std::function<void(plat::Files&, const std::string&)> open;
  } refused[] = {
      {"zero.dat", [](plat::Files& f, const std::string& n) { f.openForReading(n, 1); }},
      {"pipe.dat", [](plat::Files& f, const std::string& n) { f.openForReading(n, 1); }}};
  for (const auto& c : refused) {
    try {
      c.open(files, dir.dos(c.name));
      ADD_FAILURE() << c.name << " opened";
    } catch (const plat::ServiceError& e) {
      EXPECT_EQ(e.reason(), "path/file access error (" + dir.dos(c.name) + ")");
    }
  }
  for (const char* name : {"zero.dat", "full.dat", "pipe.dat"})
    EXPECT_THROW(files.openForRecords(dir.dos(name), 1, 483), plat::ServiceError) << name;
  EXPECT_EQ(files.openCount(), 0u);
  EXPECT_TRUE(fs::is_symlink(dir.path / "full.dat"));
}
