#include "field.h"

#include <cmath>

namespace shared {

int countFields(plat::Files& files, const std::string& searchPath) {
  int64_t length = recordFileLength(files, searchPath + fieldFileName, fieldRecordLength);
  return int((length + fieldRecordLength / 2) / fieldRecordLength);
}

std::string readFieldRecord(plat::Files& files, const std::string& searchPath, int fieldNumber) {
  files.openForRecords(searchPath + fieldFileName, 1, fieldRecordLength);
  std::string record;
  try {
    record = files.readRecord(1, fieldNumber);
  } catch (...) {
    files.closeAll();
    throw;
  }
  files.closeAll();
  record.resize(fieldRecordLength, '!');
  return record;
}

void loadRecord(plat::Display& screen, std::string record, const TileSet& tiles,
                FieldState& field) {
  record.resize(fieldRecordLength, '!');  // a short record ends outside the field
  field.objectCount = 0;
  for (int r = 1; r <= fieldRows; ++r) {
    for (int c = 1; c <= fieldColumns; ++c) {
      char ch = record[size_t(21 * r + c - 22)];
      int x = cellX(c), y = cellY(r);
      auto put = [&](Tile t) { screen.putBlock(x, y, tiles[t].bytes(), 0, plat::PutAction::Copy); };
      int16_t& cell = field.grid[size_t(c)][size_t(r)];
      switch (ch) {
        case '!':
          cell = wallCell;
          screen.filledBox(x, y, x + tileSize - 1, y + tileSize - 1, 0);
          break;
        case '0':
          cell = floorCell, put(floorTile);
          break;
        case '1':
          cell = wallCell, put(wallTile);
          break;
        case '2':
          cell = objectCell, put(objectTile);
          ++field.objectCount;
          break;
        case '3':
          cell = destinationCell, put(destinationTile);
          break;
        case '4':
          cell = floorCell, put(youTile);
          field.startX = x, field.startY = y;
          break;
        default:
          break;  // unknown characters leave the cell and the screen as they were
      }
    }
  }
}

void loadField(plat::Machine& m, const std::string& searchPath, int fieldNumber,
               const TileSet& tiles, FieldState& field) {
  field.objectCount = 0;
  loadRecord(m.screen, readFieldRecord(m.files, searchPath, fieldNumber), tiles, field);
}

}  // namespace shared
