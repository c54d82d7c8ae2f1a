// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Whole files in and out, for the data tool.
#include <string>

namespace tools {

// Throws std::runtime_error naming the file when it cannot be read.
std::string readFile(const std::string& path);
// Writes all bytes ("-" is standard output); throws std::runtime_error on failure.
void writeFile(const std::string& path, const std::string& bytes);

}  // namespace tools
