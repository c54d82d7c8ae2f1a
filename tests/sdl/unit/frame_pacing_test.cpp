// SPDX-License-Identifier: GPL-3.0-or-later
// When the window shows frames, and how the screen is scaled into it.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <set>

#include "platform/host/sdl/frame_pacer.h"
#include "platform/host/sdl/scale.h"

namespace plat::sdl {
namespace {

// The pacer reads no clock: times are passed in, and due() measures from the last shown(), so the
// test steps through nine units of time without waiting.
TEST(FramePacer, AChangeAfterAnIdleSpellIsShownAtOnceAndChangesAreNoFasterThanFrames) {
  FramePacer pacer;
  EXPECT_TRUE(pacer.due(0.0, true));
  pacer.shown(0.0);
  EXPECT_FALSE(pacer.due(5.0, false)) << "nothing changed: no frame";
  EXPECT_TRUE(pacer.due(5.0, true)) << "after an idle spell a change is shown at the next pump";
  pacer.shown(5.0);
  EXPECT_FALSE(pacer.due(5.005, true)) << "a second change within one frame waits";
  // wakeAt() takes the time the program would sleep until anyway. A waiting change pulls that
  // forward to one interval after the last frame; with nothing waiting, the 9.0 comes back
  // untouched.
  EXPECT_DOUBLE_EQ(pacer.wakeAt(9.0, true), 5.0 + FramePacer::interval)
      << "an idle program wakes when the waiting change is due";
  EXPECT_DOUBLE_EQ(pacer.wakeAt(9.0, false), 9.0);
  // The limit is inclusive: due() must agree at exactly the time wakeAt() named, or a program
  // woken then would find its frame still held back.
  EXPECT_TRUE(pacer.due(5.0 + FramePacer::interval, true));
}

// A picture of distinct colours per pixel, as rows for the scaler.
std::vector<uint32_t> picture(int w, int h) {
  std::vector<uint32_t> p(size_t(w) * h);
  // Neighbours differ by 3 across and 7 down before the shift; x 1, y 3 gives 24, stored as
  // 0x1809. The low byte 9 keeps every pixel non-zero.
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) p[size_t(y) * w + x] = uint32_t((y * 7 + x * 3) % 255) << 8 | 9;
  return p;
}

TEST(SharpScaler, AWholeFactorRepeatsEveryPixel) {
  const int w = 8, h = 5;
  const auto source = picture(w, h);
  std::vector<uint32_t> out(size_t(w * 3) * (h * 2) + 7);
  SharpScaler scaler;
  scaler.scale(
      w, h, [&](int row) { return source.data() + size_t(row) * w; }, out.data(), w * 3, w * 3,
      h * 2);
  // The factors differ, 3 across and 2 down, so swapped axes would show. Output pixel 7,3 must
  // come from source pixel 2,1.
  for (int y = 0; y < h * 2; ++y)
    for (int x = 0; x < w * 3; ++x)
      ASSERT_EQ(out[size_t(y) * w * 3 + x], source[size_t(y / 2) * w + x / 3]) << x << "," << y;
}

TEST(SharpScaler, OnlyRowsThatChangedAreWrittenAgain) {
  const int w = 4, h = 6;
  auto source = picture(w, h);
  std::vector<uint32_t> out(size_t(w * 2) * (h * 2));
  SharpScaler scaler;
  auto rows = [&](int row) { return source.data() + size_t(row) * w; };
  EXPECT_EQ(scaler.scale(w, h, rows, out.data(), w * 2, w * 2, h * 2, false).end, h * 2)
      << "the first picture is written whole";
  EXPECT_EQ(scaler.scale(w, h, rows, out.data(), w * 2, w * 2, h * 2, false).end, 0);
  // Changed in place behind the same pointer, so the scaler can notice it only by what it kept of
  // the earlier contents.
  source[size_t(3) * w + 1] = 0x00FF00;
  out[0] = 0;  // not written again: it stays as the window has it
  const SharpScaler::Band band = scaler.scale(w, h, rows, out.data(), w * 2, w * 2, h * 2, false);
  // Source row 3 at factor 2 covers output rows 6 and 7; end is one past the last row written.
  EXPECT_EQ(band.first, 6);
  EXPECT_EQ(band.end, 8);
  EXPECT_EQ(out[size_t(7) * w * 2 + 3], 0x00FF00u);
  EXPECT_EQ(out[0], 0u);
}

TEST(SharpScaler, OtherSizesKeepEveryRowAndColumnEquallyWideWithSoftEdgesOnly) {
  // 640 columns into 1000: each takes one to two output columns whole, and at most one mixed
  // column lies between two neighbours.
  const ScaleAxis axis = makeScaleAxis(640, 1000);
  // Counts, for each source column, the output columns that show it unmixed.
  std::vector<int> whole(640);
  for (size_t i = 0; i < axis.first.size(); ++i) {
    // Weight 0 means the output column shows its first source column alone; any other weight
    // blends in the second.
    if (axis.weight[i] == 0) {
      ++whole[size_t(axis.first[i])];
    } else {
      EXPECT_EQ(axis.second[i], axis.first[i] + 1) << "only neighbours mix, at " << i;
    }
  }
  // The set is sorted, so its ends are the narrowest and the widest column.
  std::set<int> widths(whole.begin(), whole.end());
  EXPECT_LE(*widths.rbegin() - *widths.begin(), 1) << "columns keep nearly the same width";
  const auto mixed = std::count_if(axis.weight.begin(), axis.weight.end(), [](int w) { return w; });
  EXPECT_LE(mixed, 639) << "at most one mixed column between two neighbours";
  // The first and last output columns are the picture's own edges.
  EXPECT_EQ(axis.first.front(), 0);
  // An index of 640 here would make the scaler read past the end of a source row.
  EXPECT_EQ(axis.second.back(), 639);
}

TEST(RowChanges, ARowIsDrawnAgainWhenItsAttributesOrTheColoursItShowsChange) {
  const int w = 6, h = 4;
  // Row 0 shows attributes 1 and 2, row 1 only 3, rows 2 and 3 only 0.
  std::vector<uint8_t> screen = {1, 2, 1, 2, 1, 2, 3, 3, 3, 3, 3, 3,
                                 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  std::array<uint32_t, 256> colours{};
  for (size_t a = 0; a < colours.size(); ++a) colours[a] = uint32_t(a) * 0x010101;
  RowChanges changes;
  auto rows = [&](int y) { return screen.data() + size_t(y) * w; };
  using Flags = std::vector<char>;
  EXPECT_EQ(changes.update(w, h, rows, colours), Flags({1, 1, 1, 1})) << "the first frame whole";
  EXPECT_EQ(changes.update(w, h, rows, colours), Flags({0, 0, 0, 0}));
  // No attribute on the screen changes here, so comparing attributes alone would miss it.
  colours[2] = 0xFF0000;  // a palette step touching row 0 only
  colours[9] = 0x00FF00;  // an attribute nobody shows
  EXPECT_EQ(changes.update(w, h, rows, colours), Flags({1, 0, 0, 0}));
  screen[size_t(3) * w + 5] = 9;  // drawn into row 3
  EXPECT_EQ(changes.update(w, h, rows, colours), Flags({0, 0, 0, 1}));
  // Row 3's attributes stay as they were at the last update, so it is flagged only if that update
  // also renewed the record of which colours the row shows.
  colours[9] = 0x0000FF;  // now row 3 shows it
  colours[1] = 0x123456;
  EXPECT_EQ(changes.update(w, h, rows, colours), Flags({1, 0, 0, 1}));
  EXPECT_EQ(changes.update(w, h - 1, rows, colours), Flags({1, 1, 1})) << "a new size: whole";
}

TEST(RepeatAttributes, GivesTheScalersPictureAtWholeFactorsAndWritesOnlyChangedRows) {
  const int w = 5, h = 4;
  std::vector<uint8_t> screen(size_t(w) * h);
  for (size_t i = 0; i < screen.size(); ++i) screen[i] = uint8_t(i * 37 % 256);
  std::array<uint32_t, 256> colours{};
  for (size_t a = 0; a < colours.size(); ++a) colours[a] = uint32_t(a * 0x010203 % 0xFFFFFF);
  std::vector<uint32_t> rgb(screen.size());
  // The scaler gets the same screen already turned into colours, so both routes start from one
  // picture and must agree pixel for pixel.
  for (size_t i = 0; i < screen.size(); ++i) rgb[i] = colours[screen[i]];
  auto attributes = [&](int y) { return screen.data() + size_t(y) * w; };
  for (const auto& [fx, fy] : {std::pair{2, 2}, std::pair{3, 2}, std::pair{1, 3}}) {
    const int ow = w * fx, oh = h * fy;
    std::vector<uint32_t> expected(size_t(ow) * oh), out(size_t(ow) * oh);
    SharpScaler scaler;
    scaler.scale(
        w, h, [&](int y) { return rgb.data() + size_t(y) * w; }, expected.data(), ow, ow, oh);
    repeatAttributes(w, h, attributes, colours, {}, out.data(), ow, ow, oh, true);
    EXPECT_EQ(out, expected) << fx << "x" << fy;
    std::fill(out.begin(), out.end(), 0);
    const SharpScaler::Band band =
        repeatAttributes(w, h, attributes, colours, {0, 0, 1, 0}, out.data(), ow, ow, oh, false);
    EXPECT_EQ(band.first, 2 * fy);
    EXPECT_EQ(band.end, 3 * fy);
    // Only attribute 0 has colour 0, and row 2 does not use it, so zeros count exactly the pixels
    // left alone: at 2x2, 10 * (8 - 2) = 60.
    EXPECT_EQ(std::count(out.begin(), out.end(), 0u), std::ptrdiff_t(ow) * (oh - fy));
  }
}

TEST(SharpScaler, RowsTheCallerNamesAreTheOnlyOnesAskedFor) {
  const int w = 4, h = 3;
  const auto source = picture(w, h);
  std::vector<uint32_t> out(size_t(w * 2) * (h * 2));
  SharpScaler scaler;
  std::vector<int> asked;
  auto rows = [&](int row) {
    asked.push_back(row);
    return source.data() + size_t(row) * w;
  };
  scaler.scale(w, h, rows, out.data(), w * 2, w * 2, h * 2, false);
  asked.clear();
  // The picture itself has not changed since the first call; the flag alone gets row 1 written
  // again, as output rows 2 and 3.
  const std::vector<char> changed = {0, 1, 0};
  const SharpScaler::Band band =
      scaler.scale(w, h, rows, out.data(), w * 2, w * 2, h * 2, false, &changed);
  // One request serves both output rows made from the source row.
  EXPECT_EQ(asked, std::vector<int>({1}));
  EXPECT_EQ(band.first, 2);
  EXPECT_EQ(band.end, 4);
}

}  // namespace
}  // namespace plat::sdl
