// SPDX-License-Identifier: GPL-3.0-or-later
// Block layout, image files and the buffer sizes of the game's pictures.
#include <array>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <stdexcept>

#include "images.h"

namespace tools {

namespace {

// Converts between Picture objects and the bytes of image files. encodeBlock and decodeBlock turn
// one picture into a size header with bit planes and back; packBlocks and unpackBlocks place such
// blocks at multiples of the slot size; imageFileBytes and readImageFile add and strip the
// seven-byte file header. Words pass through putWord and getWord in both directions, so the byte
// order is set in one place. Buffer and slot sizes are looked up by file name, in lower case and
// without the directory.
void putWord(std::vector<uint8_t>& out, unsigned value) {
  out.push_back(uint8_t(value & 0xFF));
  out.push_back(uint8_t((value >> 8) & 0xFF));
}

// Does no range check: the caller must make sure that at + 1 lies inside data. The bytes 8C 00
// give 140.
unsigned getWord(const std::vector<uint8_t>& data, size_t at) {
  return unsigned(data[at]) | unsigned(data[at + 1]) << 8;
}

std::string baseName(const std::string& path) {
  std::string name = std::filesystem::path(path).filename().string();
  for (char& c : name) c = char(std::tolower(static_cast<unsigned char>(c)));
  return name;
}

}  // namespace

Rgb defaultColour(int attribute) {
  // The mask keeps the index within the 16 colours, so attribute 17 gives the colour of attribute
  // 1.
  return plat::fromPaletteValue(
      plat::defaultPalette(plat::ScreenMode::Graphics)[size_t(attribute & 15)]);
}

std::optional<int> attributeOfColour(Rgb colour) {
  for (int a = 0; a < 16; ++a)
    if (defaultColour(a) == colour) return a;
  return std::nullopt;
}

size_t blockSize(int width, int height) {
  return plat::Display::blockSize(width, height);
}

std::vector<uint8_t> encodeBlock(const Picture& picture) {
  if (picture.width <= 0 || picture.height <= 0 || picture.width > 640 || picture.height > 480)
    throw std::runtime_error("a block must be 1x1 to 640x480 pixels, not " +
                             std::to_string(picture.width) + "x" + std::to_string(picture.height));
  // Bytes of one plane of one row, rounded up: 20 pixels need 3 bytes.
  const int b = (picture.width + 7) / 8;
  std::vector<uint8_t> out;
  out.reserve(blockSize(picture.width, picture.height));
  putWord(out, unsigned(picture.width));
  putWord(out, unsigned(picture.height));
  for (int y = 0; y < picture.height; ++y)
    for (int plane = 0; plane < 4; ++plane)
      for (int i = 0; i < b; ++i) {
        uint8_t byte = 0;
        for (int bit = 0; bit < 8; ++bit) {
          const int x = 8 * i + bit;
          // The leftmost pixel goes into the highest bit. At width 20 the third byte covers x = 16
          // to 23, and its bits for 20 to 23 stay 0. Attribute 5 (binary 0101) sets the pixel's
          // bit in planes 0 and 2.
          if (x < picture.width && (picture.at(x, y) >> plane & 1)) byte |= uint8_t(0x80 >> bit);
        }
        out.push_back(byte);
      }
  return out;
}

Picture decodeBlock(const std::vector<uint8_t>& data, size_t offset) {
  // Needed before getWord, which would otherwise read past the end.
  if (offset + 4 > data.size())
    throw std::runtime_error("no block header at byte " + std::to_string(offset));
  const int w = int(getWord(data, offset));
  const int h = int(getWord(data, offset + 2));
  if (w == 0 || h == 0 || w > 640 || h > 480)
    throw std::runtime_error("block at byte " + std::to_string(offset) + " has size " +
                             std::to_string(w) + "x" + std::to_string(h));
  // The row reads below rely on this check; they have none of their own.
  if (offset + blockSize(w, h) > data.size())
    throw std::runtime_error("block at byte " + std::to_string(offset) + " (" + std::to_string(w) +
                             "x" + std::to_string(h) + ") runs past the end of the data");
  const size_t b = size_t(w + 7) / 8;
  Picture p(w, h);
  for (int y = 0; y < h; ++y)
    for (int plane = 0; plane < 4; ++plane) {
      // Four planes of b bytes precede each further row. At width 20 (b = 3), row 2, plane 1
      // starts at offset + 4 + (2 * 4 + 1) * 3 = offset + 31.
      const size_t row = offset + 4 + (size_t(y) * 4 + size_t(plane)) * b;
      for (int x = 0; x < w; ++x)
        if (data[row + size_t(x) / 8] & (0x80 >> (x % 8))) p.at(x, y) |= uint8_t(1 << plane);
    }
  return p;
}

std::vector<uint8_t> imageFileBytes(const std::vector<uint8_t>& data) {
  // The length field is one 16-bit word; a larger size would lose its upper bits in putWord.
  if (data.size() > 0xFFFF) throw std::runtime_error("image data longer than 65535 bytes");
  std::vector<uint8_t> out{0xFD};
  putWord(out, 0xA000);  // segment and offset of the data; readers ignore them
  putWord(out, 0x0000);
  putWord(out, unsigned(data.size()));
  out.insert(out.end(), data.begin(), data.end());
  return out;
}

void writeImageFile(const std::string& path, const std::vector<uint8_t>& data) {
  const std::vector<uint8_t> bytes = imageFileBytes(data);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) throw std::runtime_error("cannot write " + path);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path);
}

std::vector<uint8_t> readImageFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path);
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                             std::istreambuf_iterator<char>());
  if (bytes.size() < 7) throw std::runtime_error(path + ": shorter than an image file header");
  // The length word follows the marker byte and the two words for segment and offset, hence byte
  // 5.
  const size_t n = getWord(bytes, 5);
  if (bytes.size() < 7 + n)
    throw std::runtime_error(path + ": header says " + std::to_string(n) +
                             " data bytes, the file has " + std::to_string(bytes.size() - 7));
  // Bytes after the announced length are dropped.
  return std::vector<uint8_t>(bytes.begin() + 7, bytes.begin() + 7 + std::ptrdiff_t(n));
}

std::optional<size_t> bufferSizeForName(const std::string& path) {
  const std::string name = baseName(path);
  // Built once, on the first call. regex_match needs the whole name to fit, so "set12.img" matches
  // and "myset1.img" does not.
  static const std::regex setName("set[0-9]+\\.img");
  if (std::regex_match(name, setName)) return setBufferSize;
  if (name == "cijfers.img") return digitBufferSize;
  if (name == "kretlogo.img") return logoBufferSize;
  if (name == "kretmar.img") return menuPictureBufferSize;
  return std::nullopt;
}

std::optional<size_t> slotSizeForName(const std::string& path) {
  if (baseName(path) == "cijfers.img") return digitSlotSize;
  return std::nullopt;
}

std::vector<uint8_t> packBlocks(const std::vector<Picture>& blocks, std::optional<size_t> slotSize,
                                std::optional<size_t> bufferSize) {
  if (blocks.empty()) throw std::runtime_error("no block to store");
  std::vector<uint8_t> data;
  if (!slotSize) {
    if (blocks.size() != 1)
      throw std::runtime_error(std::to_string(blocks.size()) +
                               " blocks but no slot size to place them");
    data = encodeBlock(blocks[0]);
  } else {
    for (size_t k = 0; k < blocks.size(); ++k) {
      const std::vector<uint8_t> block = encodeBlock(blocks[k]);
      // A block larger than its slot would run into the next one, and the resize for the next
      // block would cut it off.
      if (block.size() > *slotSize)
        throw std::runtime_error(
            "block " + std::to_string(k) + " (" + std::to_string(blocks[k].width) + "x" +
            std::to_string(blocks[k].height) + ") takes " + std::to_string(block.size()) +
            " bytes, more than its slot of " + std::to_string(*slotSize));
      // Fills the gap up to slot k with zeros: with slots of 280 bytes, block 3 starts at byte
      // 840. No padding follows the last block, so the data end with it.
      data.resize(k * *slotSize, 0);
      data.insert(data.end(), block.begin(), block.end());
    }
  }
  if (bufferSize && data.size() > *bufferSize)
    throw std::runtime_error("the picture takes " + std::to_string(data.size()) +
                             " bytes, more than its buffer of " + std::to_string(*bufferSize));
  return data;
}

std::vector<Picture> unpackBlocks(const std::vector<uint8_t>& data,
                                  std::optional<size_t> slotSize) {
  std::vector<Picture> blocks;
  if (!slotSize) {
    blocks.push_back(decodeBlock(data));
    return blocks;
  }
  // Stops when fewer than the 4 header bytes are left. The slot size must not be 0, or the loop
  // would not advance.
  for (size_t at = 0; at + 4 <= data.size(); at += *slotSize)
    blocks.push_back(decodeBlock(data, at));
  return blocks;
}

}  // namespace tools
