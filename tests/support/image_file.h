// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Image files built in a test, and how to tell that the screen shows a block.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/pc/display.h"

namespace testsupport {

// An image file holding one block whose pixel (x, y) has attribute f(x, y); its data padded with
// zeros to `padTo` bytes when that is more.
template <class F>
std::string imageFile(int w, int h, F f, size_t padTo = 0) {
  std::vector<uint8_t> block(plat::Display::blockSize(w, h));
  const int b = (w + 7) / 8;
  block[0] = uint8_t(w), block[1] = uint8_t(w >> 8), block[2] = uint8_t(h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      for (int p = 0; p < 4; ++p)
        if (f(x, y) >> p & 1)
          block[4 + size_t(y) * 4 * b + size_t(p * b + x / 8)] |= uint8_t(0x80 >> (x % 8));
  if (block.size() < padTo) block.resize(padTo);
  std::string out = {
      char(0xFD), 0, char(0xA0), 0, 0, char(block.size() & 255), char(block.size() >> 8)};
  return out + std::string(block.begin(), block.end());
}

// Attribute of pixel (x, y) of the block that starts at `offset` in `buffer`.
inline int blockPixel(std::span<const uint8_t> buffer, size_t offset, int x, int y) {
  const int w = buffer[offset] | buffer[offset + 1] << 8;
  const int b = (w + 7) / 8;
  int a = 0;
  for (int p = 0; p < 4; ++p) {
    if (buffer[offset + 4 + size_t(y) * 4 * b + size_t(p * b + x / 8)] >> (7 - x % 8) & 1)
      a |= 1 << p;
  }
  return a;
}

// Whether the screen shows the block at (x, y).
inline bool showsBlock(const plat::Display& screen, std::span<const uint8_t> buffer, size_t offset,
                       int x, int y) {
  const int w = buffer[offset] | buffer[offset + 1] << 8;
  const int h = buffer[offset + 2] | buffer[offset + 3] << 8;
  for (int j = 0; j < h; ++j)
    for (int i = 0; i < w; ++i)
      if (screen.attributeAt(x + i, y + j) != blockPixel(buffer, offset, i, j)) return false;
  return true;
}

}  // namespace testsupport
