// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The top of the game: start-up, the essential-file check and the main cycle.
#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "flow/kret_state.h"
#include "platform/pc/machine.h"

namespace game {

// The nine files the game cannot do without, in the order they are checked.
extern const std::array<const char*, 9> essentialFiles;

// The menu's colour cycle: entry i is (|sin i|, |sin i/3|, |sin i/5|) x 63 as red, green, blue.
std::array<int32_t, 32> buildColourTable();

// Reports every essential file that is missing or empty (an empty one is removed) with three
// lines on the text screen; returns false if any was missing.
bool checkEssentialFiles(plat::Machine& m, const std::string& searchPath);

// The whole program: start-up, then the main cycle until the program ends. `hostPath` is the
// data folder given with --path, used as it stands instead of the DOS-style path options.
[[noreturn]] void startProgram(plat::Machine& m, const std::string& commandLine,
                               const std::optional<std::string>& hostPath);

// One main cycle: the menu, then the tile set, the demo's field and play.
void runMainCycle(plat::Machine& m, KretState& s);

}  // namespace game
