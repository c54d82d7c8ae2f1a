#pragma once
// The field file krettot.fld and the field grid.
#include <string>

#include "image.h"
#include "move_rules.h"
#include "platform/machine.h"

namespace shared {

constexpr int fieldRecordLength = 483;
inline const std::string fieldFileName = "krettot.fld";

// What loading a field produces.
struct FieldState {
  Grid grid{};  // allocated once, never cleared
  int startX = 0, startY = 0;
  int objectCount = 0;
};

// Number of fields in the file: its length / 483, rounded.
int countFields(plat::Files& files, const std::string& searchPath);

// Record `fieldNumber` of the field file; a record beyond the end reads as all "!".
std::string readFieldRecord(plat::Files& files, const std::string& searchPath, int fieldNumber);

// Stores one record's cells in the grid and draws them with the tiles, row by row.
void loadRecord(plat::Display& screen, std::string record, const TileSet& tiles, FieldState& field);

// Reads field `fieldNumber` and draws it in the play area.
void loadField(plat::Machine& m, const std::string& searchPath, int fieldNumber,
               const TileSet& tiles, FieldState& field);

}  // namespace shared
