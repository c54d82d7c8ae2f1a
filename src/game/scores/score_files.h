// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// File access of the highscore tables and the playerfiles: whole files read, and saves that take
// the folder's lock, read the file as it is now, make their one change and replace it whole.
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/pc/files.h"

namespace game {

// The channel the score files are read on.
inline constexpr int scoreChannel = 1;

// The largest score file read: a table holds 12 records of 35 bytes and a playerfile four short
// lines; a file far beyond that is damaged and refused (a file error) before it is read.
// Fidelity: each reader refuses a file far larger than its format holds.
inline constexpr size_t largestScoreFile = 65536;

// The whole content of a score file; "" when it is missing. Nothing is created.
std::string readScoreFile(plat::Files& files, const std::string& path);

// One save of a score file: under the lock of its folder, `change` gets the file's content as it
// is now and gives the new content, or nothing to leave the file as it is; the new content then
// takes the place of the old in one step. Returns whether the file was written. A failure (a full
// or read-only disk) leaves the file as it was and goes on to the caller.
bool updateScoreFile(plat::Files& files, const std::string& path,
                     const std::function<std::optional<std::string>(const std::string&)>& change);

}  // namespace game
