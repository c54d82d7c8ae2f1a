// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// File access of the highscore tables and the playerfiles: whole files read through one
// channel, and saves that never leave a file half written.
#include <string>
#include <string_view>

#include "platform/pc/files.h"

namespace game {

// The channel the score files are read and written on.
inline constexpr int scoreChannel = 1;

// The whole content of a file of records. Opening creates a missing file empty.
std::string readRecordFile(plat::Files& files, const std::string& path, int recordLength);

// The name of the temporary file a save of `path` writes first: the same name with the
// extension "new", in the same folder.
std::string temporaryName(const std::string& path);

// Makes `bytes` the content of `path`: written to the temporary file, which then takes the
// place of the old file in one step. When the writing fails (a full or read-only disk), the
// temporary file is removed, the old file stays as it was and the failure goes on to the caller.
void saveFileSafely(plat::Files& files, const std::string& path, std::string_view bytes);

}  // namespace game
