// SPDX-License-Identifier: GPL-3.0-or-later
#include "scores/box_text.h"

#include <array>
#include <utility>

namespace game {

// Prepares box-drawing texts by scanning the bytes and swapping each listed three-byte sequence
// for one byte, so "╔═" shrinks from six bytes to two, while other bytes pass through singly.
std::string boxText(std::string_view utf8) {
  static constexpr std::array<std::pair<std::string_view, char>, 8> boxCharacters = {{
      {"╔", char(201)},
      {"╗", char(187)},
      {"╚", char(200)},
      {"╝", char(188)},
      {"═", char(205)},
      {"║", char(186)},
      {"╡", char(181)},
      {"╞", char(198)},
  }};
  std::string out;
  for (size_t i = 0; i < utf8.size();) {
    bool replaced = false;
    for (const auto& [from, to] : boxCharacters) {
      if (utf8.substr(i, from.size()) == from) {
        out += to;
        i += from.size();
        replaced = true;
        break;
      }
    }
    if (!replaced) out += utf8[i++];
  }
  return out;
}

// A count of zero or less gives an empty text.
std::string repeated(std::string_view text, int count) {
  std::string out;
  for (int i = 0; i < count; ++i) out += text;
  return out;
}

}  // namespace game
