// SPDX-License-Identifier: GPL-3.0-or-later
#include "play/demo.h"

#include "shared/demo_file.h"
#include "shared/field.h"

namespace game {

namespace {
// The demo file's channel, open from the preparation to the end of the demo.
constexpr int demoChannel = 1;
constexpr double demoKeyInterval = 0.1;
}  // namespace

void prepareDemo(plat::Machine& m, KretState& s) {
  plat::Files& files = m.files;
  const bool fieldExists = s.fieldNumber <= shared::countFields(files, s.searchPath);
  files.openForReading(s.searchPath + shared::demoFileName, demoChannel, shared::largestDemoFile);
  if (!fieldExists) {
    // Fidelity: the demo on a field beyond the end of the field file (with fewer than 20 fields
    // it can pick one) ends at once.
    // A field beyond the end of the field file has no You to play with: the file is read to
    // its end, so the demo ends at its first pass as for a field without a recording.
    while (!files.endOfFile(demoChannel)) files.readCharacters(1, demoChannel);
    return;
  }
  shared::seekDemoMarker(
      s.fieldNumber, [&] { return files.endOfFile(demoChannel); },
      [&] { return files.readCharacters(1, demoChannel)[0]; });
}

std::optional<std::string> nextDemoKey(plat::Machine& m, KretState& s) {
  const bool atEnd = m.files.endOfFile(demoChannel);
  const std::string pressed = m.keys.pollKey();
  if (!pressed.empty() || atEnd) {
    s.fieldNumber = s.savedFieldNumber;
    closeDemoFile(m);
    s.moves = 0;
    s.timerRunning = false;
    return std::nullopt;
  }
  m.clock.wait(demoKeyInterval);
  return std::string(1, '\0') + m.files.readCharacters(1, demoChannel);
}

void closeDemoFile(plat::Machine& m) {
  m.files.close(demoChannel);
}

}  // namespace game
