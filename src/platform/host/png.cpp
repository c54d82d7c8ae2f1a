// SPDX-License-Identifier: GPL-3.0-or-later
#include "png.h"

#include <array>
#include <cstdint>
#include <cstdio>
#include <memory>

#include "platform/pc/errors.h"

// Screenshots are written by our own small encoder: 8-bit RGB rows without filter, compressed
// with deflate's fixed codes, matching runs of the pixel before and of the row above. Screens
// are flat colour, so this packs them well, and a program run needs no image library.
namespace plat {

namespace {

// Each table entry is a byte's remainder after eight shifts through the reflected CRC-32
// polynomial, so the loop handles a byte per step. The value is inverted on entry and on exit, so
// a result passed back as `crc` continues the sum over the next piece.
uint32_t crc32(const uint8_t* data, size_t size, uint32_t crc = 0) {
  static const std::array<uint32_t, 256> table = [] {
    std::array<uint32_t, 256> t{};
    for (uint32_t n = 0; n < 256; ++n) {
      uint32_t c = n;
      for (int k = 0; k < 8; ++k) c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[n] = c;
    }
    return t;
  }();
  crc = ~crc;
  for (size_t i = 0; i < size; ++i) crc = table[(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
  return ~crc;
}

// Both sums are reduced after every byte, so neither can overflow. Bytes 1, 2 give a = 4 and b =
// 6, hence 0x00060004; empty data gives 1.
uint32_t adler32(const std::vector<uint8_t>& data) {
  uint32_t a = 1, b = 0;
  for (uint8_t byte : data) {
    a = (a + byte) % 65521;
    b = (b + a) % 65521;
  }
  return b << 16 | a;
}

// Bits go out least significant first; Huffman codes most significant first.
class BitWriter {
 public:
  explicit BitWriter(std::vector<uint8_t>& out) : out_(out) {}
  // `value` must have no bits set from `count` upwards, since they would be OR-ed into the next
  // field. Fewer than 8 bits stay held between calls.
  void bits(uint32_t value, int count) {
    acc_ |= uint64_t(value) << held_;
    held_ += count;
    while (held_ >= 8) {
      out_.push_back(uint8_t(acc_));
      acc_ >>= 8;
      held_ -= 8;
    }
  }
  // Reverses the code so that `bits` sends its top bit first: code 00010 of length 5 goes in as
  // 01000.
  void code(uint32_t code, int length) {
    uint32_t reversed = 0;
    for (int i = 0; i < length; ++i) reversed |= ((code >> i) & 1) << (length - 1 - i);
    bits(reversed, length);
  }
  // Pads the last byte with zero bits. The destructor does not do this, so it must be called
  // before anything else is appended to the vector.
  void flush() {
    if (held_ > 0) bits(0, 8 - held_);
  }

 private:
  std::vector<uint8_t>& out_;
  uint64_t acc_ = 0;
  int held_ = 0;
};

// Deflate's fixed literal/length code of symbol 0..287.
void putSymbol(BitWriter& w, int symbol) {
  if (symbol < 144) {
    w.code(uint32_t(0x30 + symbol), 8);
  } else if (symbol < 256) {
    w.code(uint32_t(0x190 + symbol - 144), 9);
  } else if (symbol < 280) {
    w.code(uint32_t(symbol - 256), 7);
  } else {
    w.code(uint32_t(0xC0 + symbol - 280), 8);
  }
}

// Index l belongs to symbol 257 + l: the shortest length it covers, and below it the number of
// extra bits that select a longer one.
constexpr std::array<int, 29> lengthBase = {3,  4,  5,  6,   7,   8,   9,   10,  11, 13,
                                            15, 17, 19, 23,  27,  31,  35,  43,  51, 59,
                                            67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr std::array<int, 29> lengthExtra = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                             2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr std::array<int, 30> distanceBase = {
    1,   2,   3,   4,   5,   7,    9,    13,   17,   25,   33,   49,   65,    97,    129,
    193, 257, 385, 513, 769, 1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
constexpr std::array<int, 30> distanceExtra = {0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6,
                                               6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};

// Needs a length of 3 to 258 and a distance of 1 to 32768; anything smaller would run the searches
// below index 0. Length 20 stops at base 19, index 12: symbol 269, then the remainder 1 in 2 extra
// bits.
void putMatch(BitWriter& w, int length, int distance) {
  int l = 28;
  while (lengthBase[size_t(l)] > length) --l;
  putSymbol(w, 257 + l);
  w.bits(uint32_t(length - lengthBase[size_t(l)]), lengthExtra[size_t(l)]);
  int d = 29;
  while (distanceBase[size_t(d)] > distance) --d;
  w.code(uint32_t(d), 5);
  w.bits(uint32_t(distance - distanceBase[size_t(d)]), distanceExtra[size_t(d)]);
}

// A zlib stream of `data` in one fixed-code block.
std::vector<uint8_t> compress(const std::vector<uint8_t>& data, int rowBytes) {
  // The zlib header: deflate with a 32K window, which is why longer distances are refused below.
  std::vector<uint8_t> out = {0x78, 0x01};
  BitWriter w(out);
  w.bits(1, 1);  // the last block
  w.bits(1, 2);  // fixed codes
  const size_t n = data.size();
  // One RGB pixel back, and the same byte in the row above. On a tie the first wins, and distance
  // 3 needs no extra bits.
  const int distances[2] = {3, rowBytes};
  for (size_t i = 0; i < n;) {
    int bestLength = 0, bestDistance = 0;
    for (int distance : distances) {
      if (size_t(distance) > i || distance > 32768) continue;
      int length = 0;
      // The match may overlap the bytes it produces: at distance 3 one earlier pixel can fill 258
      // bytes, because a decoder copies byte by byte.
      while (length < 258 && i + size_t(length) < n &&
             data[i + size_t(length)] == data[i + size_t(length) - size_t(distance)]) {
        ++length;
      }
      if (length > bestLength) bestLength = length, bestDistance = distance;
    }
    // Deflate has no code for matches shorter than 3 bytes.
    if (bestLength >= 3) {
      putMatch(w, bestLength, bestDistance);
      i += size_t(bestLength);
    } else {
      putSymbol(w, data[i]);
      ++i;
    }
  }
  // Symbol 256 ends the block. The flush must come before the checksum, which starts on a byte
  // boundary and covers the uncompressed data.
  putSymbol(w, 256);
  w.flush();
  const uint32_t check = adler32(data);
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(uint8_t(check >> shift));
  return out;
}

void putWord(std::vector<uint8_t>& out, uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(uint8_t(value >> shift));
}

void putChunk(std::vector<uint8_t>& file, const char type[5], const std::vector<uint8_t>& data) {
  putWord(file, uint32_t(data.size()));
  // The CRC covers type and data but not the length, so the start is taken after the length is
  // written.
  const size_t start = file.size();
  file.insert(file.end(), type, type + 4);
  file.insert(file.end(), data.begin(), data.end());
  putWord(file, crc32(file.data() + start, file.size() - start));
}

}  // namespace

std::vector<uint8_t> encodePng(int width, int height, const std::vector<Rgb>& pixels) {
  if (width <= 0 || height <= 0 || pixels.size() != size_t(width) * size_t(height)) {
    throw ServiceError("screenshot", "no picture");
  }
  // One filter byte plus three bytes per pixel: 1921 for a width of 640.
  const int rowBytes = 1 + 3 * width;
  std::vector<uint8_t> raw;
  raw.reserve(size_t(rowBytes) * size_t(height));
  for (int y = 0; y < height; ++y) {
    raw.push_back(0);  // no filter
    for (int x = 0; x < width; ++x) {
      const Rgb& p = pixels[size_t(y) * size_t(width) + size_t(x)];
      raw.insert(raw.end(), {p.r, p.g, p.b});
    }
  }
  std::vector<uint8_t> header;
  putWord(header, uint32_t(width));
  putWord(header, uint32_t(height));
  header.insert(header.end(), {8, 2, 0, 0, 0});  // 8-bit RGB, deflate, no filter, no interlace
  std::vector<uint8_t> file = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  putChunk(file, "IHDR", header);
  putChunk(file, "IDAT", compress(raw, rowBytes));
  putChunk(file, "IEND", {});
  return file;
}

void writePng(const std::string& path, int width, int height, const std::vector<Rgb>& pixels) {
  // Encoding comes before opening, so a rejected picture throws without truncating an existing
  // file.
  const std::vector<uint8_t> file = encodePng(width, height, pixels);
  struct Closer {
    void operator()(std::FILE* f) const { std::fclose(f); }
  };
  std::unique_ptr<std::FILE, Closer> out(std::fopen(path.c_str(), "wb"));
  if (!out) throw ServiceError("screenshot", "cannot write " + path);
  const bool written = std::fwrite(file.data(), 1, file.size(), out.get()) == file.size();
  // `release` keeps the deleter from closing the file a second time. Closing comes first in the
  // test so that it also happens after a short write, and its result matters because buffered
  // bytes may fail only then.
  if (std::fclose(out.release()) != 0 || !written) {
    throw ServiceError("screenshot", "cannot write " + path);
  }
}

void writeScreenshot(const std::string& path, const Display& display) {
  std::vector<Rgb> pixels;
  display.render(pixels);
  writePng(path, display.width(), display.height(), pixels);
}

}  // namespace plat
