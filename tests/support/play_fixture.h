// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A headless machine with a small field file and the built pictures of set 1, for sessions of
// play.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "flow/kret_state.h"
#include "image_file.h"
#include "platform/host/headless/headless_backend.h"
#include "platform/host/png.h"
#include "platform/host/screen_text.h"
#include "platform/host/script.h"
#include "platform/pc/machine.h"
#include "play/play.h"
#include "shared/image.h"
#include "temp_dir.h"

namespace playtest {

namespace fs = std::filesystem;

// A field record: the given rows (from 1) from column 1 on, "!" everywhere else.
inline std::string record(std::initializer_list<std::pair<int, std::string>> rows) {
  std::string r(483, '!');
  for (const auto& [row, text] : rows) r.replace(size_t(21 * (row - 1)), text.size(), text);
  return r;
}

// One push to the right solves it.
inline const std::string onePushField = record({{1, "11111"}, {2, "14231"}, {3, "11111"}});
// Two objects: the upper one can be pushed onto a destination, on to a second destination,
// onto floor and then against the wall.
inline const std::string twoObjectField =
    record({{1, "1111111"}, {2, "1423301"}, {3, "1020001"}, {4, "1111111"}});

using testsupport::blockPixel;
using testsupport::imageFile;
using testsupport::showsBlock;

struct PlayFixture : ::testing::Test {
  testsupport::TempDir folder;
  const fs::path& dir = folder.path();
  game::KretState s;
  std::unique_ptr<plat::Machine> m;
  int exitStatus = -1;
  std::optional<game::PlayOutcome> outcome;

  PlayFixture() {
    s.searchPath = dir.string() + "\\";
    // The pictures as the build makes them: a test on stand-ins would pass without them.
    for (const char* name : {"set1.img", "cijfers.img", "kretlogo.img"}) {
      const fs::path built = fs::path(KRET_DATA_DIR) / name;
      if (fs::exists(built)) {
        fs::copy_file(built, dir / name);
      } else {
        ADD_FAILURE() << built << " is not built (the gamedata target makes it)";
      }
    }
    fields({onePushField, twoObjectField});
  }
  ~PlayFixture() override { m.reset(); }

  // The values as at program start again, the search path kept, for the next case of a table.
  void reset() {
    s = game::KretState{};
    s.searchPath = dir.string() + "\\";
  }

  void write(const std::string& name, const std::string& data) {
    std::ofstream(dir / name, std::ios::binary) << data;
  }
  void fields(const std::vector<std::string>& records) {
    std::string all;
    for (const std::string& r : records) all += r;
    write("krettot.fld", all);
    s.fieldCount = int(records.size());
  }

  // A fresh machine on the graphics screen with the tiles of set 1, as the main cycle leaves it.
  void start(double startOfDay = 36000.0) {
    m = std::make_unique<plat::Machine>(plat::makeHeadlessBackend(), startOfDay);
    m->screen.setScreenMode(plat::ScreenMode::Graphics);
    shared::loadTileSet(*m, s.searchPath, s.setNumber, s.tileSet, s.digitImages);
  }

  // Runs play under a script. Returns true when play returned, with why in `outcome`; false when
  // the program ended (the script ran out), with the status in exitStatus.
  bool play(const std::string& script) {
    if (!m) start();
    m->setScript(plat::Script::parse(script));
    try {
      outcome = game::runPlay(*m, s);
      return true;
    } catch (const plat::ProgramExit& e) {
      exitStatus = e.status;
      return false;
    }
  }

  // The digits shown by the digit images from (x, y) on, `count` of them ("?" for none).
  std::string digits(int x, int y, int count) const {
    std::string out;
    for (int i = 0; i < count; ++i) {
      char seen = '?';
      for (int d = 0; d < 10; ++d) {
        if (showsBlock(m->screen, s.digitImages.bytes(), shared::digitSlotSize * size_t(d),
                       x + 16 * i, y)) {
          seen = char('0' + d);
          break;
        }
      }
      out += seen;
    }
    return out;
  }
  std::string movesShown(int count = 2) const { return digits(460, 33, count); }
  std::string placedShown() const { return digits(460, 81, 2); }
  std::string levelShown() const { return digits(460, 129, 2); }

  // `length` characters of the text grid from (row, column) on.
  std::string text(int row, int column, size_t length) const {
    const std::vector<std::string> grid = plat::textGrid(m->screen);
    const std::string& line = grid.at(size_t(row - 1));
    return line.size() < size_t(column - 1) ? std::string()
                                            : line.substr(size_t(column - 1), length);
  }
  bool showsTile(shared::Tile tile, int x, int y) const {
    return showsBlock(m->screen, s.tileSet[tile].bytes(), 0, x, y);
  }

  // With KRET_PLAY_SHOTS set to a directory, the screen goes there as a PNG for a look.
  void shot(const std::string& name) const {
    if (const char* shots = std::getenv("KRET_PLAY_SHOTS")) {
      plat::writeScreenshot((fs::path(shots) / (name + ".png")).string(), m->screen);
    }
  }
};

// Cell (c, r) of the play area in pixels.
constexpr int px(int column) {
  return 20 * column - 9;
}

}  // namespace playtest
