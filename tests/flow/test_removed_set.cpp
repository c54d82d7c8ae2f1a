// SPDX-License-Identifier: GPL-3.0-or-later
// A set file removed after the sets were counted (another program deletes it while the menu
// shows): the next play cannot load it and the error screen comes up; every other file stays.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "flow/start.h"
#include "platform/host/headless/headless_backend.h"
#include "platform/host/screen_text.h"
#include "platform/host/script.h"
#include "platform/pc/machine.h"
#include "temp_dir.h"

namespace fs = std::filesystem;

namespace {

std::map<std::string, std::string> folderContent(const fs::path& dir) {
  std::map<std::string, std::string> content;
  for (const auto& entry : fs::directory_iterator(dir)) {
    std::ifstream in(entry.path(), std::ios::binary);
    std::stringstream all;
    all << in.rdbuf();
    content[entry.path().filename().string()] = all.str();
  }
  return content;
}

TEST(RemovedSet, TheErrorScreenComesUpAndNothingElseChanges) {
  testsupport::TempDir folder;
  fs::copy(KRET_DATA_DIR, folder.path(), fs::copy_options::recursive);
  plat::Machine m(plat::makeHeadlessBackend());
  // Set 3 chosen in the menu, then Play.
  m.setScript(
      plat::Script::parse("until 30 10 Kretmar ! V1.02 Beta\n"
                          "key Right Right\n"
                          "until 12 20 Select graphics     3\n"
                          "key Down Down\n"
                          "until 25 16 ENTER = Play selected level with selected graphics\n"
                          "key Enter\n"
                          "until 9 17 An error has occured.\n"
                          "wait 0.5\n"
                          "key Esc\n"
                          "wait 1\n"));
  const fs::path set3 = folder / "set3.img";
  // Once the menu shows set 3, the file goes (the sets were counted at start-up).
  const auto pump = m.keys.pump;
  std::map<std::string, std::string> before;
  m.keys.pump = [&](bool empty) {
    if (before.empty() && plat::textGrid(m.screen).size() >= 12 &&
        plat::textGrid(m.screen)[11].find("Select graphics     3") != std::string::npos) {
      fs::remove(set3);
      before = folderContent(folder.path());
    }
    pump(empty);
  };
  int status = -1;
  try {
    game::startProgram(m, "", folder.path().string());
  } catch (const plat::ProgramExit& e) {
    status = e.status;
  }
  ASSERT_FALSE(before.empty()) << "the menu never showed set 3";
  EXPECT_EQ(status, 1);  // Esc on the error screen
  EXPECT_NE(plat::textGrid(m.screen)[8].find("An error has occured."), std::string::npos);
  EXPECT_EQ(folderContent(folder.path()), before);
  EXPECT_EQ(m.files.openCount(), 0u);
}

}  // namespace
