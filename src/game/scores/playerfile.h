// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Playerfiles: the progress of a competitor, in four text lines, in one of 20 slots
// "player.000" to "player.019".
#include <optional>
#include <string>
#include <string_view>

#include "platform/pc/files.h"

namespace game {

inline constexpr int playerfileSlots = 20;
inline constexpr int playerNameLength = 20;

// The three digits of a slot number: "000" to "019".
std::string slotDigits(int slot);

// A number as the playerfiles and the sign-on write it: a blank (or "-"), the value in decimal
// with up to 16 significant digits, no trailing zeros after the point and no "0" before it
// (".5"), then a blank. Whole numbers have no point.
std::string numberText(double value);
// The value of a playerfile's number line: blanks around it, an optional sign, digits with an
// optional point and exponent. Anything else is not a number.
std::optional<double> readNumberText(std::string_view line);

struct Playerfile {
  std::string name;  // line 1 as stored
  double playTime = 0;
  double moves = 0;
  double fieldNumber = 0;  // the next field to play
};

// The four lines, each ended by CR LF; the name is padded (or cut) to 20 characters.
std::string playerfileText(const Playerfile& file);
// Reads a playerfile; lines that are missing, not numbers or beyond the range of a real fail as
// a file error.
Playerfile readPlayerfile(plat::Files& files, const std::string& path);
// Whether a slot holds a playerfile: the file exists and is not empty. Nothing is created or
// removed; a folder or a device in the slot's place is a file error.
bool slotInUse(plat::Files& files, const std::string& path);
// The player's name in a playerfile: its first line without trailing blanks.
std::string playerfileName(plat::Files& files, const std::string& path);

// The sign-on's search of the slots for a name (in its stored form): slots without a playerfile
// are passed and the lowest of them noted, until a slot's name, without its trailing blanks,
// equals `name`.
struct SlotSearch {
  int found = -1;      // the slot holding the name, or -1
  int firstFree = -1;  // the lowest free slot before the search stopped, or -1
};
SlotSearch searchPlayerfiles(plat::Files& files, const std::string& prefix,
                             const std::string& name);

}  // namespace game
