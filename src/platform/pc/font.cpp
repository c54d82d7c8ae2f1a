// SPDX-License-Identifier: GPL-3.0-or-later
// UTF-8 text of code page 437 bytes. The glyph tables and toUnicode are generated at build time
// (see host/fontgen/fontgen.cpp).
#include "platform/pc/font.h"

namespace plat::font {

std::string toUtf8(uint8_t ch) {
  const char32_t c = toUnicode(ch);
  std::string out;
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    // Every character of the code page lies in the Basic Multilingual Plane.
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
  return out;
}

}  // namespace plat::font
