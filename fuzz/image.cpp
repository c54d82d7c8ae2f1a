// SPDX-License-Identifier: GPL-3.0-or-later
// Image files of any header and any length: a graphics set, the digit images, the editor's
// tiles, or a picture of the menu or the logo, loaded into their buffers and put on the screen
// as the programs put them.
#include "shared/image.h"

#include "fuzz_support.h"
#include "image_file.h"
#include "play/play_screen.h"

namespace {

struct Env {
  fuzzsupport::Folder folder;
  std::unique_ptr<plat::Machine> m = fuzzsupport::headlessMachine();
  std::string goodSet = testsupport::imageFile(140, 20, [](int x, int y) { return (x ^ y) & 15; });
  std::string goodDigits;
  Env() {
    std::string blocks;
    for (int d = 0; d < 10; ++d) {
      std::string block = testsupport::imageFile(16, 24, [d](int x, int) { return (x + d) & 15; });
      blocks += block.substr(7);
      blocks.resize(size_t(280 * (d + 1)), '\0');
    }
    goodDigits =
        std::string{
            char(0xFD), 0, char(0xA0), 0, 0, char(blocks.size() & 255), char(blocks.size() >> 8)} +
        blocks;
    m->screen.setScreenMode(plat::ScreenMode::Graphics);
  }
};

// Any failure of a service is the error path the programs take; anything else escapes.
template <class F>
void guarded(F f) {
  try {
    f();
  } catch (const plat::ServiceError&) {
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Env env;
  if (size == 0) return 0;
  plat::Machine& m = *env.m;
  const std::string_view file = fuzzsupport::asText(data + 1, size - 1);
  const fuzzsupport::InFolder inside(env.folder);
  const std::string path;  // the current folder
  shared::TileSet tiles;
  shared::BlockBuffer digits(shared::digitBufferSize);
  m.files.closeAll();
  m.screen.setScreenMode(plat::ScreenMode::Graphics);
  switch (data[0] % 4) {
    case 0:  // a graphics set
      env.folder.write("set1.img", file);
      env.folder.write("cijfers.img", env.goodDigits);
      guarded([&] { shared::loadTileSet(m, path, 1, tiles, digits); });
      guarded([&] {
        // Each tile once, in the last cells, where a tile too large leaves the screen first;
        // the other cells hold no cell character and draw nothing.
        std::string record(size_t(shared::fieldRecordLength), ' ');
        record.replace(record.size() - 6, 6, "!01234");
        shared::drawRecord(m.screen, record, tiles);
      });
      break;
    case 1:  // the digit images, drawn as the counters draw them
      env.folder.write("set1.img", env.goodSet);
      env.folder.write("cijfers.img", file);
      guarded([&] { shared::loadTileSet(m, path, 1, tiles, digits); });
      guarded([&] { game::drawNumber(m.screen, digits, 460, 33, "0123456789"); });
      guarded([&] { game::drawNumber(m.screen, digits, 460, 81, "98765"); });
      break;
    case 2: {  // the editor's tiles
      env.folder.write("set1.img", file);
      shared::EditorTiles editorTiles;
      guarded([&] { shared::loadEditorTiles(m, editorTiles); });  // set1.img of the folder
      break;
    }
    default:  // the logo and the menu picture
      env.folder.write("picture.img", file);
      for (size_t bufferSize : {shared::logoBufferSize, shared::menuPictureBufferSize}) {
        shared::BlockBuffer picture(bufferSize);
        guarded([&] {
          shared::loadImageFile(m.files, path + "picture.img", picture);
          m.screen.putBlock(0, 0, picture.bytes(), 0, plat::PutAction::Copy);
        });
      }
      break;
  }
  if (m.files.openCount() != 0) std::abort();  // a file left open after a failure
  return 0;
}
