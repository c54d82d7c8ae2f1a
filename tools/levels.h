// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Levels in the Sokoban text format and in the game's field file, and the conversions between
// them. Used by the level, solver, demo and check commands.
#include <string>
#include <vector>

#include "file_io.h"
#include "shared/field_record.h"
#include "shared/move_rules.h"

namespace tools {

// One level of a Sokoban text file.
//
// Conventions of the level source:
// - A map is a run of consecutive lines made only of the characters "#@+$*.-_ " that holds at
//   least one "#": wall '#', floor ' ', '-' or '_', box '$', goal '.', player '@', box on goal
//   '*', player on goal '+'.
// - Lines starting with ';' are comments. Every other line after a map, up to the next map,
//   belongs to that map: "Title: <text>" names it (a plain text line does too, when the level has
//   no title yet), "Solution: <LURD>" holds its solution; lines of LURD letters only that follow
//   a "Solution:" line continue it. Other "Key: value" lines are kept but not used.
// - A solution uses l, u, r, d for steps and L, U, R, D for pushes; on reading, the case is not
//   significant (the direction is what counts).
struct Level {
  std::string title;
  std::vector<std::string> rows;       // the map, trailing blanks removed
  std::string solution;                // empty when the level has none
  int firstLine = 0;                   // 1-based line of the map's first row in its file
  int lastLine = 0;                    // 1-based line of the last line belonging to the level
  int solutionLine = 0;                // 1-based line of "Solution:", 0 when there is none
  int solutionLines = 0;               // number of lines the solution takes
  std::string name(int number) const;  // "level 7 \"Title\"" for messages
};

std::vector<Level> parseLevels(const std::string& text);
std::vector<Level> readLevelFile(const std::string& path);

// A field record: 23 rows of 21 cell characters, 483 characters in all.
constexpr int recordSize = shared::fieldRecordLength;
using Record = std::string;

// Converts a level to a field record, its used cells centred in the 21 x 23 area. Cells that the
// player cannot reach through non-wall cells become '!' where they connect to the edge of the
// area without crossing a wall, and wall where walls enclose them. Returns an empty record and the
// reason when the level cannot be stored.
Record recordOfLevel(const Level& level, std::string& reason);

// Outside cells ('!') of a record that do not connect to the edge of the area through other
// outside cells: holes enclosed by walls, which belong stored as wall. (row, column) from 1.
std::vector<std::pair<int, int>> enclosedOutside(const Record& record);

// The level of a record, cropped to its used area.
Level levelOfRecord(const Record& record);

std::vector<Record> readFieldFile(const std::string& path);

// A field loaded as the game loads it, by the game's own decoder.
using LoadedField = shared::FieldState;
LoadedField loadRecord(const Record& record);

// Direction of a solution letter; false when the character is none of l, u, r, d (any case).
bool directionOfLetter(char letter, shared::Direction& direction);
char letterOf(shared::Direction direction, bool push);

// Plays a solution on a loaded field with the move rules. Returns an empty string when it solves
// the field with its last move, else what went wrong.
std::string replaySolution(LoadedField field, const std::string& solution);

// Naive play over `trials` random orders of the objects: each object in turn (objects already on
// a destination are left) is pushed by the fewest moves onto some free destination, the others
// standing still; an object that cannot get to one is passed over, and passes over the order go
// on while any object gets home. `placed` is the mean share of objects on destinations when
// naive play is stuck or done, `solved` the share of orders that solve the field.
struct NaivePlay {
  double placed = 0;
  double solved = 0;
};
NaivePlay naivePlay(const LoadedField& field, int trials);

// What a stored solution asks of a player, measured on the field it solves.
// - floor, used: the field's floor cells and those the solution enters (You or object);
// - destinationBlock: the destinations hold a solid block of 2 x 3 (either way round);
// - away: pushes that take an object farther from every destination (counted in pushes an
//   object alone needs), each run of such pushes of one object counted once;
// - ordered: destinations that must wait for another: with an object standing on one, some other
//   destination can no longer be reached by any object from where the objects start;
// - borrowed: objects left standing off the destinations, after being moved, while another
//   object is brought home: space the solution borrows.
struct SolutionFigures {
  int floor = 0, used = 0, pushes = 0, moves = 0;
  bool destinationBlock = false;
  int away = 0, ordered = 0, borrowed = 0;
  int ideas() const { return away + ordered + borrowed; }
  double usedShare() const { return floor > 0 ? double(used) / floor : 1.0; }
  double idleShare() const { return floor > 0 ? 1.0 - usedShare() : 0.0; }
  double movesPerPush() const { return pushes > 0 ? double(moves) / pushes : 0.0; }
};
SolutionFigures solutionFigures(const LoadedField& field, const std::string& solution);

// True when the argument list asks for help.
bool wantsHelp(const std::vector<std::string>& args);

}  // namespace tools
