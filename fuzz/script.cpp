// SPDX-License-Identifier: GPL-3.0-or-later
// Scripts of any bytes: read and checked line by line, and their key names looked up.
#include "platform/host/script.h"

#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(fuzzsupport::asText(data, size));
  try {
    const auto script = plat::Script::parse(text);
    script->firstUnreadCheck();
  } catch (const plat::ScriptError& e) {
    if (e.line < 0) std::abort();
  }
  plat::keyForName(text.substr(0, 16));
  return 0;
}
