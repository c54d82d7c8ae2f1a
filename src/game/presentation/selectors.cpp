// SPDX-License-Identifier: GPL-3.0-or-later
#include "presentation/selectors.h"

#include "flow/quit.h"
#include "presentation/card_effects.h"
#include "shared/field_selector.h"
#include "shared/image.h"

namespace game {

namespace {

// Runs the menu's two choice screens: the field selector is handed to shared code, the set
// selector is kept here. The set screen counts the sets, draws the numbered slots and then loops,
// waiting for a key, acting on it and moving the frame. The choice lives in the frame's pixel
// origin, worked out from setNumber on entry and turned back into a number on Enter.
constexpr const char* setHintText =
    "Cursor keys: move selector      <Enter>: accept a set     <Esc>: return to menu.";

// Draws the 39 slots: labels, the pictures of the sets there are, and the slot boxes.
void drawSetSlots(plat::Machine& m, const KretState& s) {
  plat::Display& screen = m.screen;
  shared::BlockBuffer setBuffer(shared::setBufferSize);
  for (int c = 0; c <= 2; ++c) {
    for (int r = 1; r <= 13; ++r) {
      // Slots run down the columns: c = 1, r = 2 is set 15, with its picture at (224, 48).
      const int n = 13 * c + r;
      printAt(screen, 2 * r, 25 * c + 1, (n < 10 ? "0" : "") + std::to_string(n), true);
      if (n <= s.setCount) {
        shared::loadImageFile(m.files, s.searchPath + shared::setFileName(n), setBuffer);
        screen.putBlock(200 * c + 24, 32 * r - 16, setBuffer.bytes(), 0, plat::PutAction::Xor);
      }
      screen.box(200 * c + 22, 32 * r - 18, 200 * c + 165, 32 * r + 5, 15);
    }
  }
}

}  // namespace

void refusalSound(plat::Machine& m, KretState& s) {
  if (s.cardSounds) {
    cardEffect(m, s, CardEffect::refusal);
  } else {
    m.sound.speakerTone(100, 3);
  }
}

void runFieldSelector(plat::Machine& m, KretState& s) {
  // The callbacks hold references to m and s, so the rules must not outlive this call.
  const shared::FieldSelectorRules rules = shared::gameFieldSelectorRules(
      [&m, &s] { refusalSound(m, s); }, [&m, &s] { quitGame(m, s); });
  shared::runFieldSelector(m, rules, s.searchPath, s.fieldNumber, s.fieldCount);
}

void runSetSelector(plat::Machine& m, KretState& s) {
  plat::Display& screen = m.screen;
  // The count comes first because the drawing and the Enter test both go by it.
  s.setCount = shared::countSets(m.files, s.searchPath);
  screen.colour(15);
  drawSetSlots(m, s);

  // A set beyond the 39 slots puts the frame beyond the third column, where it is clipped.
  const int a = s.setNumber - 1;
  int sx = setFrameGrid.x0 + setFrameGrid.xStep * (a / 13);
  int sy = setFrameGrid.y0 + setFrameGrid.yStep * (a % 13);
  shared::drawSelectorFrame(screen, setFrameShape, sx, sy);
  printAt(screen, 30, 1, setHintText, false);
  m.keys.flushKeys();

  shared::RunningDot dot = shared::RunningDot::start(setFrameShape);
  for (;;) {
    const std::string key = shared::runDotUntilKey(m, setFrameShape, sx, sy, dot);
    if (key == "q" || key == "Q") quitGame(m, s);
    if (key == "\x1b") {
      screen.clearScreen();
      return;
    }
    if (key == "\r") {
      // Undoes the origin sum above: set 15 stands at (219, 43), and 13 * 200 / 200 + 32 / 32 + 1
      // is 15 again.
      const int n = 13 * (sx - setFrameGrid.x0) / setFrameGrid.xStep +
                    (sy - setFrameGrid.y0) / setFrameGrid.yStep + 1;
      if (n <= s.setCount) {
        s.setNumber = n;
        screen.clearScreen();
        return;
      }
      refusalSound(m, s);
    }
    const char scanChar = key.size() == 2 ? key[1] : 0;
    // Erased before the move, because moveSelector changes sx and sy and the old place is then
    // lost.
    shared::eraseSelectorFrame(screen, setFrameShape, sx, sy);
    shared::moveSelector(setFrameGrid, scanChar, sx, sy);
    shared::drawSelectorFrame(screen, setFrameShape, sx, sy);
  }
}

}  // namespace game
