// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Block images of the 16-colour graphics screen, image files, the text pixel-grid source format
// and PNG pictures.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/pc/display.h"
#include "shared/image.h"

namespace tools {

// A rectangle of colour attributes 0..15, row by row from the top.
struct Picture {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> pixels;

  Picture() = default;
  Picture(int w, int h, uint8_t fill = 0) : width(w), height(h), pixels(size_t(w) * h, fill) {}
  uint8_t at(int x, int y) const { return pixels[size_t(y) * width + x]; }
  uint8_t& at(int x, int y) { return pixels[size_t(y) * width + x]; }
};

// The default palette of the graphics screen as 8-bit RGB (6-bit components scaled to 0..255).
using Rgb = plat::Rgb;
Rgb defaultColour(int attribute);
// The attribute whose default colour this is exactly, if any.
std::optional<int> attributeOfColour(Rgb colour);

// Bytes of a block of this size: 4 + height * 4 * ((width + 7) / 8).
size_t blockSize(int width, int height);
// Block layout: width, height (little-endian words), then per row the planes 0..3.
std::vector<uint8_t> encodeBlock(const Picture& picture);
// Reads the block that starts at byte `offset` of `data`; throws when it does not fit.
Picture decodeBlock(const std::vector<uint8_t>& data, size_t offset = 0);

// Image files: 0xFD, segment, offset, data length N (little-endian words), then N data bytes.
std::vector<uint8_t> imageFileBytes(const std::vector<uint8_t>& data);
void writeImageFile(const std::string& path, const std::vector<uint8_t>& data);
// The data bytes of an image file; throws when the file is short or unreadable.
std::vector<uint8_t> readImageFile(const std::string& path);

// The block buffer an image file of this name is loaded into (set<N>.img, cijfers.img,
// kretlogo.img, kretmar.img), judged by the name without its directory.
std::optional<size_t> bufferSizeForName(const std::string& path);
// The slot size of a file of several blocks (cijfers.img: ten digits of 280 bytes).
std::optional<size_t> slotSizeForName(const std::string& path);

// The buffers the game loads its pictures into.
using shared::digitBufferSize;
using shared::digitSlotSize;
using shared::logoBufferSize;
using shared::menuPictureBufferSize;
using shared::setBufferSize;

// The data of an image file made of blocks: one block alone, or each block at the start of its
// slot (slot k at byte k * slotSize, the gaps zero). Throws when a block exceeds its slot or the
// data exceed bufferSize.
std::vector<uint8_t> packBlocks(const std::vector<Picture>& blocks, std::optional<size_t> slotSize,
                                std::optional<size_t> bufferSize);
// The blocks of image data: the first block, or with a slot size every slot that holds a block.
std::vector<Picture> unpackBlocks(const std::vector<uint8_t>& data, std::optional<size_t> slotSize);

// Text pixel-grid sources. Lines hold keywords or pixel rows; '#' starts a comment, blanks inside
// pixel rows are ignored. Each pixel is one hex digit 0-F, the attribute.
//   block W H [name]      a block of its own; H rows of W digits follow
//   slot BYTES            before the first block: the blocks go into slots of this size
//   canvas W H            one block of W x H (attribute 0), filled by the parts that follow:
//   part X Y W H [name]   H rows of W digits, placed with their top-left corner at (X, Y)
// A file without keywords is one block: its rows, all of the same length.
struct ImageSource {
  std::vector<Picture> blocks;
  std::vector<std::string> names;
  std::optional<size_t> slotSize;
};
// Throws std::runtime_error naming the line of a fault.
ImageSource parseImageSource(const std::string& text);
ImageSource readImageSource(const std::string& path);
// The source text of one block (for turning an image file back into an editable grid).
std::string pictureToSource(const Picture& picture, const std::string& name);

// PNG pictures in the 16 default colours.
void writePng(const std::string& path, const Picture& picture, int scale = 1);
// Throws when a pixel is not one of the 16 default colours (or is not opaque).
Picture readPng(const std::string& path);

// A graphics set must read at a glance. Its image (140 x 20, seven tiles) is refused when
//   - more of the floor tile than floorBlackShare is colour 0, so floor and outside look alike;
//   - object and destination differ by less than objectDestinationBrightness in the mean
//     brightness (0.299 R + 0.587 G + 0.114 B, 0 to 255) of their 400 pixels;
//   - object on a destination or You on a destination changes fewer than onDestinationChange of
//     the pixels of the plain object or You tile.
struct SetLimits {
  double floorBlackShare = 0.9;
  double objectDestinationBrightness = 16;
  double onDestinationChange = 0.12;
};
inline constexpr SetLimits setLimits{};
// The reasons a set image is refused; empty when it passes.
std::vector<std::string> tileSetFaults(const Picture& set);

}  // namespace tools
