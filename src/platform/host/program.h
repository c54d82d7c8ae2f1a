// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A program's start on the host: the platform's "--" options, the backend (a window or
// headless), the script, and the exit status.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/pc/machine.h"

namespace plat {

// Platform options of both programs (those beginning with "--"); the rest is the program's own
// command line, joined with blanks as the PC's command tail.
struct ProgramInfo {
  std::string name;     // "kret"
  std::string title;    // window title
  std::string summary;  // one line for --help
  std::string version;
  // Extra lines of --help: the program's own command line and keys.
  std::string details = {};
  WindowIcon icon = {};
  // The machine can have an FM sound card (--no-fm takes it out).
  bool fmCard = false;
  // The program's own "--NAME VALUE" options: taken out with the platform's and handed to the
  // program in Machine::programOptions instead of its command line.
  struct Option {
    std::string name;   // "--path"
    std::string value;  // "DIR", for --help
    std::string help;
  };
  std::vector<Option> options = {};
};

// Builds the machine from the platform options and runs `program`. Returns the exit status:
// the program's, 0 at the end of a script, 2 for a bad option or script line, 3 for a failed
// expect or until, 1 for a service failure that the program did not handle, and 4 when the
// program ended with expect or until lines of the script not yet run.
// `windowBackend` makes the backend of a real window (makeWindowBackend).
using WindowBackendFactory = std::unique_ptr<Backend> (*)(const std::string& title);
int runProgram(int argc, char** argv, const ProgramInfo& info, WindowBackendFactory windowBackend,
               const std::function<void(Machine&, const std::string& commandLine)>& program);

// The window backend, loaded from its module on first use (a headless run never loads it).
std::unique_ptr<Backend> makeWindowBackend(const std::string& title);

}  // namespace plat
