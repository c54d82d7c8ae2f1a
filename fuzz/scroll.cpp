// SPDX-License-Identifier: GPL-3.0-or-later
// Scroll text files of any bytes: read item by item and unscrambled as the player reads them.
#include "fuzz_support.h"
#include "platform/pc/errors.h"
#include "shared/scroll_items.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view file = fuzzsupport::asText(data, size);
  size_t at = 0;
  try {
    while (at < file.size()) {
      const size_t before = at;
      const std::string item = shared::readScrollItem(file, at);
      if (at <= before || at > file.size() || item.size() > shared::scrollItemMax) std::abort();
      const std::string plain = shared::unscrambleScrollItem(item);
      if (plain.size() != item.size()) std::abort();
    }
  } catch (const plat::ServiceError&) {
  }
  return 0;
}
