// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The field file krettot.fld and the field grid.
#include <string>

#include "field_record.h"
#include "image.h"
#include "move_rules.h"
#include "platform/pc/machine.h"

namespace shared {

inline const std::string fieldFileName = "krettot.fld";

// The most fields a field file holds: the programs count them in 16 bits (Fidelity: each reader
// refuses a file far larger than its format holds).
inline constexpr int largestFieldCount = 32767;

// Number of fields in the file: its length / 483, rounded; 0 when it is missing. Nothing is
// created. A file of more than `largestFieldCount` fields is refused with a file error.
int countFields(plat::Files& files, const std::string& searchPath);

// Record `fieldNumber` of the field file; a record beyond the end reads as all "!".
std::string readFieldRecord(plat::Files& files, const std::string& searchPath, int fieldNumber);

// Draws a record's cells with the tiles, row by row: "!" black, the five codes with their tiles;
// any other character leaves its cell's picture as it was.
void drawRecord(plat::Display& screen, std::string_view record, const TileSet& tiles);

// Stores one record's cells in the grid (decodeRecord) and draws them (drawRecord).
void loadRecord(plat::Display& screen, const std::string& record, const TileSet& tiles,
                FieldState& field);

// Reads field `fieldNumber` and draws it in the play area.
void loadField(plat::Machine& m, const std::string& searchPath, int fieldNumber,
               const TileSet& tiles, FieldState& field);

}  // namespace shared
