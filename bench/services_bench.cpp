// SPDX-License-Identifier: GPL-3.0-or-later
// The services the screens lean on: putting a tile both ways, printing a line of text, a flood
// fill of the whole screen, and reading and drawing a shipped field.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "platform/host/headless/headless_backend.h"
#include "platform/pc/machine.h"
#include "shared/field.h"
#include "shared/field_record.h"
#include "shared/image.h"

namespace {

void tilePutXor(benchmark::State& state) {
  plat::Display d;
  d.setScreenMode(plat::ScreenMode::Graphics);
  std::vector<uint8_t> tile(324);
  d.filledBox(0, 0, 19, 19, 14);
  d.captureBlock(0, 0, 19, 19, tile);
  int x = 11;
  for (auto _ : state) {
    d.putBlock(x, 231, tile, 0, plat::PutAction::Xor);
    x = x >= 400 ? 11 : x + 20;
  }
}
BENCHMARK(tilePutXor);

// A full line of 80 characters, on the graphics screen and on the text screen.
void printLine(benchmark::State& state) {
  plat::Display d;
  d.setScreenMode(state.range(0) ? plat::ScreenMode::Graphics : plat::ScreenMode::Text);
  const std::string line(79, 'K');
  int row = 1;
  for (auto _ : state) {
    d.locate(row, 1);
    d.print(line, false);
    row = row >= 20 ? 1 : row + 1;
  }
  state.SetItemsProcessed(state.iterations() * int64_t(line.size()));
}
BENCHMARK(printLine)->Arg(1)->Arg(0)->ArgName("graphics");

// Every pixel of the 640 x 480 screen, filled in turn with two colours inside no border.
void floodFillScreen(benchmark::State& state) {
  plat::Display d;
  d.setScreenMode(plat::ScreenMode::Graphics);
  int paint = 1;
  for (auto _ : state) {
    d.floodFill(320, 240, paint, 15);
    paint = 3 - paint;
  }
  state.SetItemsProcessed(state.iterations() * 640 * 480);
}
BENCHMARK(floodFillScreen)->Unit(benchmark::kMillisecond);

// Reading one record of the shipped field file and drawing its cells, field after field.
void loadShippedField(benchmark::State& state) {
  plat::Machine m(plat::makeHeadlessBackend());
  m.screen.setScreenMode(plat::ScreenMode::Graphics);
  const std::string searchPath = std::string(KRET_DATA_DIR) + "/";
  shared::TileSet tiles;
  shared::BlockBuffer digits(shared::digitBufferSize);
  shared::loadTileSet(m, searchPath, 1, tiles, digits);
  const int fields = shared::countFields(m.files, searchPath);
  if (fields < 1) {
    state.SkipWithError("no shipped field file");
    return;
  }
  shared::FieldState field;
  int number = 1;
  for (auto _ : state) {
    shared::loadField(m, searchPath, number, tiles, field);
    number = number >= fields ? 1 : number + 1;
  }
}
BENCHMARK(loadShippedField)->Unit(benchmark::kMicrosecond);

}  // namespace
