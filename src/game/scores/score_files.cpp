// SPDX-License-Identifier: GPL-3.0-or-later
#include "scores/score_files.h"

namespace game {

std::string readScoreFile(plat::Files& files, const std::string& path) {
  return files.readForSave(path, largestScoreFile);
}

// Fidelity: two copies of the game: every save takes the folder's lock, reads the file again
// under it and replaces it (saves never leave a file half written).
bool updateScoreFile(plat::Files& files, const std::string& path,
                     const std::function<std::optional<std::string>(const std::string&)>& change) {
  const plat::FolderLock lock = files.lockFolderOf(path);
  const std::optional<std::string> bytes = change(readScoreFile(files, path));
  if (!bytes) return false;
  files.saveWhole(path, *bytes);
  return true;
}

}  // namespace game
