// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Scroll text files (story.kmv, titel.kmv) and their plain source form.
//
// A scroll text file has one item per line (CR LF). Each item is scrambled: the stored code s at
// position i (from 1) stands for the character s + scrollK1 - floor(scrollK2 * sin i), sin in
// single precision. Unscrambled, the first character's code is the colour of the line and the
// rest is its text. The player reads the last item of a file but never shows it. Reading and
// unscrambling are the game's own (shared/scroll_items.h).
//
// Plain source, one line per item ('#' in the first column starts a comment line):
//   COLOUR TEXT    colour attribute 0..255 in decimal, one blank, then the text as it shows
//   COLOUR         a line without text
//   (empty line)   a line without text, colour 0
// The encoder adds the closing item that the player reads but never shows (colour 0, no text);
// the decoder leaves the last item of a file out again.
#include <string>
#include <vector>

#include "shared/scroll_format.h"
#include "shared/scroll_items.h"

namespace tools {

using shared::scrollK1;
using shared::scrollK2;
// Characters that fit whole on the parchment.
constexpr size_t scrollVisibleChars = 14;

struct ScrollLine {
  int colour = 0;
  std::string text;
  int sourceLine = 0;  // line number in the plain source, 0 when not from a source
};

// The stored form of one unscrambled item (colour character and text). Throws
// std::runtime_error saying why the item cannot be stored: longer than 255 characters, a code
// out of 0..255, or stored bytes that the item reader would split or trim (a comma or double
// quote anywhere, CR, LF or 26 anywhere, a blank or tab at the start).
std::string scrambleItem(const std::string& plain, int k1 = scrollK1, int k2 = scrollK2);

// Throws std::runtime_error "line N: ..." for a line that cannot be stored.
std::vector<ScrollLine> parseScrollSource(const std::string& source);
std::string scrollSourceText(const std::vector<ScrollLine>& lines);

// Plain source -> file bytes (with the closing item); throws "line N: ..." for a bad line.
std::string encodeScrollText(const std::string& source);
// File bytes -> plain source (without the last item, which is never shown).
std::string decodeScrollText(const std::string& fileBytes);

}  // namespace tools
