// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Small text helpers of the data tool's readers.
#include <string>

namespace tools {

// The text without the blanks, tabs and carriage returns around it.
inline std::string trim(const std::string& s) {
  const size_t a = s.find_first_not_of(" \t\r");
  if (a == std::string::npos) return "";
  const size_t b = s.find_last_not_of(" \t\r");
  return s.substr(a, b - a + 1);
}

}  // namespace tools
