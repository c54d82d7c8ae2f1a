// SPDX-License-Identifier: GPL-3.0-or-later
// The selector frame, its running dot and keys, and the field selector's pages in both forms.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <utility>

#include "platform/host/headless/headless_backend.h"
#include "platform/host/screen_text.h"
#include "platform/host/script.h"
#include "platform/pc/machine.h"
#include "presentation/selectors.h"
#include "shared/field_selector.h"

namespace fs = std::filesystem;

namespace {

using shared::fieldFrameGrid;
using shared::fieldFrameShape;
using shared::FieldSelectorExit;

TEST(SelectorFrame, DrawsTheRedBandAndErasesBackToTheSlotBox) {
  plat::Machine m{plat::makeHeadlessBackend()};
  plat::Display& screen = m.screen;
  screen.setScreenMode(plat::ScreenMode::Graphics);
  // Slot 12 (column 1, row 1) with a square inside its box.
  screen.box(88, 90, 133, 139, 15);
  screen.filledBox(100, 100, 101, 101, 9);
  const int sx = 84, sy = 86;
  shared::drawSelectorFrame(screen, fieldFrameShape, sx, sy);
  struct Pixel {
    int x, y, drawn, erased;
  } pixels[] = {
      {sx, sy, 12, 0},
      {sx + 53, sy + 57, 12, 0},  // the outer edge
      {sx + 1, sy + 1, 4, 0},
      {sx + 3, sy + 30, 4, 0},  // the band
      {sx + 52, sy + 56, 4, 0},
      {sx + 4, sy + 4, 12, 15},  // the inner edge is the slot box
      {sx + 49, sy + 53, 12, 15},
      {sx + 5, sy + 5, 0, 0},  // inside the slot
      {100, 100, 9, 9},
      {sx - 1, sy - 1, 0, 0},  // the preview, outside the frame
      {sx + 54, sy + 20, 0, 0},
  };
  for (const Pixel& p : pixels) EXPECT_EQ(screen.readPoint(p.x, p.y), p.drawn) << p.x << "," << p.y;
  shared::eraseSelectorFrame(screen, fieldFrameShape, sx, sy);
  for (const Pixel& p : pixels)
    EXPECT_EQ(screen.readPoint(p.x, p.y), p.erased) << p.x << "," << p.y;
}

TEST(SelectorFrame, AFrameOffTheScreenIsClipped) {
  plat::Machine m{plat::makeHeadlessBackend()};
  m.screen.setScreenMode(plat::ScreenMode::Graphics);
  // Sets 40 and 53 place the set frame partly and wholly beyond the right edge.
  shared::drawSelectorFrame(m.screen, game::setFrameShape, 619, 43);
  EXPECT_EQ(m.screen.readPoint(618, 42), 12);
  EXPECT_EQ(m.screen.readPoint(619, 43), 4);
  EXPECT_EQ(m.screen.readPoint(639, 43), 4);
  shared::eraseSelectorFrame(m.screen, game::setFrameShape, 619, 43);
  EXPECT_EQ(m.screen.readPoint(619, 43), 0);
  EXPECT_EQ(m.screen.readPoint(622, 46), 15);
  shared::drawSelectorFrame(m.screen, game::setFrameShape, 819, 43);
  shared::eraseSelectorFrame(m.screen, game::setFrameShape, 819, 43);
}

TEST(RunningDot, RunsClockwiseRoundTheMiddleOfTheBand) {
  for (const shared::FrameShape& f : {fieldFrameShape, game::setFrameShape}) {
    const int w = f.trackRight - f.trackLeft, h = f.trackBottom - f.trackTop;
    shared::RunningDot dot = shared::RunningDot::start(f);
    const shared::RunningDot first = dot;
    std::set<std::pair<int, int>> seen;
    int previousX = dot.dx;
    for (int i = 0; i < 2 * (w + h); ++i) {
      dot.step(f);
      seen.insert({dot.dx, dot.dy});
      ASSERT_TRUE(dot.dx == f.trackLeft || dot.dx == f.trackRight || dot.dy == f.trackTop ||
                  dot.dy == f.trackBottom)
          << dot.dx << "," << dot.dy;
      // Along the top it runs right, along the bottom left.
      if (dot.dy == f.trackTop && dot.dx != f.trackLeft) {
        EXPECT_GT(dot.dx, previousX);
      }
      if (dot.dy == f.trackBottom && dot.dx != f.trackRight) {
        EXPECT_LT(dot.dx, previousX);
      }
      previousX = dot.dx;
    }
    EXPECT_EQ(int(seen.size()), 2 * (w + h));  // every pixel of the track once
    EXPECT_EQ(dot, first);                     // and back where it started, the same way
  }
}

TEST(RunningDot, PlotsOneStepPerPollAndIsWipedByTheKey) {
  plat::Machine m{plat::makeHeadlessBackend()};
  m.screen.setScreenMode(plat::ScreenMode::Graphics);
  shared::drawSelectorFrame(m.screen, fieldFrameShape, 28, 6);
  // A key after 0.2 s: by then the dot has gone 40 steps, along the top edge and down.
  m.setScript(plat::Script::parse("wait 0.2\nkey x\n"));
  shared::RunningDot dot = shared::RunningDot::start(fieldFrameShape);
  EXPECT_EQ(shared::runDotUntilKey(m, fieldFrameShape, 28, 6, dot), "x");
  const double steps = 0.2 / shared::dotStepSeconds;
  const int travelled = (dot.dx - 10) + (dot.dy - 2);
  EXPECT_NEAR(travelled, steps, 2);
  EXPECT_EQ(dot.dx, 51);
  for (int x = 30; x <= 79; ++x) EXPECT_EQ(m.screen.readPoint(x, 8), 4) << x;  // wiped
}

TEST(SelectorKeys, MoveAndWrapAtEveryEdge) {
  struct Case {
    int sx, sy;
    char key;
    int toX, toY;
  } cases[] = {
      {28, 6, 'H', 28, 326},  {84, 326, 'P', 84, 6},  {28, 86, 'K', 532, 86},
      {532, 86, 'M', 28, 86}, {84, 86, 'M', 140, 86}, {84, 86, 'P', 84, 166},
      {84, 86, 'G', 84, 86},  {84, 86, 0, 84, 86},
  };
  for (const Case& c : cases) {
    int sx = c.sx, sy = c.sy;
    shared::moveSelector(fieldFrameGrid, c.key, sx, sy);
    EXPECT_EQ(std::pair(sx, sy), std::pair(c.toX, c.toY)) << c.sx << "," << c.sy << " " << c.key;
  }
  // The set frame beyond its third column: left comes one column nearer, right wraps.
  int sx = 619, sy = 43;
  shared::moveSelector(game::setFrameGrid, 'K', sx, sy);
  EXPECT_EQ(sx, 419);
  sx = 619;
  shared::moveSelector(game::setFrameGrid, 'M', sx, sy);
  EXPECT_EQ(sx, 19);
}

TEST(FieldSelectorPages, LabelsOfTheLastSlotAndTheOpeningPlace) {
  const auto game = shared::gameFieldSelectorRules({}, {});
  plat::Machine m{plat::makeHeadlessBackend()};
  const auto editor = shared::editorFieldSelectorRules(m);
  EXPECT_EQ(shared::slotLabel(game, 0, 1, 30), " 1 ");
  EXPECT_EQ(shared::slotLabel(game, 49, 49, 60), " 98 ");
  struct Case {
    int count, offset;
    const char* game;
    const char* editor;
  } last[] = {
      {30, 0, " 50 ", "More"},  {50, 0, " 50 ", "More"},  {60, 0, "More", "More"},
      {60, 49, "Back", "Back"}, {98, 49, "Back", "Back"}, {99, 49, " 99 ", "Back"},
      {99, 98, "Back", "Back"}, {49, 0, " 50 ", "More"},
  };
  for (const Case& c : last) {
    EXPECT_EQ(shared::slotLabel(game, c.offset, 50, c.count), c.game) << c.count << " " << c.offset;
    EXPECT_EQ(shared::slotLabel(editor, c.offset, 50, c.count), c.editor) << c.count;
  }
  struct Place {
    int field, count;
    shared::SelectorPlace game, editor;
  } places[] = {
      {1, 30, {0, 1}, {0, 1}},
      {49, 60, {0, 49}, {0, 49}},
      {50, 60, {49, 1}, {49, 1}},
      {50, 50, {0, 50}, {49, 1}},
      {98, 99, {49, 49}, {49, 49}},
      {0, 60, {0, 1}, {0, 1}},
      // Beyond the editor's two pages: the first slot of its second page.
      {99, 99, {98, 1}, {49, 1}},
      {111, 111, {98, 13}, {49, 1}},
  };
  for (const Place& p : places) {
    EXPECT_EQ(shared::openingPlace(game, p.field, p.count), p.game) << p.field << " " << p.count;
    EXPECT_EQ(shared::openingPlace(editor, p.field, p.count), p.editor) << p.field;
  }
}

// A folder with a field file, and the selector run in it under a script.
struct SelectorRun : ::testing::Test {
  fs::path dir;
  std::string searchPath;
  plat::Machine m{plat::makeHeadlessBackend()};
  int refusals = 0;
  SelectorRun() {
    dir = fs::temp_directory_path() /
          ("kret-selector-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    fs::create_directories(dir);
    searchPath = dir.string() + "\\";
    m.screen.setScreenMode(plat::ScreenMode::Graphics);
  }
  ~SelectorRun() override { fs::remove_all(dir); }
  // `count` fields; field n has a wall in the top-left cell and its You at column n mod 21 + 1
  // of row 2; field 1 also has a character that is no cell code after the wall.
  void fields(int count) {
    std::string all;
    for (int n = 1; n <= count; ++n) {
      std::string r(483, '!');
      r[0] = '1';
      if (n == 1) r[1] = 'x';
      r[size_t(21 + n % 21)] = '4';
      all += r;
    }
    std::ofstream(dir / "krettot.fld", std::ios::binary) << all;
  }
  // Runs the selector until it returns; a script that runs out ends the test run.
  FieldSelectorExit run(shared::FieldSelectorRules rules, const std::string& script, int& field,
                        int& count) {
    if (!rules.refuse) rules.refuse = [this] { ++refusals; };
    m.setScript(plat::Script::parse(script));
    return shared::runFieldSelector(m, rules, searchPath, field, count);
  }
  // Colour of the preview square of cell (row i, column j) in slot k.
  int square(int k, int i, int j) const {
    return m.screen.readPoint(shared::slotBoxX(k) + 2 * j, shared::slotBoxY(k) + 2 * i);
  }
  std::string text(int row, int column, size_t length) const {
    return plat::textGrid(m.screen).at(size_t(row - 1)).substr(size_t(column - 1), length);
  }
  static inline int counter = 0;
};

TEST_F(SelectorRun, EditorFormTurnsBetweenTwoPagesAndChoosesBeyondTheCount) {
  fields(60);
  int field = 55, count = 60;
  // Opens on slot 6 of the second page; Esc gives Escaped with the entry field kept.
  std::string script = "wait 0.1\nkey Esc\n";
  EXPECT_EQ(run(shared::editorFieldSelectorRules(m), script, field, count),
            FieldSelectorExit::Escaped);
  EXPECT_EQ(field, 55);
  // Slot 50 of the second page goes back to the first, from there to the second; slot 21 of
  // the second page is field 70, beyond the count, and is returned all the same.
  script =
      "wait 0.1\nkey Right Right Right Right Down Down Down Down Enter\nwait 0.5\n"
      "expect 25 69 More\n"
      "key Up Left Enter\nwait 0.5\nexpect 25 69 Back\nexpect 5 7 50\n"
      "key Down Down Enter\n";
  EXPECT_EQ(run(shared::editorFieldSelectorRules(m), script, field, count),
            FieldSelectorExit::Chosen);
  EXPECT_EQ(field, 70);
  EXPECT_EQ(count, 60);  // the editor's own count, not the file's
  EXPECT_EQ(refusals, 0);
}

TEST_F(SelectorRun, EditorFormRefusesMoreWithFewerThan50AndDrawsEveryCell) {
  fields(30);
  int field = 0, count = 30;
  // Field 0 opens on slot 1. Up goes to slot 41, Left to slot 50: "More", refused.
  const std::string script = "wait 0.1\nkey Up Left Enter\nwait 0.2\nexpect 25 69 More\nkey Esc\n";
  shared::FieldSelectorRules rules = shared::editorFieldSelectorRules(m);
  int unknown = -1, wall = 0;
  rules.refuse = [&] {
    ++refusals;
    wall = square(1, 1, 1), unknown = square(1, 1, 2);
  };
  EXPECT_EQ(run(rules, script, field, count), FieldSelectorExit::Escaped);
  EXPECT_EQ(refusals, 1);
  EXPECT_EQ(wall, 9);
  EXPECT_EQ(unknown, 0);  // no cell code: a black square
}

TEST_F(SelectorRun, GameFormCountsAfreshAndDrawsThePreviews) {
  fields(30);
  int field = 7, count = 99;  // a stale count
  shared::FieldSelectorRules rules = shared::gameFieldSelectorRules({}, {});
  // The refusal looks at the page: the selector clears the screen on its way out.
  int wall = 0, unknown = 0, outside = -1, you30 = 0, none31 = -1;
  rules.refuse = [&] {
    wall = square(1, 1, 1), unknown = square(1, 1, 2), outside = square(1, 1, 3);
    you30 = square(30, 2, 30 % 21 + 1), none31 = square(31, 1, 1);
  };
  // Up from slot 7 goes to slot 47, beyond the 30 fields: refused.
  m.setScript(plat::Script::parse("wait 0.1\nkey Up Enter\nwait 0.1\nkey Esc\n"));
  EXPECT_EQ(shared::runFieldSelector(m, rules, searchPath, field, count),
            FieldSelectorExit::Escaped);
  EXPECT_EQ(count, 30);
  EXPECT_EQ(field, 7);
  EXPECT_EQ(wall, 9);
  EXPECT_EQ(unknown, 9);  // no cell code: the colour of the square before it
  EXPECT_EQ(outside, 0);  // "!" is not drawn
  EXPECT_EQ(you30, 14);
  EXPECT_EQ(none31, 0);
}

}  // namespace
