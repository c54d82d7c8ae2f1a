// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The text font: code page 437 glyphs, 8 pixels wide, most significant bit leftmost.
#include <array>
#include <cstdint>
#include <string>

namespace plat::font {

// 8 x 16 glyphs for the graphics screen and the text screen.
const std::array<uint8_t, 16>& glyph16(uint8_t ch);
// 8 x 8 glyphs for the 256-colour screen.
const std::array<uint8_t, 8>& glyph8(uint8_t ch);
// The Unicode character a code page 437 byte stands for (0 shows as a blank).
char32_t toUnicode(uint8_t ch);
// UTF-8 text of one code page 437 byte.
std::string toUtf8(uint8_t ch);

}  // namespace plat::font
