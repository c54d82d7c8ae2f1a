// SPDX-License-Identifier: GPL-3.0-or-later
// KRET, the game.
#include <optional>
#include <string>

#include "flow/start.h"
#include "platform/host/program.h"
#include "program_icon.h"

// Describes the program to the platform layer, then hands it the callback that starts the game.
// The description must be complete before runProgram gets it. The callback receives the machine
// and the command line, adds the data folder if one was given, and enters startProgram, which
// never returns.
int main(int argc, char** argv) {
  plat::ProgramInfo info{"kret", "Kret", "Kret: push the objects onto their destinations.",
                         KRET_VERSION};
  // The callback below looks the option up by this same name, so the two must match.
  info.options.push_back(
      {"--path", "DIR", "the data folder, as it stands (wins over /P= and /PATH=)"});
  info.details =
      "The game's own options, as in MS-DOS (letters in any case, may be written together):\n"
      "  /?, /H, /HELP     print the game's own help text and exit\n"
      "  /P=DIR, /PATH=DIR folder of the data files (/P= wins when both are given)\n"
      "  /NOSB             no sound effects on the FM card: every sound from the speaker\n"
      "\n"
      "Keys:\n"
      "  in play           cursor keys move the You, S sound on and off, R restart the\n"
      "                    field, Esc leave the field, Q quit\n"
      "  in the menu       cursor keys up and down choose, Enter runs the entry, Q quits\n"
      "  in the window     Alt+Enter or F11 switches between window and full screen\n"
      "  game controller   D-pad and left stick: cursor keys; A Enter, B Esc, Back S\n";
  info.icon = programIcon();
  info.fmCard = true;
  return plat::runProgram(argc, argv, info, plat::makeWindowBackend,
                          [](plat::Machine& m, const std::string& commandLine) {
                            // Stays empty without --path, and startProgram then takes the folder
                            // from the command line; an empty DIR still counts as given and
                            // becomes "./".
                            std::optional<std::string> path;
                            if (auto it = m.programOptions.find("--path");
                                it != m.programOptions.end()) {
                              path = it->second;
                            }
                            game::startProgram(m, commandLine, path);
                          });
}
