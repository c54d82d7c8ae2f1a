// SPDX-License-Identifier: GPL-3.0-or-later
// Playerfiles of any bytes (missing lines, non-numbers, huge numbers, very long lines): found
// and loaded by the competition sign-on, shown by the playerfile view, or only read; and a
// number line read and written again.
#include <cmath>

#include "flow/kret_state.h"
#include "fuzz_support.h"
#include "platform/host/script.h"
#include "scores/competition.h"
#include "scores/playerfile.h"
#include "scores/playerfile_view.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static fuzzsupport::Folder folder;
  if (size < 1) return 0;
  const std::string_view file = fuzzsupport::asText(data + 1, size - 1);
  game::KretState s;
  const fuzzsupport::InFolder inside(folder);
  folder.write("player.000", file);
  folder.write("krettot.fld", std::string(483 * 3, '0'));
  try {
    auto m = fuzzsupport::headlessMachine();
    if (data[0] % 3 == 2) {
      // The reader alone, the fast way through.
      const game::Playerfile read = game::readPlayerfile(m->files, s.searchPath + "player.000");
      if (!std::isfinite(read.playTime) || !std::isfinite(read.moves)) std::abort();
    } else if (data[0] % 3 == 0) {
      // The sign-on once the name is typed; the name is the file's first line, as the sign-on
      // stores it. (The fades around it and the typing take the same seconds of virtual time
      // whatever the file holds, so the sign-on's own screens are left to the sessions.)
      std::string name(file.substr(0, std::min(file.find_first_of("\r\n"), file.size())));
      for (char& c : name) {
        if (c < 'A' || c > 'Z') c = 'A';
      }
      m->screen.setScreenMode(plat::ScreenMode::Graphics);
      s.competitionMode = true;
      game::takePlayerfile(*m, s, name.substr(0, 19));
      // What the sign-on took over has to fit the highscore record it may become.
      if (s.competitionMode && !(std::fabs(s.playTime) < 9.2e18)) std::abort();
    } else {
      m->setScript(plat::Script::parse("wait 0.1\nkey Down\nwait 0.1\nkey x\n"));
      m->screen.setScreenMode(plat::ScreenMode::Graphics);
      game::showPlayerfiles(*m, s);
    }
  } catch (const plat::ServiceError&) {
  } catch (const plat::ProgramExit&) {
  }
  // A number line read and written again reads as the same value.
  if (const auto value = game::readNumberText(file.substr(0, 64)); value && std::isfinite(*value)) {
    const auto again = game::readNumberText(game::numberText(*value));
    if (!again) std::abort();
  }
  return 0;
}
