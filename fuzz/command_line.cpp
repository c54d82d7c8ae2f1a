// SPDX-License-Identifier: GPL-3.0-or-later
// The command line of any bytes: the game's DOS options, the data folder they name as a host
// path, and the platform's own "--" options taken out before them.
#include "flow/command_line.h"

#include <vector>

#include "fuzz_support.h"
#include "platform/host/program.h"
#include "platform/pc/files.h"

namespace {

std::unique_ptr<plat::Backend> headlessWindow(const std::string&) {
  return plat::makeHeadlessBackend();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text = fuzzsupport::asText(data, size);
  const game::CommandLine line = game::readCommandLine(text);
  if (line.searchPath.empty() || line.searchPath.back() != '\\') std::abort();
  plat::hostPath(line.searchPath + "krettot.fld");

  // The same bytes as the words of argv (split at NUL and blanks), always headless; --help and
  // --version, which only print, are left out.
  std::vector<std::string> words{"kret", "--headless"};
  std::string word;
  for (size_t i = 0; i <= size; ++i) {
    if (i == size || data[i] == 0 || data[i] == ' ') {
      if (!word.empty() && word != "--help" && word != "--version" && word != "--script")
        words.push_back(word);
      word.clear();
    } else {
      word += char(data[i]);
    }
  }
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  plat::ProgramInfo info{"kret", "Kret", "fuzz", "1"};
  info.options.push_back({"--path", "DIR", "data folder"});
  plat::runProgram(int(argv.size() - 1), argv.data(), info, headlessWindow,
                   [](plat::Machine& m, const std::string& commandLine) {
                     game::readCommandLine(commandLine);
                     if (auto it = m.programOptions.find("--path"); it != m.programOptions.end())
                       plat::hostPath(it->second);
                   });
  return 0;
}
