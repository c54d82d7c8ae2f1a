// SPDX-License-Identifier: GPL-3.0-or-later
// kretdata: makes and checks the game's data files.
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>

#include "commands.h"

namespace {

struct Command {
  const char* name;
  int (*run)(const tools::Args&);
  const char* summary;
};

const Command commands[] = {
    {"import-levels", tools::importLevels, "Sokoban text levels -> field file"},
    {"export-levels", tools::exportLevels, "field file -> Sokoban text levels"},
    {"solve", tools::solve, "find a solution for fields"},
    {"generate-levels", tools::generateLevels, "random levels by backwards play, for curating"},
    {"walk-levels", tools::walkLevels, "positions for drawn rooms by random backward walks"},
    {"rate-levels", tools::rateLevels, "figures per level: floor used, naive play, solver"},
    {"make-demo", tools::makeDemo, "demo file from the stored solutions"},
    {"check-content", tools::checkContent, "check the data files against their sources"},
    {"image", tools::makeImage, "pixel grid text or PNG -> image file"},
    {"image-png", tools::imageToPng, "image file -> PNG"},
    {"encode-scroll", tools::encodeScroll, "plain scroll text -> scroll text file"},
    {"decode-scroll", tools::decodeScroll, "scroll text file -> plain scroll text"},
};

void usage(std::FILE* out) {
  std::fprintf(out, "Usage: kretdata COMMAND [ARGS...]   (kretdata COMMAND --help for more)\n\n");
  for (const Command& c : commands) std::fprintf(out, "  %-16s %s\n", c.name, c.summary);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || !std::strcmp(argv[1], "--help") || !std::strcmp(argv[1], "-h")) {
    usage(argc < 2 ? stderr : stdout);
    return argc < 2 ? 2 : 0;
  }
  for (const Command& c : commands) {
    if (std::strcmp(argv[1], c.name) != 0) continue;
    try {
      return c.run(tools::Args(argv + 2, argv + argc));
    } catch (const std::exception& e) {
      std::fprintf(stderr, "kretdata %s: %s\n", c.name, e.what());
      return 1;
    }
  }
  std::fprintf(stderr, "kretdata: unknown command '%s'\n", argv[1]);
  usage(stderr);
  return 2;
}
