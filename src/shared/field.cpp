// SPDX-License-Identifier: GPL-3.0-or-later
#include "field.h"

#include <cmath>

namespace shared {

// Reads the field file and turns a record into grid codes and a picture. loadField fetches one
// record through readFieldRecord and passes it to loadRecord, which fills the grid and then draws
// from the same string, so grid and screen agree after a single read. The count comes from the
// file's size alone, without reading a record.
int countFields(plat::Files& files, const std::string& searchPath) {
  const std::string name = searchPath + fieldFileName;
  const plat::FileLook look = files.look(name);
  if (look.kind == plat::FileKind::other)
    throw plat::ServiceError("count fields", "path/file access error (" + name + ")");
  // Adding half a record (241) before dividing rounds to the nearest: 724 bytes give 965 / 483 =
  // 1, while 725 give 966 / 483 = 2.
  const int64_t count = (look.size + fieldRecordLength / 2) / fieldRecordLength;
  if (count > largestFieldCount)
    throw plat::ServiceError("count fields", "file too large (" + name + ")");
  return int(count);
}

std::string readFieldRecord(plat::Files& files, const std::string& searchPath, int fieldNumber) {
  const plat::Channel file =
      files.channelForRecords(searchPath + fieldFileName, 1, fieldRecordLength);
  std::string record = files.readRecord(1, fieldNumber);
  files.closeAll();
  // Fidelity: reading a field record beyond the end of the field file gives a field of "!"
  // cells.
  record.resize(fieldRecordLength, '!');
  return record;
}

void drawRecord(plat::Display& screen, std::string_view record, const TileSet& tiles) {
  // splitRecord fills a short record up with "!", so the loops below find a character for each of
  // the 483 cells.
  const RecordCells cells = splitRecord(record);
  for (int r = 1; r <= fieldRows; ++r) {
    for (int c = 1; c <= fieldColumns; ++c) {
      const int x = cellX(c), y = cellY(r);
      auto put = [&](Tile t) { screen.putBlock(x, y, tiles[t].bytes(), 0, plat::PutAction::Copy); };
      switch (cells[size_t(r - 1)][size_t(c - 1)]) {
        case outsideChar:
          screen.filledBox(x, y, x + tileSize - 1, y + tileSize - 1, 0);
          break;
        case floorChar:
          put(floorTile);
          break;
        case wallChar:
          put(wallTile);
          break;
        case objectChar:
          put(objectTile);
          break;
        case destinationChar:
          put(destinationTile);
          break;
        case youChar:
          put(youTile);
          break;
        default:
          break;  // an unknown character leaves the screen as it was
      }
    }
  }
}

void loadRecord(plat::Display& screen, const std::string& record, const TileSet& tiles,
                FieldState& field) {
  decodeRecord(record, field);
  drawRecord(screen, record, tiles);
}

void loadField(plat::Machine& m, const std::string& searchPath, int fieldNumber,
               const TileSet& tiles, FieldState& field) {
  // decodeRecord clears the count too; clearing it here already means that a read that throws
  // leaves it at 0, with the former grid still in place.
  field.objectCount = 0;
  loadRecord(m.screen, readFieldRecord(m.files, searchPath, fieldNumber), tiles, field);
}

}  // namespace shared
