// SPDX-License-Identifier: GPL-3.0-or-later
#include "play/play_screen.h"

#include "shared/field.h"
#include "shared/image.h"

namespace game {

namespace {

// Draws the whole play screen and resets the field state that the play loop then works on.
// drawPlayScreen paints frames, legend and logo, loads the field, puts the You on its start and
// fills in the counters. The number and tile helpers copy images from KretState, so the digit
// images and the tile set must be loaded beforehand.
struct Rect {
  int x1, y1, x2, y2;
};

// Each frame is three boxes, from the inside out, in dark grey, light red and dark grey.
void drawFrame(plat::Display& screen, Rect inner) {
  const int colours[3] = {8, 12, 8};
  for (int i = 0; i < 3; ++i) {
    // Box i lies i pixels outside the inner one: (10, 10)-(431, 471) gets its outer edge at (8,
    // 8)-(433, 473).
    screen.box(inner.x1 - i, inner.y1 - i, inner.x2 + i, inner.y2 + i, colours[i]);
  }
}

}  // namespace

void drawNumber(plat::Display& screen, const shared::BlockBuffer& digitImages, int x, int y,
                std::string text) {
  if (text.size() > 6) text = "999999";
  if (text.size() == 1) text = "0" + text;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    // A character that is not a digit is skipped but keeps its 16 pixels: "1:05" puts digits at x,
    // x + 32 and x + 48.
    if (c < '0' || c > '9') continue;
    screen.putBlock(x + 16 * int(i), y, digitImages.bytes(),
                    shared::digitSlotSize * size_t(c - '0'), plat::PutAction::Copy);
  }
}

void drawNumber(plat::Machine& m, const KretState& s, int x, int y, std::string text) {
  drawNumber(m.screen, s.digitImages, x, y, std::move(text));
}

void drawNumber(plat::Machine& m, const KretState& s, int x, int y, int64_t number) {
  drawNumber(m.screen, s.digitImages, x, y, std::to_string(number));
}

void putTile(plat::Machine& m, const KretState& s, shared::Tile tile, int x, int y) {
  m.screen.putBlock(x, y, s.tileSet[tile].bytes(), 0, plat::PutAction::Copy);
}

void drawPlayScreen(plat::Machine& m, KretState& s) {
  plat::Display& screen = m.screen;
  drawFrame(screen, {10, 10, 431, 471});
  drawFrame(screen, {450, 10, 630, 180});
  drawFrame(screen, {450, 199, 630, 471});
  // The fill spreads from the corner until it meets colour 8, the outer box of each frame, so the
  // frames must be drawn first.
  screen.floodFill(0, 0, 7, 8);

  screen.colour(15);
  putTile(m, s, shared::youTile, 455, 205);
  printAt(screen, 14, 61, "You");
  putTile(m, s, shared::objectTile, 455, 237);
  printAt(screen, 16, 61, "Object");
  putTile(m, s, shared::destinationTile, 455, 269);
  printAt(screen, 18, 61, "Destination");

  if (s.demoMode) {
    printAt(screen, 20, 58, "Press any key to");
    printAt(screen, 21, 58, "return to menu");
  } else {
    printAt(screen, 20, 58, "R = Restart level");
    printAt(screen, 21, 58, "S = Switch sound ", false);
    // Names the state S will switch to. It lands in column 75 (58 plus 17 characters), where
    // playField overwrites it.
    screen.print(s.soundSwitch == SoundSwitch::on ? "off" : "on");
    printAt(screen, 22, 58, !s.competitionMode ? "Esc = Escape to menu" : "Esc = Escape compo");
  }

  {
    shared::BlockBuffer logo(shared::logoBufferSize);
    shared::loadImageFile(m.files, s.searchPath + "kretlogo.img", logo);
    screen.putBlock(492, 364, logo.bytes(), 0, plat::PutAction::Copy);
  }

  s.placed = 0;
  // A running timer marks a restart, where the count goes on. This must come before the MOVES
  // counter is drawn.
  if (!s.competitionMode && !s.timerRunning) s.moves = 0;

  shared::loadField(m, s.searchPath, s.fieldNumber, s.tileSet, s.field);
  s.youX = s.field.startX;
  s.youY = s.field.startY;

  printAt(screen, 2, 58, "MOVES:");
  drawNumber(m, s, movesNumberX, movesNumberY, int64_t(s.moves));
  printAt(screen, 5, 58, "PLACED:");
  drawNumber(m, s, placedNumberX, placedNumberY, "0");
  printAt(screen, 8, 58, "LEVEL:");
  drawNumber(m, s, levelNumberX, levelNumberY, int64_t(s.fieldNumber));

  // Undoes palette changes left from earlier, such as the greys and the black attribute 1 of
  // leavePlay.
  screen.restoreDefaultPalette();
}

}  // namespace game
