// SPDX-License-Identifier: GPL-3.0-or-later
#include "text_input.h"

#include <algorithm>
#include <array>

namespace plat {

namespace {

// Code page 437 from 0x80 on; 0 marks the box-drawing block, which has no typed characters.
constexpr std::array<char16_t, 128> kCp437High{
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,                          // 80
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,                          //
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,                          // 90
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,                          //
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,                          // A0
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,                          //
    0,      0,      0,      0,      0,      0,      0,      0,      0, 0, 0, 0, 0, 0, 0, 0,  // B0
    0,      0,      0,      0,      0,      0,      0,      0,      0, 0, 0, 0, 0, 0, 0, 0,  // C0
    0,      0,      0,      0,      0,      0,      0,      0,      0, 0, 0, 0, 0, 0, 0, 0,  // D0
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,                          // E0
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,                          //
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,                          // F0
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,                          //
};

}  // namespace

unsigned char cp437FromUnicode(char32_t codePoint) {
  if (codePoint >= 0x20 && codePoint < 0x7f) return static_cast<unsigned char>(codePoint);
  if (codePoint < 0xa0) return 0;
  auto it = std::find(kCp437High.begin(), kCp437High.end(), static_cast<char16_t>(codePoint));
  if (codePoint > 0xffff || it == kCp437High.end()) return 0;
  return static_cast<unsigned char>(0x80 + (it - kCp437High.begin()));
}

std::vector<std::string> textKeys(const char* utf8) {
  std::vector<std::string> keys;
  const auto* p = reinterpret_cast<const unsigned char*>(utf8);
  while (*p) {
    char32_t cp = *p;
    int extra = 0;
    if (cp >= 0xf0) {
      cp &= 0x07, extra = 3;
    } else if (cp >= 0xe0) {
      cp &= 0x0f, extra = 2;
    } else if (cp >= 0xc0) {
      cp &= 0x1f, extra = 1;
    } else if (cp >= 0x80) {
      cp = 0;  // a stray continuation byte
    }
    ++p;
    for (; extra > 0 && (*p & 0xc0) == 0x80; --extra, ++p) cp = (cp << 6) | (*p & 0x3f);
    if (extra > 0) cp = 0;  // cut short
    if (unsigned char ch = cp437FromUnicode(cp)) keys.emplace_back(1, char(ch));
  }
  return keys;
}

}  // namespace plat
