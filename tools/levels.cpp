// SPDX-License-Identifier: GPL-3.0-or-later
// Sokoban text levels <-> field file: parsing, conversion, loading and replaying.
#include "levels.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "board.h"
#include "commands.h"
#include "text.h"

namespace tools {

namespace {

// Converts Sokoban levels between text and field records and replays their solutions. On import,
// parseLevels groups the lines into levels, recordOfLevel checks each one and returns a centred
// record or a reason, and importLevels decides whether anything is written. On export,
// readFieldFile cuts the file into records and levelOfRecord turns each into map rows, to which a
// source file can add titles and solutions. Flood fills over a CellMask, indexed by boardIndex
// with column and row counted from 1, separate the playable area from the outside.
std::string trimRight(std::string s) {
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.pop_back();
  return s;
}

// Needs at least one '#' and nothing but map characters, so a row of blanks or dashes is no map
// line and ends the map above it.
bool isMapLine(const std::string& line) {
  if (line.find('#') == std::string::npos) return false;
  return line.find_first_not_of("#@+$*.-_ ") == std::string::npos;
}

// An ordinary word can pass too, such as "Dull", which is why parseLevels asks only while a
// solution is being read.
bool isSolutionText(const std::string& line) {
  return !line.empty() && line.find_first_not_of("lurdLURD \t") == std::string::npos;
}

// "Key: value" with a key of letters, digits and blanks; returns false for other lines.
bool splitKey(const std::string& line, std::string& key, std::string& value) {
  const size_t colon = line.find(':');
  // A key has 1 to 20 characters; a line with its first colon further on is treated as plain text.
  if (colon == std::string::npos || colon == 0 || colon > 20) return false;
  for (size_t i = 0; i < colon; ++i) {
    if (!std::isalnum(static_cast<unsigned char>(line[i])) && line[i] != ' ') return false;
  }
  key = line.substr(0, colon);
  // Lower case lets parseLevels compare with "title" and "solution" however the file spells them.
  std::transform(key.begin(), key.end(), key.begin(),
                 [](unsigned char ch) { return std::tolower(ch); });
  // Only the first colon separates, so a value may contain more of them.
  value = trim(line.substr(colon + 1));
  return true;
}

std::string lettersOnly(const std::string& s) {
  std::string out;
  for (char ch : s) {
    if (ch != ' ' && ch != '\t') out += ch;
  }
  return out;
}

}  // namespace

std::string Level::name(int number) const {
  std::string n = "level " + std::to_string(number);
  if (!title.empty()) n += " \"" + title + "\"";
  return n;
}

// Two flags carry the state from line to line: previousWasMap joins adjacent map lines into one
// level, and inSolution lets a solution run over several lines. Other text belongs to the level
// above it; text before the first map is dropped.
std::vector<Level> parseLevels(const std::string& text) {
  std::vector<Level> levels;
  std::istringstream in(text);
  std::string raw;
  int lineNumber = 0;
  bool previousWasMap = false;
  bool inSolution = false;
  while (std::getline(in, raw)) {
    ++lineNumber;
    const std::string line = trimRight(raw);
    if (isMapLine(line)) {
      // The first map line after any other line opens a new level, so a blank or comment line
      // within a map splits it in two.
      if (!previousWasMap) {
        levels.emplace_back();
        levels.back().firstLine = lineNumber;
      }
      levels.back().rows.push_back(line);
      levels.back().lastLine = lineNumber;
      previousWasMap = true;
      inSolution = false;
      continue;
    }
    previousWasMap = false;
    // A blank line or a comment also ends a running solution, and neither moves lastLine.
    if (levels.empty() || line.empty() || line[0] == ';') {
      inSolution = false;
      continue;
    }
    Level& level = levels.back();
    std::string key, value;
    if (inSolution && isSolutionText(line)) {
      level.solution += lettersOnly(line);
      ++level.solutionLines;
    } else if (splitKey(line, key, value)) {
      inSolution = false;
      if (key == "title") {
        level.title = value;
      } else if (key == "solution") {
        // Replaces an earlier solution of the same level; the lines that follow are appended to
        // this one.
        level.solution = lettersOnly(value);
        level.solutionLine = lineNumber;
        level.solutionLines = 1;
        inSolution = true;
      }
    } else {
      inSolution = false;
      // Free text names the level only while it has no title. A later "Title:" line still replaces
      // it, since that branch assigns without asking.
      if (level.title.empty()) level.title = trim(line);
    }
    level.lastLine = lineNumber;
  }
  return levels;
}

std::vector<Level> readLevelFile(const std::string& path) {
  return parseLevels(readFile(path));
}

// Success leaves reason empty; a refusal returns an empty Record, which importLevels takes as its
// sign. The checks run from size to counts to reachability, since the later steps index the map
// and start from the player's cell.
Record recordOfLevel(const Level& level, std::string& reason) {
  reason.clear();
  const int height = static_cast<int>(level.rows.size());
  int width = 0;
  for (const std::string& row : level.rows) width = std::max(width, static_cast<int>(row.size()));
  if (width > shared::fieldColumns) {
    reason = "it is " + std::to_string(width) + " cells wide; a field has at most 21 columns";
    return {};
  }
  if (height > shared::fieldRows) {
    reason = "it is " + std::to_string(height) + " cells tall; a field has at most 23 rows";
    return {};
  }
  std::vector<std::string> map = level.rows;
  // parseLevels cut the trailing blanks, so rows differ in length; padding makes map[r][c] valid
  // for every column below width.
  for (std::string& row : map) row.resize(width, ' ');
  int players = 0, boxes = 0, goals = 0, boxesOnGoals = 0, playersOnGoals = 0;
  int playerRow = 0, playerColumn = 0;
  for (int r = 0; r < height; ++r) {
    for (int c = 0; c < width; ++c) {
      const char ch = map[r][c];
      if (ch == '@' || ch == '+') {
        ++players;
        playerRow = r;
        playerColumn = c;
      }
      if (ch == '$' || ch == '*') ++boxes;
      // A combined character counts for both of its parts: '*' is a box and a goal, '+' a player
      // and a goal.
      if (ch == '.' || ch == '*' || ch == '+') ++goals;
      if (ch == '*') ++boxesOnGoals;
      if (ch == '+') ++playersOnGoals;
    }
  }
  // Also guarantees that playerRow and playerColumn hold a real position for the flood fill.
  if (players != 1) {
    reason = "it has " + std::to_string(players) + " players; a field needs exactly one";
    return {};
  }
  if (boxesOnGoals > 0) {
    reason = "it has a box on a goal ('*'); the field file has no code for one";
    return {};
  }
  if (playersOnGoals > 0) {
    reason = "it has the player on a goal ('+'); the field file has no code for that";
    return {};
  }
  if (boxes != goals) {
    reason = "it has " + std::to_string(boxes) + " boxes but " + std::to_string(goals) +
             " goals; the numbers must be equal";
    return {};
  }
  // Fidelity: the field importer also refuses a level without objects and one with an object or
  // a destination the You cannot reach.
  if (boxes == 0) {
    reason = "it has no boxes; such a field can never be solved";
    return {};
  }
  // The map in the field area from its top-left cell; the cells beyond it count as wall.
  auto cellOf = [](int r, int c) { return boardIndex(c + 1, r + 1); };
  CellMask wall;
  // Starting with wall everywhere keeps the fill inside the map even where its outline has a gap.
  wall.fill(true);
  for (int r = 0; r < height; ++r) {
    for (int c = 0; c < width; ++c) wall[size_t(cellOf(r, c))] = map[r][c] == '#';
  }
  // Every cell the player reaches without crossing a wall.
  const CellMask reach = floodFill(wall, {cellOf(playerRow, playerColumn)});
  // Cells the player cannot reach are outside ('!', black) only where they connect to the edge
  // of the area without crossing a wall; enclosed pockets become wall, so that no hole in a field
  // looks like a dark room.
  CellMask blocked;
  // The second fill may pass only through cells that are neither wall nor reached by the player.
  for (size_t i = 0; i < size_t(boardCells); ++i) blocked[i] = wall[i] || reach[i];
  std::vector<int> edge;
  for (int r = 0; r < height; ++r) {
    for (int c = 0; c < width; ++c) {
      // This is the edge of the map as given, not of the 21 x 23 area.
      const bool onEdge = r == 0 || c == 0 || r == height - 1 || c == width - 1;
      const int cell = cellOf(r, c);
      if (onEdge && !blocked[size_t(cell)]) edge.push_back(cell);
    }
  }
  const CellMask open = floodFill(blocked, edge);
  std::vector<std::string> cells(height, std::string(width, shared::outsideChar));
  // Start values that the first used cell replaces in each min and max. The player's cell is
  // always used, so the bounds are real after the loop.
  int top = height, bottom = -1, left = width, right = -1;
  for (int r = 0; r < height; ++r) {
    for (int c = 0; c < width; ++c) {
      const char ch = map[r][c];
      char cell = shared::outsideChar;
      if (ch == '#') {
        cell = shared::wallChar;
      } else if (reach[size_t(cellOf(r, c))]) {
        // The floor signs ' ', '-' and '_' all take the last branch.
        cell = ch == '$'   ? shared::objectChar
               : ch == '.' ? shared::destinationChar
               : ch == '@' ? shared::youChar
                           : shared::floorChar;
      } else if (ch == '$' || ch == '.') {
        // A box or goal outside the reached area could never take part in play, so the level is
        // refused rather than the cell turned into wall or outside.
        reason = "it has a box or goal that the player cannot reach";
        return {};
      } else if (!open[size_t(cellOf(r, c))]) {
        // Neither reached nor joined to the map's edge: an enclosed pocket.
        cell = shared::wallChar;
      }
      cells[r][c] = cell;
      if (cell != shared::outsideChar) {
        top = std::min(top, r);
        bottom = std::max(bottom, r);
        left = std::min(left, c);
        right = std::max(right, c);
      }
    }
  }
  // The used cells, centred in the area.
  shared::RecordCells record = shared::splitRecord({});
  // Shifts the used rows so that the free ones are split evenly. Rows 2 to 8 are 7 rows: (23 - 7)
  // / 2 - 2 = 6 moves them to rows 8 to 14, with 8 free on either side. With 6 used rows the
  // division rounds down, leaving 8 above and 9 below.
  const int rowOffset = (shared::fieldRows - (bottom - top + 1)) / 2 - top;
  const int columnOffset = (shared::fieldColumns - (right - left + 1)) / 2 - left;
  for (int r = top; r <= bottom; ++r) {
    for (int c = left; c <= right; ++c) {
      record[size_t(rowOffset + r)][size_t(columnOffset + c)] = cells[r][c];
    }
  }
  return shared::joinRecord(record);
}

// Fills the outside cells from the edge of the area inwards; those the fill does not reach are the
// pockets. They are returned as row and column, both counted from 1.
std::vector<std::pair<int, int>> enclosedOutside(const Record& record) {
  const shared::RecordCells cells = shared::splitRecord(record);
  constexpr int rows = shared::fieldRows, columns = shared::fieldColumns;
  auto outside = [&](int r, int c) { return cells[size_t(r)][size_t(c)] == shared::outsideChar; };
  CellMask blocked;
  blocked.fill(true);
  std::vector<int> edge;
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < columns; ++c) {
      const int cell = boardIndex(c + 1, r + 1);
      // Here everything but outside blocks, floor included, unlike the first fill in
      // recordOfLevel.
      blocked[size_t(cell)] = !outside(r, c);
      const bool onEdge = r == 0 || c == 0 || r == rows - 1 || c == columns - 1;
      if (onEdge && outside(r, c)) edge.push_back(cell);
    }
  }
  const CellMask open = floodFill(blocked, edge);
  std::vector<std::pair<int, int>> pockets;
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < columns; ++c) {
      if (outside(r, c) && !open[size_t(boardIndex(c + 1, r + 1))])
        pockets.push_back({r + 1, c + 1});
    }
  }
  return pockets;
}

Level levelOfRecord(const Record& record) {
  const shared::RecordCells cells = shared::splitRecord(record);
  // For a record without a used cell these values stay, top lies below bottom, and the level gets
  // no rows.
  int top = shared::fieldRows, bottom = -1, left = shared::fieldColumns, right = -1;
  for (int r = 0; r < shared::fieldRows; ++r) {
    for (int c = 0; c < shared::fieldColumns; ++c) {
      const char ch = cells[size_t(r)][size_t(c)];
      if (ch == shared::floorChar || ch == shared::wallChar || ch == shared::objectChar ||
          ch == shared::destinationChar || ch == shared::youChar) {
        top = std::min(top, r);
        bottom = std::max(bottom, r);
        left = std::min(left, c);
        right = std::max(right, c);
      }
    }
  }
  Level level;
  for (int r = top; r <= bottom; ++r) {
    std::string row;
    for (int c = left; c <= right; ++c) {
      const char ch = cells[size_t(r)][size_t(c)];
      // Floor and outside both become a blank, so the text does not tell them apart; recordOfLevel
      // works out the difference again from the walls and the player.
      row += ch == shared::wallChar          ? '#'
             : ch == shared::objectChar      ? '$'
             : ch == shared::destinationChar ? '.'
             : ch == shared::youChar         ? '@'
                                             : ' ';
    }
    level.rows.push_back(trimRight(row));
  }
  return level;
}

std::vector<Record> readFieldFile(const std::string& path) {
  const std::string bytes = readFile(path);
  std::vector<Record> records;
  for (size_t at = 0; at < bytes.size(); at += recordSize) {
    Record record = bytes.substr(at, recordSize);
    // substr stops at the end of the file, so a short last record is filled up with outside cells.
    // A file of 1000 bytes gives records at 0, 483 and 966, the last with 34 bytes of its own.
    record.resize(recordSize, '!');
    records.push_back(record);
  }
  return records;
}

LoadedField loadRecord(const Record& record) {
  LoadedField field;
  shared::decodeRecord(record, field);
  return field;
}

// Ignores case, so a push and a plain move give the same direction. For any other letter the
// result is false and direction stays as it was.
bool directionOfLetter(char letter, shared::Direction& direction) {
  switch (std::tolower(static_cast<unsigned char>(letter))) {
    case 'u':
      direction = shared::Direction::up;
      return true;
    case 'd':
      direction = shared::Direction::down;
      return true;
    case 'l':
      direction = shared::Direction::left;
      return true;
    case 'r':
      direction = shared::Direction::right;
      return true;
    default:
      return false;
  }
}

// Uses the enum value as an index, so shared::Direction must keep the order up, down, left, right
// from 0.
char letterOf(shared::Direction direction, bool push) {
  const char* letters = push ? "UDLR" : "udlr";
  return letters[static_cast<int>(direction)];
}

// Plays the letters one by one and returns an empty string only when the last one solves the
// field. The field is a copy, so the moves do not change the caller's grid.
std::string replaySolution(LoadedField field, const std::string& solution) {
  // Without objects no push could ever set solved, so this case gets its own message.
  if (field.objectCount == 0) return "the field has no objects";
  // placed can start at 0 because a field record has no code for an object already on a
  // destination.
  int x = field.startX, y = field.startY, placed = 0;
  int moveNumber = 0;
  const int total = static_cast<int>(lettersOnly(solution).size());
  bool solved = false;
  for (char letter : solution) {
    if (letter == ' ' || letter == '\t' || letter == '\n' || letter == '\r') continue;
    ++moveNumber;
    // Letters after the solving move are a fault. If move 10 of 12 solves the field, letter 11
    // arrives here and the text says "after move 10 of 12".
    if (solved) {
      return "the field is solved after move " + std::to_string(moveNumber - 1) + " of " +
             std::to_string(total);
    }
    shared::Direction direction;
    if (!directionOfLetter(letter, direction)) {
      return std::string("move ") + std::to_string(moveNumber) + " is '" + letter +
             "', not one of l, u, r, d";
    }
    const shared::MoveResult result = shared::applyMove(field.grid, x, y, placed, direction);
    if (result.kind == shared::MoveKind::blocked) {
      return "move " + std::to_string(moveNumber) + " ('" + letter + "') is blocked";
    }
    // A plain step moves no object, so only a push can place the last one.
    if (result.kind == shared::MoveKind::push && placed == field.objectCount) solved = true;
  }
  if (!solved) {
    return "the solution ends with " + std::to_string(placed) + " of " +
           std::to_string(field.objectCount) + " objects placed";
  }
  return {};
}

bool wantsHelp(const std::vector<std::string>& args) {
  return std::find(args.begin(), args.end(), "--help") != args.end() ||
         std::find(args.begin(), args.end(), "-h") != args.end();
}

int importLevels(const Args& argsIn) {
  Args args;
  bool fitting = false;
  // Removes --fitting wherever it stands, so that exactly the two paths remain to be counted.
  for (const std::string& a : argsIn) {
    if (a == "--fitting") {
      fitting = true;
    } else {
      args.push_back(a);
    }
  }
  if (wantsHelp(args) || args.size() != 2) {
    std::fprintf(
        wantsHelp(args) ? stdout : stderr,
        "Usage: kretdata import-levels [--fitting] SOURCE.txt FIELDS.fld\n\n"
        "Reads levels in the Sokoban text format (several per file; '#' wall, ' ' '-' '_'\n"
        "floor, '$' box, '.' goal, '@' player; ';' starts a comment; \"Title:\" and\n"
        "\"Solution:\" lines follow their map) and writes one 483-byte field record per\n"
        "level, the level centred in the 21 x 23 area, cells the player cannot reach\n"
        "stored as '!'. A level that is too large, has not exactly one player, has a box\n"
        "or the player on a goal, or has unequal numbers of boxes and goals is refused\n"
        "with its reason; then nothing is written.\n\n"
        "  --fitting   write the levels that can be stored and list each refused one with\n"
        "              its reason (the fields are numbered in the order of those written)\n");
    return wantsHelp(args) ? 0 : 2;
  }
  const std::vector<Level> levels = readLevelFile(args[0]);
  if (levels.empty()) {
    std::fprintf(stderr, "kretdata import-levels: %s: no levels found\n", args[0].c_str());
    return 1;
  }
  std::string out;
  int refused = 0;
  // Converts every level before anything is written, so one run reports all refusals.
  for (size_t i = 0; i < levels.size(); ++i) {
    std::string reason;
    const Record record = recordOfLevel(levels[i], reason);
    if (record.empty()) {
      std::fprintf(stderr, "kretdata import-levels: %s:%d: %s refused: %s\n", args[0].c_str(),
                   levels[i].firstLine, levels[i].name(static_cast<int>(i) + 1).c_str(),
                   reason.c_str());
      ++refused;
    }
    // The record of a refused level is empty and adds nothing, so the fields that follow move up
    // by one number.
    out += record;
  }
  const size_t written = levels.size() - size_t(refused);
  // With 5 levels of which 2 are refused, nothing is written by default, and 3 fields with
  // --fitting. If none can be stored, --fitting does not help either.
  if (written == 0 || (refused > 0 && !fitting)) {
    std::fprintf(stderr, "kretdata import-levels: nothing written%s\n",
                 refused > 0 && !fitting ? " (--fitting writes the levels that fit)" : "");
    return 1;
  }
  writeFile(args[1], out);
  std::printf("%zu fields written to %s", written, args[1].c_str());
  if (refused > 0) std::printf("; %d of %zu levels refused", refused, levels.size());
  std::printf("\n");
  return 0;
}

int exportLevels(const Args& args) {
  if (wantsHelp(args) || args.size() < 2 || args.size() > 3) {
    std::fprintf(wantsHelp(args) ? stdout : stderr,
                 "Usage: kretdata export-levels FIELDS.fld OUT.txt [SOURCE.txt]\n\n"
                 "Writes every field of the field file as a level in the Sokoban text format\n"
                 "('-' for stdout). With SOURCE.txt, the titles and solutions of its levels are\n"
                 "attached to the fields of the same number.\n");
    return wantsHelp(args) ? 0 : 2;
  }
  const std::vector<Record> records = readFieldFile(args[0]);
  std::vector<Level> source;
  if (args.size() == 3) source = readLevelFile(args[2]);
  std::string out = "; Fields of " + args[0] + "\n";
  for (size_t i = 0; i < records.size(); ++i) {
    Level level = levelOfRecord(records[i]);
    out += "\n";
    for (const std::string& row : level.rows) out += row + "\n";
    std::string title = "Field " + std::to_string(i + 1);
    // Titles and solutions are matched by position alone. After an import with --fitting that
    // refused a level, the fields behind it no longer have the numbers of their source levels.
    if (i < source.size() && !source[i].title.empty()) title = source[i].title;
    out += "Title: " + title + "\n";
    if (i < source.size() && !source[i].solution.empty()) {
      out += "Solution: " + source[i].solution + "\n";
    }
  }
  writeFile(args[1], out);
  // With "-" the levels themselves are on stdout, and this message would end up among them.
  if (args[1] != "-") std::printf("%zu levels written to %s\n", records.size(), args[1].c_str());
  return 0;
}

}  // namespace tools
