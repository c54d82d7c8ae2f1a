// SPDX-License-Identifier: GPL-3.0-or-later
#include "screen_text.h"

#include <array>
#include <cstdint>
#include <unordered_map>

#include "platform/pc/font.h"

namespace plat {

namespace {

// Glyph bitmaps back to characters, for reading text off the graphics screens.
template <size_t N>
struct GlyphIndex {
  std::unordered_map<std::string, uint8_t> byBits;
  explicit GlyphIndex(const std::array<uint8_t, N>& (*glyph)(uint8_t)) {
    for (int c = 255; c >= 1; --c) {
      // Fidelity: reading the text grid for dump and expect never reads a solid cell (the
      // full-block character) as text.
      if (c == 0xDB) continue;  // a full block is any solid area; not read as text
      const auto& g = glyph(uint8_t(c));
      byBits[std::string(g.begin(), g.end())] = uint8_t(c);
    }
    // Blank cells read as blanks.
    byBits[std::string(N, '\0')] = ' ';
  }
};

}  // namespace

std::string textRow(const Display& screen, int row) {
  if (screen.mode() == ScreenMode::Text) {
    if (row < 1 || row > 25) return {};
    std::string line;
    for (int col = 1; col <= 80; ++col) {
      uint8_t ch = screen.textCell(row, col).ch;
      line += ch == 0 || ch == 0xFF ? std::string(" ") : font::toUtf8(ch);
    }
    return line;
  }
  if (row < 1 || row > screen.textRows()) return {};
  static const GlyphIndex<16> index16(&font::glyph16);
  static const GlyphIndex<8> index8(&font::glyph8);
  const int ch = screen.cellHeight();
  const auto& index = ch == 16 ? index16.byBits : index8.byBits;
  const int top = (row - 1) * ch;
  std::string line;
  std::string bits(size_t(ch), '\0');
  for (int col = 0; col < screen.textColumns(); ++col) {
    int ink = 0;
    bool glyphLike = true;
    for (int y = 0; y < ch && glyphLike; ++y) {
      const uint8_t* p = screen.attributeRow(top + y) + col * 8;
      uint8_t b = 0;
      for (int x = 0; x < 8; ++x) {
        if (p[x] == 0) continue;
        if (ink != 0 && p[x] != ink) glyphLike = false;
        ink = p[x];
        b |= uint8_t(0x80 >> x);
      }
      bits[size_t(y)] = char(b);
    }
    auto it = glyphLike ? index.find(bits) : index.end();
    line += it == index.end() ? std::string(" ") : font::toUtf8(it->second);
  }
  return line;
}

std::vector<std::string> textGrid(const Display& screen) {
  std::vector<std::string> lines;
  const int rows = screen.mode() == ScreenMode::Text ? 25 : screen.textRows();
  for (int row = 1; row <= rows; ++row) lines.push_back(textRow(screen, row));
  return lines;
}

}  // namespace plat
