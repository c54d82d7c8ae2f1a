// SPDX-License-Identifier: GPL-3.0-or-later
#include "image.h"

#include <algorithm>

namespace shared {

namespace {
constexpr int headerSize = 7;
// The header's length is a 16-bit count; a file may end in one byte more (an end-of-file mark).
// Fidelity: each reader refuses a file far larger than its format holds.
constexpr size_t largestImageFile = headerSize + 65535 + 1;
}  // namespace

void loadImageFile(plat::Files& files, std::string_view name, BlockBuffer& buffer) {
  const std::string file = files.loadFile(name, largestImageFile);
  if (file.size() < headerSize) {
    throw plat::ServiceError("load image file", "bad file format (" + std::string(name) + ")");
  }
  size_t length = uint8_t(file[5]) | size_t(uint8_t(file[6])) << 8;
  // Fidelity: an image file whose data is longer than the buffer it is loaded into, or shorter
  // than its own header says, is refused.
  if (length > buffer.size()) {
    throw plat::ServiceError("load image file",
                             "picture too big for its buffer (" + std::string(name) + ")");
  }
  if (file.size() < headerSize + length) {
    throw plat::ServiceError("load image file", "file too short (" + std::string(name) + ")");
  }
  std::copy_n(file.begin() + headerSize, length, buffer.bytes().begin());
}

std::string setFileName(int setNumber) {
  return "set" + std::to_string(setNumber) + ".img";
}

void loadTileSet(plat::Machine& m, const std::string& searchPath, int setNumber, TileSet& tileSet,
                 BlockBuffer& digitImages) {
  BlockBuffer setBuffer(setBufferSize);
  for (int i = 0; i < 16; ++i) m.screen.setPalette(i, 0);
  loadImageFile(m.files, searchPath + setFileName(setNumber), setBuffer);
  m.screen.putBlock(0, 0, setBuffer.bytes(), 0, plat::PutAction::Copy);
  for (int t = floorTile; t <= wallTile; ++t) {
    int x = t * tileSize;
    m.screen.captureBlock(x, 0, x + tileSize - 1, tileSize - 1, tileSet.tiles[size_t(t)].bytes());
  }
  m.screen.filledBox(0, 0, 139, 19, 0);
  m.screen.restoreDefaultPalette();
  loadImageFile(m.files, searchPath + "cijfers.img", digitImages);
}

int countSets(plat::Files& files, const std::string& searchPath) {
  int n = 2;
  for (;; ++n) {
    // Fidelity: no file is made or removed to find out whether one exists: an empty set file
    // ends the count, but it is left as it is.
    const plat::FileLook look = files.look(searchPath + setFileName(n));
    if (look.kind == plat::FileKind::missing || look.size == 0) break;
  }
  return n - 1;
}

void loadEditorTiles(plat::Machine& m, EditorTiles& tiles) {
  BlockBuffer setBuffer(setBufferSize);
  loadImageFile(m.files, ".\\" + setFileName(1), setBuffer);
  m.screen.putBlock(0, 0, setBuffer.bytes(), 0, plat::PutAction::Copy);
  struct {
    BlockBuffer* tile;
    int x;
  } cuts[] = {{&tiles.floor, 0},
              {&tiles.you, 20},
              {&tiles.object, 60},
              {&tiles.destination, 100},
              {&tiles.wall, 120}};
  for (auto& cut : cuts) m.screen.captureBlock(cut.x, 0, cut.x + 19, 19, cut.tile->bytes());
  setBuffer.clear();
  m.screen.filledBox(0, 0, 139, 19, 0);
  m.screen.clearScreen();
}

}  // namespace shared
