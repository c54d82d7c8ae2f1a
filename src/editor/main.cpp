// SPDX-License-Identifier: GPL-3.0-or-later
// GRIDPAD, the field editor.
#include "platform/host/program.h"
#include "screens.h"

int main(int argc, char** argv) {
  plat::ProgramInfo info{"gridpad", "Gridpad", "Gridpad: the field editor of Kret.", "1.02"};
  return plat::runProgram(argc, argv, info, plat::makeSdlBackend,
                          [](plat::Machine& m, const std::string&) { editor::runEditor(m); });
}
