// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A folder of its own for one test: a fresh name under the system's temporary folder (so tests
// running at the same time never share one), removed with everything in it at the end.
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>

namespace testsupport {

class TempDir {
 public:
  TempDir() {
    std::string name = (std::filesystem::temp_directory_path() / "kret-test-XXXXXX").string();
    if (!::mkdtemp(name.data())) throw std::runtime_error("cannot make a folder from " + name);
    path_ = name;
  }
  ~TempDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }
  // The folder as the game's search path, and a file in it as a DOS name.
  std::string searchPath() const { return path_.string() + "\\"; }
  std::string dos(const std::string& name) const { return searchPath() + name; }

  void write(const std::string& name, std::string_view data) const {
    std::ofstream(path_ / name, std::ios::binary) << data;
  }
  std::string read(const std::string& name) const {
    std::ifstream in(path_ / name, std::ios::binary);
    std::stringstream all;
    all << in.rdbuf();
    return all.str();
  }

 private:
  std::filesystem::path path_;
};

}  // namespace testsupport
