// SPDX-License-Identifier: GPL-3.0-or-later
#include "demo_file.h"

namespace shared {

namespace {

bool startsMarker(char c) {
  return c == '0' || c == '1' || c == '2';
}

}  // namespace

std::string demoMarker(int fieldNumber) {
  std::string n = std::to_string(fieldNumber);
  return n.size() == 1 ? "0" + n : n;
}

bool seekDemoMarker(int fieldNumber, const std::function<bool()>& atEnd,
                    const std::function<char()>& next) {
  const std::string marker = demoMarker(fieldNumber);
  std::string k;
  // Fidelity: the demo's marker search does not read past the end of the demo file.
  while (!atEnd() && k != marker) {
    k = std::string(1, next());
    // At the very end of the file there is nothing to take along.
    if (startsMarker(k[0]) && !atEnd()) k += next();
  }
  return k == marker;
}

std::string demoStepsOf(const std::string& demoFile, int fieldNumber, bool& found) {
  size_t at = 0;
  found = seekDemoMarker(
      fieldNumber, [&] { return at >= demoFile.size(); }, [&] { return demoFile[at++]; });
  return found ? demoFile.substr(at) : std::string();
}

}  // namespace shared
