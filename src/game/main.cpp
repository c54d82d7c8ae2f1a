// SPDX-License-Identifier: GPL-3.0-or-later
// KRET, the game.
#include <optional>
#include <string>

#include "flow/start.h"
#include "platform/host/program.h"

int main(int argc, char** argv) {
  plat::ProgramInfo info{"kret", "Kret", "Kret: push the objects onto their destinations.", "1.02"};
  info.options.push_back(
      {"--path", "DIR", "folder of the data files, as it stands (instead of /P= or /PATH=)"});
  return plat::runProgram(
      argc, argv, info, plat::makeSdlBackend, [](plat::Machine& m, const std::string& commandLine) {
        std::optional<std::string> path;
        if (auto it = m.programOptions.find("--path"); it != m.programOptions.end()) {
          path = it->second;
        }
        game::startProgram(m, commandLine, path);
      });
}
