// SPDX-License-Identifier: GPL-3.0-or-later
// Build-time generator of the code page 437 font tables.
//
//   kret_fontgen <unifont.hex> <font8x8.txt> <output.cpp>
//   kret_fontgen --excerpt <unifont.hex> <output.hex>
//
// The second form cuts from a full Unifont the lines of the code points the tables use: the
// pinned copy the build reads (unifont_cp437.hex beside font.cmake), so that the font is the
// same on every machine. Lines starting with '#' are comments.
//
// The 8 x 16 glyphs come from GNU Unifont (one "XXXX:" line per code point, 32 hex digits for an
// 8 x 16 glyph, 64 for a 16 x 16 one). The 8 x 8 glyphs come from font8x8.txt where it has a
// block for the byte; the line and block characters are drawn here; every other byte gets its
// 8 x 16 glyph shrunk to 8 rows. The output defines glyph16, glyph8 and toUnicode of
// platform/font.h.
#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using Glyph16 = std::array<uint8_t, 16>;
using Glyph8 = std::array<uint8_t, 8>;

// The IBM PC character set: byte -> Unicode. Byte 0 is blank.
constexpr std::array<char32_t, 256> kCp437 = {
    // 0x00
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,  //
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,  //
    // 0x10
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,  //
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,  //
    // 0x20 .. 0x7E are ASCII (filled in below), 0x7F is the house
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,       //
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,       //
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,       //
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,       //
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,       //
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x2302,  //
    // 0x80
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,  //
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,  //
    // 0x90
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,  //
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,  //
    // 0xA0
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,  //
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,  //
    // 0xB0
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,  //
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,  //
    // 0xC0
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,  //
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,  //
    // 0xD0
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,  //
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,  //
    // 0xE0
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,  //
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,  //
    // 0xF0
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,  //
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,  //
};

char32_t unicodeOf(int byte) {
  if (byte >= 0x20 && byte <= 0x7E) return static_cast<char32_t>(byte);
  return kCp437[byte];
}

// Bytes whose glyph is blank in both sizes.
bool isBlank(int byte) {
  return byte == 0x00 || byte == 0x20 || byte == 0xFF;
}

[[noreturn]] void fail(const std::string& message) {
  throw std::runtime_error(message);
}

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// Squeezes a 16-pixel row into 8 by OR-ing neighbouring pixel pairs.
uint8_t squeezeRow(unsigned row16) {
  uint8_t out = 0;
  for (int x = 0; x < 8; ++x) {
    if ((row16 >> (14 - 2 * x)) & 3u) out |= static_cast<uint8_t>(0x80 >> x);
  }
  return out;
}

// Reads the Unifont glyphs of the wanted code points.
std::map<char32_t, Glyph16> readUnifont(const std::string& path, const std::set<char32_t>& wanted) {
  std::ifstream in(path);
  if (!in) fail("cannot open " + path);
  std::map<char32_t, Glyph16> glyphs;
  std::string line;
  int lineNumber = 0;
  while (std::getline(in, line)) {
    ++lineNumber;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    const auto colon = line.find(':');
    if (colon == std::string::npos) fail(path + ":" + std::to_string(lineNumber) + ": no ':'");
    char32_t code = 0;
    for (std::size_t i = 0; i < colon; ++i) {
      const int v = hexDigit(line[i]);
      if (v < 0 || colon > 6) fail(path + ":" + std::to_string(lineNumber) + ": bad code point");
      code = code * 16 + static_cast<char32_t>(v);
    }
    if (!wanted.contains(code)) continue;
    const std::string digits = line.substr(colon + 1);
    if (digits.size() != 32 && digits.size() != 64) {
      fail(path + ":" + std::to_string(lineNumber) + ": expected 32 or 64 hex digits");
    }
    std::vector<int> values;
    for (char c : digits) {
      const int v = hexDigit(c);
      if (v < 0) fail(path + ":" + std::to_string(lineNumber) + ": bad hex digit");
      values.push_back(v);
    }
    Glyph16 glyph{};
    if (digits.size() == 32) {
      for (int y = 0; y < 16; ++y)
        glyph[y] = static_cast<uint8_t>(values[2 * y] * 16 + values[2 * y + 1]);
    } else {
      // A wide glyph: shrink it to half its width.
      for (int y = 0; y < 16; ++y) {
        unsigned row = 0;
        for (int k = 0; k < 4; ++k) row = row * 16 + static_cast<unsigned>(values[4 * y + k]);
        glyph[y] = squeezeRow(row);
      }
    }
    glyphs[code] = glyph;
  }
  return glyphs;
}

// Reads font8x8.txt: blocks of a header line "0xNN ..." and 8 rows of '#' and '.'.
// Empty lines and lines starting with "//" are skipped.
std::map<int, Glyph8> readFont8x8(const std::string& path) {
  std::ifstream in(path);
  if (!in) fail("cannot open " + path);
  std::map<int, Glyph8> glyphs;
  std::string line;
  int lineNumber = 0;
  int current = -1;  // the byte whose block is being read, -1 between blocks
  int rows = 0;
  Glyph8 glyph{};
  auto where = [&] { return path + ":" + std::to_string(lineNumber) + ": "; };
  while (std::getline(in, line)) {
    ++lineNumber;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line.starts_with("//")) continue;
    if (line.starts_with("0x")) {
      if (current >= 0)
        fail(where() + "block of 0x" + line.substr(2, 2) + " starts inside another");
      const int high = line.size() >= 4 ? hexDigit(line[2]) : -1;
      const int low = line.size() >= 4 ? hexDigit(line[3]) : -1;
      if (high < 0 || low < 0 || (line.size() > 4 && line[4] != ' ')) {
        fail(where() + "a block starts with \"0xNN\", two hex digits");
      }
      const int code = high * 16 + low;
      if (glyphs.contains(code)) fail(where() + "character given twice");
      current = code;
      rows = 0;
      glyph = {};
      continue;
    }
    if (current < 0) fail(where() + "glyph row outside a block");
    if (line.size() != 8 || line.find_first_not_of("#.") != std::string::npos) {
      fail(where() + "a glyph row is 8 characters of '#' and '.'");
    }
    uint8_t bits = 0;
    for (int x = 0; x < 8; ++x) {
      if (line[x] == '#') bits |= static_cast<uint8_t>(0x80 >> x);
    }
    glyph[rows++] = bits;
    if (rows == 8) {
      glyphs[current] = glyph;
      current = -1;
    }
  }
  if (current >= 0) fail(path + ": the last block has fewer than 8 rows");
  for (int c = 0x20; c <= 0x7E; ++c) {
    if (!glyphs.contains(c)) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "0x%02X", c);
      fail(path + ": no glyph for " + hex);
    }
  }
  return glyphs;
}

// Line characters 0xB3..0xDA: the line style (0 none, 1 single, 2 double) of the arms going
// up, down, left and right from the middle of the cell.
struct Arms {
  int up, down, left, right;
};
constexpr std::array<Arms, 0xDA - 0xB3 + 1> kLineArms = {{
    {1, 1, 0, 0}, {1, 1, 1, 0}, {1, 1, 2, 0}, {2, 2, 1, 0},  // B3 B4 B5 B6
    {0, 2, 1, 0}, {0, 1, 2, 0}, {2, 2, 2, 0}, {2, 2, 0, 0},  // B7 B8 B9 BA
    {0, 2, 2, 0}, {2, 0, 2, 0}, {2, 0, 1, 0}, {1, 0, 2, 0},  // BB BC BD BE
    {0, 1, 1, 0}, {1, 0, 0, 1}, {1, 0, 1, 1}, {0, 1, 1, 1},  // BF C0 C1 C2
    {1, 1, 0, 1}, {0, 0, 1, 1}, {1, 1, 1, 1}, {1, 1, 0, 2},  // C3 C4 C5 C6
    {2, 2, 0, 1}, {2, 0, 0, 2}, {0, 2, 0, 2}, {2, 0, 2, 2},  // C7 C8 C9 CA
    {0, 2, 2, 2}, {2, 2, 0, 2}, {0, 0, 2, 2}, {2, 2, 2, 2},  // CB CC CD CE
    {1, 0, 2, 2}, {2, 0, 1, 1}, {0, 1, 2, 2}, {0, 2, 1, 1},  // CF D0 D1 D2
    {2, 0, 0, 1}, {1, 0, 0, 2}, {0, 1, 0, 2}, {0, 2, 0, 1},  // D3 D4 D5 D6
    {2, 2, 1, 1}, {1, 1, 2, 2}, {1, 0, 1, 0}, {0, 1, 0, 1},  // D7 D8 D9 DA
}};

// Draws a line character into an 8 x 8 cell. Single lines run through row 3 / column 3, double
// lines through rows 2 and 4 / columns 2 and 4.
Glyph8 drawLines(const Arms& a) {
  Glyph8 g{};
  auto set = [&](int x, int y) { g[y] |= static_cast<uint8_t>(0x80 >> x); };
  auto hline = [&](int y, int x0, int x1) {
    for (int x = x0; x <= x1; ++x) set(x, y);
  };
  auto vline = [&](int x, int y0, int y1) {
    for (int y = y0; y <= y1; ++y) set(x, y);
  };
  const int hs = std::max(a.left, a.right);
  const int vs = std::max(a.up, a.down);
  auto places = [](int style) { return style == 2 ? std::vector<int>{2, 4} : std::vector<int>{3}; };

  if (hs == 2 && vs == 2) {
    // Double meets double: the lines go round the corners between the arms.
    const bool u = a.up, d = a.down, l = a.left, r = a.right;
    if (l) hline(2, 0, 2), hline(4, 0, 2);
    if (r) hline(2, 4, 7), hline(4, 4, 7);
    if (u) vline(2, 0, 2), vline(4, 0, 2);
    if (d) vline(2, 4, 7), vline(4, 4, 7);
    if (!u) hline(2, 2, 4);
    if (!d) hline(4, 2, 4);
    if (!l) vline(2, 2, 4);
    if (!r) vline(4, 2, 4);
    return g;
  }
  // Otherwise a line stops at the nearer perpendicular line when that one runs on through the
  // cell, and at the farther one when it ends here, so that corners close.
  const std::vector<int> cols = places(vs);
  const std::vector<int> rows = places(hs);
  const bool vThrough = a.up && a.down;
  const bool hThrough = a.left && a.right;
  if (hs) {
    const int x0 = a.left ? 0 : (vThrough ? cols.back() : cols.front());
    const int x1 = a.right ? 7 : (vThrough ? cols.front() : cols.back());
    for (int y : rows) hline(y, x0, x1);
  }
  if (vs) {
    const int y0 = a.up ? 0 : (hThrough ? rows.back() : rows.front());
    const int y1 = a.down ? 7 : (hThrough ? rows.front() : rows.back());
    for (int x : cols) vline(x, y0, y1);
  }
  return g;
}

// Shade and block characters in 8 x 8.
std::optional<Glyph8> drawBlock(int byte) {
  Glyph8 g{};
  for (int y = 0; y < 8; ++y) {
    const bool odd = y % 2;
    switch (byte) {
      case 0xB0:
        g[y] = odd ? 0x22 : 0x88;
        break;
      case 0xB1:
        g[y] = odd ? 0x55 : 0xAA;
        break;
      case 0xB2:
        g[y] = odd ? 0xDD : 0x77;
        break;
      case 0xDB:
        g[y] = 0xFF;
        break;
      case 0xDC:
        g[y] = y >= 4 ? 0xFF : 0x00;
        break;
      case 0xDD:
        g[y] = 0xF0;
        break;
      case 0xDE:
        g[y] = 0x0F;
        break;
      case 0xDF:
        g[y] = y < 4 ? 0xFF : 0x00;
        break;
      default:
        return std::nullopt;
    }
  }
  return g;
}

// Shrinks a 16-row glyph to 8 rows: rows are merged pairwise (OR) where they differ least,
// so blank margins go first and thin strokes and gaps between them survive.
Glyph8 shrink(const Glyph16& tall) {
  std::vector<uint8_t> rows(tall.begin(), tall.end());
  while (rows.size() > 8) {
    std::size_t best = 0;
    int bestCost = 1 << 30;
    for (std::size_t i = 0; i + 1 < rows.size(); ++i) {
      int cost = std::popcount(static_cast<unsigned>(rows[i] ^ rows[i + 1])) * 64;
      // Among equal merges take the one farthest from the middle, keeping the shape centred.
      const int mid2 = static_cast<int>(rows.size()) - 2;
      cost -= std::abs(2 * static_cast<int>(i) - mid2);
      if (cost < bestCost) bestCost = cost, best = i;
    }
    rows[best] |= rows[best + 1];
    rows.erase(rows.begin() + static_cast<std::ptrdiff_t>(best) + 1);
  }
  Glyph8 g{};
  std::copy(rows.begin(), rows.end(), g.begin());
  return g;
}

template <std::size_t N>
void writeGlyph(std::ostream& out, const std::array<uint8_t, N>& g) {
  out << "{";
  for (std::size_t i = 0; i < N; ++i) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "0x%02X", g[i]);
    out << (i ? ", " : "") << buf;
  }
  out << "}";
}

// The code points whose Unifont glyphs the tables use.
std::set<char32_t> wantedCodePoints() {
  std::set<char32_t> wanted;
  for (int b = 0; b < 256; ++b) {
    if (!isBlank(b)) wanted.insert(unicodeOf(b));
  }
  return wanted;
}

void excerpt(const std::string& hexPath, const std::string& outPath) {
  const std::set<char32_t> wanted = wantedCodePoints();
  std::ifstream in(hexPath);
  if (!in) fail("cannot open " + hexPath);
  std::ofstream out(outPath, std::ios::binary | std::ios::trunc);
  out << "# SPDX-License-Identifier: GPL-2.0-or-later WITH Font-exception-2.0 OR OFL-1.1\n"
         "# The GNU Unifont glyphs of the code page 437 characters, cut from a full unifont.hex "
         "by\n"
         "# kret_fontgen --excerpt. GNU Unifont: GPL-2.0-or-later with the GNU font embedding\n"
         "# exception, or SIL Open Font License 1.1; https://unifoundry.com/unifont/\n";
  std::string line;
  size_t kept = 0;
  while (std::getline(in, line)) {
    const auto colon = line.find(':');
    if (line.empty() || line[0] == '#' || colon == std::string::npos) continue;
    if (wanted.contains(static_cast<char32_t>(std::stoul(line.substr(0, colon), nullptr, 16)))) {
      out << line << "\n";
      ++kept;
    }
  }
  if (kept != wanted.size()) fail(hexPath + ": not every code point of the font is there");
  if (!out) fail("cannot write " + outPath);
}

void run(const std::string& hexPath, const std::string& txtPath, const std::string& outPath) {
  const std::set<char32_t> wanted = wantedCodePoints();
  const auto unifont = readUnifont(hexPath, wanted);
  const auto small = readFont8x8(txtPath);

  std::array<Glyph16, 256> tall{};
  std::array<Glyph8, 256> low{};
  for (int b = 0; b < 256; ++b) {
    if (isBlank(b)) continue;
    const auto it = unifont.find(unicodeOf(b));
    if (it == unifont.end()) {
      char buf[64];
      std::snprintf(buf, sizeof buf, "no glyph for U+%04X (byte 0x%02X)",
                    static_cast<unsigned>(unicodeOf(b)), b);
      fail(hexPath + ": " + buf);
    }
    tall[b] = it->second;
    if (const auto s = small.find(b); s != small.end()) {
      low[b] = s->second;
    } else if (b >= 0xB3 && b <= 0xDA) {
      low[b] = drawLines(kLineArms[b - 0xB3]);
    } else if (const auto block = drawBlock(b)) {
      low[b] = *block;
    } else {
      low[b] = shrink(tall[b]);
    }
  }

  std::ostringstream out;
  out << "// Generated by kret_fontgen from GNU Unifont and font8x8.txt. Do not edit.\n"
         "#include \"platform/pc/font.h\"\n\n"
         "namespace plat::font {\n"
         "namespace {\n\n"
         "constexpr std::array<std::array<uint8_t, 16>, 256> kGlyphs16 = {{\n";
  for (int b = 0; b < 256; ++b) {
    out << "    ";
    writeGlyph(out, tall[b]);
    out << ",\n";
  }
  out << "}};\n\n"
         "constexpr std::array<std::array<uint8_t, 8>, 256> kGlyphs8 = {{\n";
  for (int b = 0; b < 256; ++b) {
    out << "    ";
    writeGlyph(out, low[b]);
    out << ",\n";
  }
  out << "}};\n\n"
         "constexpr std::array<char32_t, 256> kUnicode = {\n";
  for (int b = 0; b < 256; ++b) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "0x%04X,", static_cast<unsigned>(unicodeOf(b)));
    out << (b % 8 ? " " : "    ") << buf << (b % 8 == 7 ? "\n" : "");
  }
  out << "};\n\n"
         "}  // namespace\n\n"
         "const std::array<uint8_t, 16>& glyph16(uint8_t ch) { return kGlyphs16[ch]; }\n"
         "const std::array<uint8_t, 8>& glyph8(uint8_t ch) { return kGlyphs8[ch]; }\n"
         "char32_t toUnicode(uint8_t ch) { return kUnicode[ch]; }\n\n"
         "}  // namespace plat::font\n";

  // Write to a temporary name first so that a failed run leaves no half-written table.
  const std::string tmpPath = outPath + ".tmp";
  {
    std::ofstream file(tmpPath, std::ios::binary | std::ios::trunc);
    if (!file) fail("cannot write " + tmpPath);
    file << out.str();
    if (!file) fail("cannot write " + tmpPath);
  }
  if (std::rename(tmpPath.c_str(), outPath.c_str()) != 0) fail("cannot rename to " + outPath);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::cerr << "usage: kret_fontgen <unifont.hex> <font8x8.txt> <output.cpp>\n"
                 "       kret_fontgen --excerpt <unifont.hex> <output.hex>\n";
    return 2;
  }
  try {
    if (std::string(argv[1]) == "--excerpt") {
      excerpt(argv[2], argv[3]);
    } else {
      run(argv[1], argv[2], argv[3]);
    }
  } catch (const std::exception& e) {
    std::cerr << "kret_fontgen: " << e.what() << "\n";
    return 1;
  }
  return 0;
}
