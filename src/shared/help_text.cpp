// SPDX-License-Identifier: GPL-3.0-or-later
#include "shared/help_text.h"

#include <cstdint>

namespace shared {

// Splits a help text into lines and sorts them by their leading code. readHelpText keeps the code
// in one variable that readHelpLine updates, so lines must be read in file order for empty ones to
// inherit the right kind.
HelpLine readHelpLine(std::string_view line, int& code) {
  if (!line.empty()) code = uint8_t(line[0]);
  const std::string_view rest = line.empty() ? line : line.substr(1);
  switch (code) {
    case helpPageBreakCode:
      return {HelpLineKind::pageBreak, ""};
    case helpHighlightCode:
      return {HelpLineKind::highlighted, std::string(rest)};
    case helpHeadingCode:
      return {HelpLineKind::heading, std::string(rest)};
    default:
      return {HelpLineKind::ordinary, std::string(line)};
  }
}

std::vector<HelpLine> readHelpText(std::string_view text) {
  std::vector<HelpLine> lines;
  int code = 0;
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find_first_of("\r\n", at);
    if (end == std::string_view::npos) end = text.size();
    lines.push_back(readHelpLine(text.substr(at, end - at), code));
    at = end;
    // At most one CR and then one LF are skipped, so CR LF ends a single line while LF LF leaves
    // an empty line between.
    if (at < text.size() && text[at] == '\r') ++at;
    if (at < text.size() && text[at] == '\n') ++at;
  }
  return lines;
}

}  // namespace shared
