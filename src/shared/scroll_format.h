// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The scrambling constants of the scroll text files, shared by the game's player and the tool
// that writes the files: the stored code s at position i (from 1) stands for the character
// s + scrollK1 - floor(scrollK2 * sin i), sin in single precision.
#include <cmath>
#include <cstddef>
#include <cstdint>

namespace shared {

// The largest scroll text read: thousands of lines, hours of scrolling (Fidelity: each reader
// refuses a file far larger than its format holds).
inline constexpr int64_t largestScrollText = 1 << 20;

constexpr int scrollK1 = -77;
constexpr int scrollK2 = 23;

// floor(k2 * sin i) for position i (from 1), in single precision as the player computes it.
inline int scrollWobble(size_t position, int k2 = scrollK2) {
  return int(std::floor(float(k2) * std::sin(float(position))));
}

}  // namespace shared
