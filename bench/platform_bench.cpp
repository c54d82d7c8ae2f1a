// SPDX-License-Identifier: GPL-3.0-or-later
// The play loop's hot paths: putting a tile, polling an empty keyboard, presenting a frame.
#include <benchmark/benchmark.h>

#include "platform/host/headless/headless_backend.h"
#include "platform/pc/machine.h"

namespace {

void tilePut(benchmark::State& state) {
  plat::Display d;
  d.setScreenMode(plat::ScreenMode::Graphics);
  std::vector<uint8_t> tile(324);
  d.captureBlock(0, 0, 19, 19, tile);
  int x = 11;
  for (auto _ : state) {
    d.putBlock(x, 231, tile, 0, plat::PutAction::Copy);
    x = x >= 400 ? 11 : x + 20;
  }
}
BENCHMARK(tilePut);

void emptyPoll(benchmark::State& state) {
  plat::Machine m(plat::makeHeadlessBackend());
  for (auto _ : state) benchmark::DoNotOptimize(m.keys.pollKey());
}
BENCHMARK(emptyPoll);

void renderFrame(benchmark::State& state) {
  plat::Display d;
  d.setScreenMode(plat::ScreenMode::Graphics);
  std::vector<plat::Rgb> out;
  for (auto _ : state) d.render(out);
}
BENCHMARK(renderFrame);

}  // namespace
