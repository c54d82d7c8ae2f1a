// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Image files, block buffers, the tile set, the digit images and the editor's tiles.
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/pc/machine.h"

namespace shared {

constexpr size_t setBufferSize = 1444;
constexpr size_t tileBufferSize = 324;
constexpr size_t digitBufferSize = 2804;
constexpr size_t digitSlotSize = 280;
constexpr size_t logoBufferSize = 5184;
constexpr size_t menuPictureBufferSize = 5604;
constexpr int tileSize = 20;

// A fixed-size byte array holding one or more blocks; loading never makes it larger.
class BlockBuffer {
 public:
  explicit BlockBuffer(size_t size) : bytes_(size, 0) {}
  std::span<uint8_t> bytes() { return bytes_; }
  std::span<const uint8_t> bytes() const { return bytes_; }
  size_t size() const { return bytes_.size(); }
  void clear() { std::fill(bytes_.begin(), bytes_.end(), 0); }

 private:
  std::vector<uint8_t> bytes_;
};

// Reads an image file's data into the buffer from its first byte on. A file whose data is longer
// than the buffer, or shorter than its header says, is refused with a file error.
void loadImageFile(plat::Files& files, std::string_view name, BlockBuffer& buffer);

enum Tile {
  floorTile,
  youTile,
  youOnDestinationTile,
  objectTile,
  objectOnDestinationTile,
  destinationTile,
  wallTile,
  cursorFrameTile,
  tileCount
};

struct TileSet {
  std::array<BlockBuffer, tileCount> tiles{
      BlockBuffer(tileBufferSize), BlockBuffer(tileBufferSize), BlockBuffer(tileBufferSize),
      BlockBuffer(tileBufferSize), BlockBuffer(tileBufferSize), BlockBuffer(tileBufferSize),
      BlockBuffer(tileBufferSize), BlockBuffer(tileBufferSize)};
  const BlockBuffer& operator[](Tile t) const { return tiles[size_t(t)]; }
  BlockBuffer& operator[](Tile t) { return tiles[size_t(t)]; }
};

std::string setFileName(int setNumber);  // "set" + N + ".img"

// Fills the seven file tiles from set `setNumber` and the digit images from cijfers.img,
// leaving the screen and the palette as they were (the corner black, default colours).
void loadTileSet(plat::Machine& m, const std::string& searchPath, int setNumber, TileSet& tileSet,
                 BlockBuffer& digitImages);

// Number of graphics sets: set2.img, set3.img, ... up to the first that is missing or empty (at
// least 1). Nothing is created or removed.
int countSets(plat::Files& files, const std::string& searchPath);

// The editor's five tiles, always from set1.img in the current directory.
struct EditorTiles {
  BlockBuffer floor{tileBufferSize}, you{tileBufferSize}, object{tileBufferSize},
      destination{tileBufferSize}, wall{tileBufferSize};
};
void loadEditorTiles(plat::Machine& m, EditorTiles& tiles);

}  // namespace shared
