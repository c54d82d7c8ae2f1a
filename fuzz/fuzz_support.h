// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the fuzz targets share: a folder of their own for the files an input becomes, and a
// headless machine to load pictures and draw with.
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "platform/host/headless/headless_backend.h"
#include "platform/pc/machine.h"
#include "temp_dir.h"

namespace fuzzsupport {

// A fresh folder under the system's temporary folder, removed when the run ends.
using Folder = testsupport::TempDir;

// The folder is the current one while this lives: the programs' default data folder, which
// spares every file name the look-up of the folders above it.
class InFolder {
 public:
  explicit InFolder(const Folder& folder) : before_(std::filesystem::current_path()) {
    std::filesystem::current_path(folder.path());
  }
  ~InFolder() { std::filesystem::current_path(before_); }
  InFolder(const InFolder&) = delete;
  InFolder& operator=(const InFolder&) = delete;

 private:
  std::filesystem::path before_;
};

inline std::unique_ptr<plat::Machine> headlessMachine() {
  return std::make_unique<plat::Machine>(plat::makeHeadlessBackend());
}

inline std::string_view asText(const uint8_t* data, size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

}  // namespace fuzzsupport
