// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Typed text as the PC keyboard gives it: one key per character, in code page 437.
#include <string>
#include <vector>

namespace plat {

// The keys that a text input event carries: one per character, in code page 437. Characters
// that code page 437 lacks are dropped.
std::vector<std::string> textKeys(const char* utf8);

// The code page 437 character of a Unicode code point, or 0 when it has none (or is a
// control character).
unsigned char cp437FromUnicode(char32_t codePoint);

}  // namespace plat
