// SPDX-License-Identifier: GPL-3.0-or-later
// GRIDPAD, the field editor.
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "platform/host/program.h"
#include "platform/pc/errors.h"
#include "program_icon.h"
#include "screens.h"

// Describes the program to the host layer (name, option, key help, icon) and hands runProgram a
// callback that starts the editor. The description is complete before that call, and the callback
// then looks up the folder option in the machine's programOptions. Control does not come back from
// the editor: runEditor leaves only by an exception.
int main(int argc, char** argv) {
  plat::ProgramInfo info{"gridpad", "Gridpad", "Gridpad: the field editor of Kret.", KRET_VERSION};
  // Fidelity: gridpad takes --path DIR (the folder to work in, instead of the current one).
  info.options.push_back(
      {"--path", "DIR", "folder of krettot.fld and set1.img (else the current one)"});
  info.details =
      "Gridpad edits krettot.fld with the tiles of set1.img; a missing krettot.fld is\n"
      "created empty.\n"
      "\n"
      "Keys:\n"
      "  in the menu       cursor keys up and down choose, Enter runs the entry\n"
      "  in Edit field     cursor keys move the cursor; F1 wall, F2 floor, F3 object,\n"
      "                    F4 destination, F5 You, F6 outside; Esc back to the menu\n"
      "  in the window     Alt+Enter or F11 switches between window and full screen\n"
      "  game controller   D-pad and left stick: cursor keys; A Enter, B Esc\n";
  info.icon = programIcon();
  return plat::runProgram(
      argc, argv, info, plat::makeWindowBackend, [](plat::Machine& m, const std::string&) {
        if (auto it = m.programOptions.find("--path"); it != m.programOptions.end()) {
          // The error_code form reports a bad folder here instead of throwing filesystem_error, so
          // the user gets a plain message. The change must come before runEditor, which opens the
          // field file during start-up.
          std::error_code failed;
          std::filesystem::current_path(it->second, failed);
          if (failed) {
            std::fprintf(stderr, "gridpad: cannot work in %s: %s\n", it->second.c_str(),
                         failed.message().c_str());
            throw plat::ProgramExit{2};
          }
        }
        editor::runEditor(m);
      });
}
