// SPDX-License-Identifier: GPL-3.0-or-later
// The field file of any length and any bytes: counted, every record read, decoded into the grid
// and split and joined again as the editor does, and the last one drawn.
#include "shared/field.h"

#include "fuzz_support.h"

namespace {

struct Env {
  fuzzsupport::Folder folder;
  std::unique_ptr<plat::Machine> m = fuzzsupport::headlessMachine();
  shared::TileSet tiles;
  Env() {
    m->screen.setScreenMode(plat::ScreenMode::Graphics);
    // Plain tiles, each a 20 x 20 block of one colour.
    for (int t = 0; t < shared::tileCount; ++t) {
      m->screen.filledBox(0, 0, 19, 19, t);
      m->screen.captureBlock(0, 0, 19, 19, tiles.tiles[size_t(t)].bytes());
    }
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Env env;
  plat::Machine& m = *env.m;
  const std::string_view bytes = fuzzsupport::asText(data, size);
  env.folder.write(shared::fieldFileName, bytes);
  const fuzzsupport::InFolder inside(env.folder);
  const std::string path;  // the current folder
  try {
    const int count = shared::countFields(m.files, path);
    if (count < 0 || int64_t(count) > int64_t(size) / 483 + 1) std::abort();
    // Every record (and the one beyond the end) read, decoded into the grid, split and joined as
    // the selector and the editor take them; the last one loaded and drawn as play loads it.
    // (Drawing is the same pixel work for every record, so one record drawn an input does.)
    for (int n = 1; n <= count + 1; ++n) {
      const std::string record = shared::readFieldRecord(m.files, path, n);
      if (record.size() != size_t(shared::fieldRecordLength)) std::abort();
      if (shared::joinRecord(shared::splitRecord(record)) != record) std::abort();
      shared::FieldState field;
      shared::decodeRecord(record, field);
      if (field.objectCount < 0 || field.objectCount > shared::fieldRecordLength) std::abort();
    }
    shared::FieldState field;
    shared::loadField(m, path, std::max(count, 1), env.tiles, field);
    if (field.objectCount < 0 || field.objectCount > shared::fieldRecordLength) std::abort();
  } catch (const plat::ServiceError&) {
  }
  // A short record of the raw bytes, as the decoder takes it.
  shared::FieldState field;
  shared::decodeRecord(bytes, field);
  if (m.files.openCount() != 0) std::abort();
  return 0;
}
