// KRET, the game.
#include "platform/machine.h"
#include "shared/field.h"
#include "shared/image.h"

int main(int argc, char** argv) {
  plat::ProgramInfo info{"kret", "Kret", "Kret: push the objects onto their destinations.", "1.02"};
  return plat::runProgram(argc, argv, info, plat::makeSdlBackend, [](plat::Machine& m, const std::string&) {
    const std::string searchPath = ".\\";
    shared::TileSet tiles;
    shared::BlockBuffer digits(shared::digitBufferSize);
    shared::FieldState field;
    m.screen.setScreenMode(plat::ScreenMode::Graphics);
    shared::loadTileSet(m, searchPath, 1, tiles, digits);
    shared::loadField(m, searchPath, 1, tiles, field);
    while (m.keys.pollKey().empty()) {
    }
  });
}
