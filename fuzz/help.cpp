// SPDX-License-Identifier: GPL-3.0-or-later
// The help text of any bytes: read line by line and printed on the text screen as the viewer
// prints it, scrolling and wrapping included.
#include "fuzz_support.h"
#include "shared/help_text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static std::unique_ptr<plat::Machine> m = fuzzsupport::headlessMachine();
  m->screen.setScreenMode(plat::ScreenMode::Text);
  m->screen.clearScreen();
  for (const shared::HelpLine& line : shared::readHelpText(fuzzsupport::asText(data, size))) {
    switch (line.kind) {
      case shared::HelpLineKind::pageBreak:
        m->screen.clearScreen();
        continue;
      case shared::HelpLineKind::highlighted:
        m->screen.colour(15, 0);
        break;
      case shared::HelpLineKind::heading:
        m->screen.colour(15, 1);
        break;
      case shared::HelpLineKind::ordinary:
        m->screen.colour(7, 0);
        break;
    }
    m->screen.print(line.text);
  }
  return 0;
}
