// SPDX-License-Identifier: GPL-3.0-or-later
// A small program for the window tests. Without arguments it shows a picture on each screen
// mode in turn, going on at every key. "keylog FILE" writes every key it gets, as hex bytes, one
// key a line, until the window is closed.
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/host/program.h"

namespace {

// Each waitForKey holds a finished picture still until the next key; the fourth key returns and so
// ends the program.
void pictures(plat::Machine& m) {
  plat::Display& s = m.screen;
  s.setScreenMode(plat::ScreenMode::Graphics);
  s.filledBox(0, 0, 639, 479, 1);
  s.filledBox(160, 120, 479, 359, 14);
  s.box(10, 10, 629, 469, 15);
  s.line(0, 0, 639, 479, 12);
  s.circle(320, 240, 150, 4);
  s.colour(15);
  s.locate(2, 3);
  s.print("graphics screen");
  const char key = m.keys.waitForKey();
  s.filledBox(220, 180, 419, 299, 2);
  s.locate(3, 3);
  // Through unsigned char, a byte such as 0xE1 prints as 225 and not as -31 where char is signed.
  s.print("key " + std::to_string(int(static_cast<unsigned char>(key))));
  // Nothing is redrawn here: the rim of the colour 14 box left around the colour 2 box shows the
  // new palette entry.
  s.setPalette(14, plat::paletteValue(63, 32, 0));
  m.keys.waitForKey();

  s.setScreenMode(plat::ScreenMode::Text);
  s.colour(14, 1);
  s.clearScreen();
  s.print("text screen");
  s.colour(0, 7);
  s.locate(25, 1);
  s.print("bottom row", false);
  s.colour(12, 4);
  s.locate(20, 30);
  s.print("red on red");
  m.keys.waitForKey();

  s.setScreenMode(plat::ScreenMode::Vga256);
  // Sixteen bars of 20 pixels fill x 0 to 319, in colours 32, 36 and so on up to 92.
  for (int i = 0; i < 16; ++i) s.filledBox(i * 20, 0, i * 20 + 19, 199, 32 + i * 4);
  s.filledBox(150, 90, 169, 109, 15);
  s.colour(15);
  s.print("256 colours");
  m.keys.waitForKey();
}

void keylog(plat::Machine& m, const std::string& path) {
  m.screen.setScreenMode(plat::ScreenMode::Graphics);
  m.screen.colour(15);
  m.screen.print("type keys, close the window to end");
  std::ofstream out(path, std::ios::trunc);
  for (;;) {
    std::string key = m.keys.pollKey();
    if (key.empty()) continue;
    std::ostringstream line;
    for (size_t i = 0; i < key.size(); ++i) {
      char hex[4];
      // Without the cast a negative char would widen to ffffffe1 and be cut to fit the buffer.
      std::snprintf(hex, sizeof hex, "%02x", static_cast<unsigned char>(key[i]));
      line << (i ? " " : "") << hex;
    }
    // Flushed at each key, since the loop has no exit of its own and a reader may follow the file
    // meanwhile.
    out << line.str() << '\n' << std::flush;
  }
}

}  // namespace

int main(int argc, char** argv) {
  const plat::ProgramInfo info{"sdl_smoke", "KRET window test", "shows the screen modes", "1"};
  return plat::runProgram(argc, argv, info, plat::makeWindowBackend,
                          [](plat::Machine& m, const std::string& commandLine) {
                            // Matches only at the start; "keylog out.txt" leaves "out.txt" after 7
                            // characters, while a bare "keylog" shows the pictures.
                            if (commandLine.rfind("keylog ", 0) == 0) {
                              keylog(m, commandLine.substr(7));
                            } else {
                              pictures(m);
                            }
                          });
}
