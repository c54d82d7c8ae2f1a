// SPDX-License-Identifier: GPL-3.0-or-later
#include "file_io.h"

#include <cstdio>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace tools {

// Moves whole files between disk and memory as unchanged bytes, since the streams are opened in
// binary mode: readFile gathers the content into one string, and writeFile replaces an existing
// file or, for "-", sends the bytes to stdout.
std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void writeFile(const std::string& path, const std::string& bytes) {
  if (path == "-") {
    std::fwrite(bytes.data(), 1, bytes.size(), stdout);
    return;
  }
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) throw std::runtime_error("cannot write " + path);
  out.write(bytes.data(), std::streamsize(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path);
}

}  // namespace tools
