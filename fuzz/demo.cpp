// SPDX-License-Identifier: GPL-3.0-or-later
// The demo file of any bytes: the marker search for every field the demo can choose and a few
// beyond, and the steps it would play.
#include "fuzz_support.h"
#include "shared/demo_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string file(fuzzsupport::asText(data, size));
  for (int n = 1; n <= shared::demoFieldCount + 11; ++n) {
    bool found = false;
    const std::string steps = shared::demoStepsOf(file, n, found);
    if (steps.size() > file.size() || (!found && !steps.empty())) std::abort();
  }
  return 0;
}
