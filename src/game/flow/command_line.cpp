// SPDX-License-Identifier: GPL-3.0-or-later
#include "flow/command_line.h"

namespace game {

const std::array<const char*, 5> commandLineHelp = {
    "Valid commandline options are:",
    "        - /?, /H, /HELP        : This text.",
    "                                 (overwrites all other options.)",
    "        - /P=, /PATH=[d:][dir] : Set default path.",
    "        - /NOSB                : No soundblaster sounds",
};

namespace {

// The text after `option` up to the next blank; the text always ends in a blank.
std::string valueAfter(const std::string& text, size_t at, size_t optionLength) {
  size_t start = at + optionLength;
  size_t end = text.find(' ', start);
  return text.substr(start, end - start);
}

}  // namespace

CommandLine readCommandLine(std::string_view input) {
  std::string text(input.substr(std::min(input.find_first_not_of(' '), input.size())));
  for (char& c : text) {
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
  }
  if (text.empty() || text.back() != ' ') text += ' ';

  // "/NOSB/P=X" is two options: every "/" after the first character gets a blank before it.
  for (size_t at = text.find('/', 1); at != std::string::npos; at = text.find('/', at + 2)) {
    if (text[at - 1] != ' ') text.insert(at, 1, ' ');
  }

  CommandLine result;
  result.help = text.find("/?") != std::string::npos || text.find("/H") != std::string::npos;
  result.noSoundCard = text.find("/NOSB") != std::string::npos;
  if (size_t at = text.find("/P="); at != std::string::npos) {
    result.searchPath = valueAfter(text, at, 3);
  } else if (size_t at = text.find("/PATH="); at != std::string::npos) {
    result.searchPath = valueAfter(text, at, 6);
  } else {
    result.searchPath = ".\\";
  }
  if (result.searchPath.empty() || result.searchPath.back() != '\\') result.searchPath += '\\';
  return result;
}

}  // namespace game
