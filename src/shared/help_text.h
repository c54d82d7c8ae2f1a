// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The page format of the help text (help.txt): lines ending in CR LF, whose first character is
// a code. 12 begins a new page (the rest of the line is not shown), 11 marks a highlighted line,
// 14 a heading bar, and any other first character belongs to an ordinary line, shown whole. An
// empty line keeps the code of the last line that was not empty (at the start: ordinary).
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace shared {

// The largest help text read: hundreds of pages of the 25-row text screen (Fidelity: each
// reader refuses a file far larger than its format holds).
inline constexpr int64_t largestHelpText = 1 << 20;

constexpr int helpPageBreakCode = 12;
constexpr int helpHighlightCode = 11;
constexpr int helpHeadingCode = 14;

enum class HelpLineKind { pageBreak, highlighted, heading, ordinary };

struct HelpLine {
  HelpLineKind kind = HelpLineKind::ordinary;
  std::string text;  // as it shows, without the code (empty for a page break)
  bool operator==(const HelpLine&) const = default;
};

// One line as read (without its line end). `code` is the code carried from line to line: start
// it at 0 and pass the same variable for every line of the file.
HelpLine readHelpLine(std::string_view line, int& code);

// A whole help text as its lines, each read as above (CR LF, CR or LF end a line; a last line
// without its line end counts too).
std::vector<HelpLine> readHelpText(std::string_view text);

}  // namespace shared
