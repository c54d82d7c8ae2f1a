// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Screen texts with double-line box characters, written readably here and printed as the code
// page 437 characters the font has.
#include <string>
#include <string_view>

namespace game {

// Turns the box characters ╔ ╗ ╚ ╝ ═ ║ ╡ ╞ of a UTF-8 text into their code page 437 bytes;
// everything else is kept.
std::string boxText(std::string_view utf8);
// `text` `count` times.
std::string repeated(std::string_view text, int count);

}  // namespace game
