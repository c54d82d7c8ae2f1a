// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The game's DOS-style command line: /?, /H..., /P=, /PATH=, /NOSB.
#include <array>
#include <string>
#include <string_view>

namespace game {

struct CommandLine {
  bool help = false;         // "/?" or any option beginning with "/H"
  bool noSoundCard = false;  // "/NOSB"
  std::string searchPath;    // always ends in "\"
};

// Reads the command tail as the game always has: upper case, options written together taken
// apart, "/P=" before "/PATH=", ".\" when no path is given.
CommandLine readCommandLine(std::string_view text);

// The five lines printed for "/?".
extern const std::array<const char*, 5> commandLineHelp;

}  // namespace game
