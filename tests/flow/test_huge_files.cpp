// SPDX-License-Identifier: GPL-3.0-or-later
// Files far larger than their formats hold (sparse files of gigabytes, a terabyte field file, a
// script of endless zeros): each reader refuses them with its file error before reading them,
// so nothing is held whole in memory, no count runs over and nothing stalls.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>

#include "flow/kret_state.h"
#include "platform/host/headless/headless_backend.h"
#include "platform/host/script.h"
#include "platform/pc/errors.h"
#include "platform/pc/machine.h"
#include "play/demo.h"
#include "presentation/help_viewer.h"
#include "presentation/scroll_text.h"
#include "scores/highscores.h"
#include "scores/playerfile.h"
#include "shared/field.h"
#include "shared/image.h"
#include "temp_dir.h"

namespace fs = std::filesystem;

namespace {

constexpr uintmax_t twoGigabytes = uintmax_t(2) << 30;

TEST(HugeFiles, EachReaderRefusesAFileBeyondItsFormat) {
  testsupport::TempDir dir;
  plat::Machine m(plat::makeHeadlessBackend());
  game::KretState s;
  s.searchPath = dir.searchPath();
  s.fieldNumber = 1;
  const struct {
    const char* name;
    uintmax_t size;
    std::function<void()> read;
  } cases[] = {
      {"kretlogo.img", twoGigabytes,
       [&] {
         shared::BlockBuffer logo(shared::logoBufferSize);
         shared::loadImageFile(m.files, s.searchPath + "kretlogo.img", logo);
       }},
      {"story.kmv", twoGigabytes, [&] { game::showScrollText(m, s, "story.kmv"); }},
      {"help.txt", twoGigabytes, [&] { game::runHelpViewer(m, s); }},
      {"field.dmo", twoGigabytes, [&] { game::prepareDemo(m, s); }},
      {"krettot.fld", uintmax_t(1) << 40, [&] { shared::countFields(m.files, s.searchPath); }},
      {"hisc.dat", twoGigabytes,
       [&] { game::readHighscoreTable(m.files, s.searchPath + "hisc.dat"); }},
      {"player.000", twoGigabytes,
       [&] { game::readPlayerfile(m.files, s.searchPath + "player.000"); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The field file the demo counts is a small one, but for the case of its own.
    dir.write("krettot.fld", std::string(483, '0'));
    const fs::path path = dir / c.name;
    dir.write(c.name, "");
    fs::resize_file(path, c.size);
    try {
      c.read();
      ADD_FAILURE() << "read";
    } catch (const plat::ServiceError& e) {
      EXPECT_NE(e.reason().find("file too large"), std::string::npos) << e.reason();
    }
    m.files.closeAll();
    fs::remove(path);
  }
}

TEST(HugeFiles, AScriptWithoutEndIsRefused) {
  try {
    plat::Script::load("/dev/zero");
    ADD_FAILURE() << "read";
  } catch (const plat::ScriptError& e) {
    EXPECT_NE(std::string(e.what()).find("too large"), std::string::npos) << e.what();
  }
}

}  // namespace
