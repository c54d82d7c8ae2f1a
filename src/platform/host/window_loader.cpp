// SPDX-License-Identifier: GPL-3.0-or-later
// Loads the window backend from its module on first use. The module lies beside this library
// (in the build tree and where it is installed); KRET_WINDOW_MODULE names another.
#include <dlfcn.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/host/program.h"
#include "platform/pc/errors.h"

namespace plat {

namespace {

using Factory = Backend* (*)(const char* title);

std::string modulePath() {
  if (const char* given = std::getenv("KRET_WINDOW_MODULE"); given && *given) return given;
  Dl_info self{};
  if (dladdr(reinterpret_cast<void*>(&makeWindowBackend), &self) && self.dli_fname) {
    return (std::filesystem::path(self.dli_fname).parent_path() / "kret-sdl.so").string();
  }
  return "kret-sdl.so";
}

Factory loadFactory() {
  // Loaded once and kept: its code runs as long as any backend it made.
  static Factory factory = nullptr;
  if (factory) return factory;
  const std::string path = modulePath();
  void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
#if !KRET_WINDOW_MODULE_BUILT
  if (!module && !std::getenv("KRET_WINDOW_MODULE")) {
    throw CannotRun(
        "this build has no window (it was made without SDL); --headless runs without one");
  }
#endif
  if (!module) throw ServiceError("screen", std::string("no window backend: ") + dlerror());
  factory = reinterpret_cast<Factory>(dlsym(module, "kretCreateWindowBackend"));
  if (!factory) throw ServiceError("screen", "no window backend in " + path);
  return factory;
}

}  // namespace

std::unique_ptr<Backend> makeWindowBackend(const std::string& title) {
  return std::unique_ptr<Backend>(loadFactory()(title.c_str()));
}

}  // namespace plat
