// SPDX-License-Identifier: GPL-3.0-or-later
// The scroll text player's palette, pace and failures, and the help viewer's.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/host/headless/headless_backend.h"
#include "platform/pc/machine.h"
#include "presentation/help_viewer.h"
#include "presentation/scroll_text.h"
#include "scroll.h"

namespace fs = std::filesystem;

namespace {

// A data folder of its own for each test.
struct Folder {
  fs::path dir = fs::temp_directory_path() / ("kret_presentation_" + std::to_string(getpid()) +
                                              "_" + std::to_string(counter++));
  Folder() { fs::create_directories(dir); }
  ~Folder() { fs::remove_all(dir); }
  void write(const std::string& name, const std::string& bytes) const {
    std::ofstream(dir / name, std::ios::binary) << bytes;
  }
  std::string searchPath() const { return dir.string() + "/"; }
  static inline int counter = 0;
};

TEST(ScrollText, PaletteOfTheParchmentAndTheRoll) {
  EXPECT_EQ(game::parchmentColour(), plat::paletteValue(60, 45, 30));
  const int ends[13][2] = {{6, 2},   {10, 3},  {14, 5},  {19, 7},  {23, 9},  {28, 11}, {32, 13},
                           {36, 15}, {41, 17}, {45, 19}, {50, 21}, {54, 23}, {58, 24}};
  const auto gotEnds = game::rollEndColours();
  for (int m = 0; m < 13; ++m)
    EXPECT_EQ(gotEnds[size_t(m)], plat::paletteValue(ends[m][0], ends[m][1], 0)) << 150 + m;
  const int shading[15][3] = {{36, 27, 18}, {42, 32, 21}, {48, 36, 24}, {52, 39, 26}, {55, 41, 27},
                              {58, 43, 29}, {59, 44, 29}, {59, 44, 29}, {59, 44, 29}, {57, 43, 28},
                              {54, 41, 27}, {51, 38, 25}, {46, 34, 23}, {40, 30, 20}, {34, 26, 17}};
  const auto gotShading = game::rollShadingColours();
  for (int i = 0; i < 15; ++i)
    EXPECT_EQ(gotShading[size_t(i)],
              plat::paletteValue(shading[i][0], shading[i][1], shading[i][2]))
        << 235 + i;
}

TEST(ScrollText, OneItemTakesTheRollsAndNineEmptyRows) {
  Folder folder;
  folder.write("one.kmv", tools::scrambleItem("\x04Never shown") + "\r\n");
  plat::Machine m(plat::makeHeadlessBackend());
  game::KretState s;
  s.searchPath = folder.searchPath();
  const double start = m.clock.elapsed();
  game::showScrollText(m, s, "one.kmv");
  // 151 steps of each roll at a fifth of the unit, nine rows at a whole unit; and, 1 ms each on
  // the headless clock, the timer reading that seeds the random numbers and the 32 polls that
  // discard waiting keys.
  EXPECT_NEAR(m.clock.elapsed() - start, (2 * 151 * 0.2 + 9) * game::scrollPauseUnit + 0.033,
              0.005);

  // Both rolls at the bottom, everything above them black (the top text row holds the last
  // item, printed in black); the file is closed.
  const plat::Display& screen = m.screen;
  EXPECT_EQ(screen.mode(), plat::ScreenMode::Vga256);
  for (int y = 0; y < 160; ++y)
    for (int x = 0; x < 320; ++x)
      ASSERT_EQ(screen.displayedColour(screen.attributeAt(x, y)), (plat::Rgb{0, 0, 0}))
          << x << "," << y;
  EXPECT_EQ(screen.attributeAt(150, 167), 182 + 60);  // the middle rows of the two rolls
  EXPECT_EQ(screen.attributeAt(150, 182), 182 + 60);
  EXPECT_EQ(screen.paletteEntry(66), game::parchmentColour());
  EXPECT_EQ(m.files.openCount(), 0u);
}

TEST(Presentation, BadFilesRaiseTheErrorTrap) {
  const std::string shown = tools::scrambleItem("\x04Text");
  const struct {
    const char* what;
    std::string scrollText;  // empty: no file
    std::string help;
  } cases[] = {
      {"missing scroll text", "", "x\r\n"},
      {"empty item", shown + "\r\n,\r\n" + shown + "\r\n", "x\r\n"},
      {"code below 0", shown + "\r\n" + std::string(1, '\0') + "\r\n", "x\r\n"},
      {"an empty line after the last item", shown + "\r\n" + shown + "\r\n\r\n", "x\r\n"},
      {"help text emptied", shown + "\r\n", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Folder folder;
    if (!c.scrollText.empty()) folder.write("t.kmv", c.scrollText);
    folder.write("help.txt", c.help);
    plat::Machine m(plat::makeHeadlessBackend());
    game::KretState s;
    s.searchPath = folder.searchPath();
    if (c.help.empty()) {
      EXPECT_THROW(game::runHelpViewer(m, s), plat::ServiceError);
    } else {
      EXPECT_THROW(game::showScrollText(m, s, "t.kmv"), plat::ServiceError);
    }
  }
}

}  // namespace
