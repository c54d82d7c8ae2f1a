// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// "Sharp" scaling of the screen into the window: as if blown up by the smallest whole factor
// that reaches the output size without smoothing, then scaled the last bit with smoothing. Every
// pixel row and column keeps the same size; only the edges between them soften. With a whole
// factor the result is exactly the pixels repeated.
#include <array>
#include <bitset>
#include <cstdint>
#include <functional>
#include <vector>

namespace plat::sdl {

// For one axis: output position i takes source `first[i]` and `second[i]`, mixed by `weight[i]`
// (0 to 256, the share of `second`).
struct ScaleAxis {
  std::vector<int> first, second;
  std::vector<uint16_t> weight;
};
ScaleAxis makeScaleAxis(int source, int output);

class SharpScaler {
 public:
  // Pixels are 0x00RRGGBB in the low 24 bits; the top byte is kept as given.
  using SourceRow = std::function<const uint32_t*(int row)>;
  // Writes a `width` x `height` picture, whose rows `sourceRow` gives, into `out` (rows of
  // `pitch` pixels) at `outWidth` x `outHeight`. Unless `whole`, output rows whose source rows
  // are the same as at the last call (of the same sizes) are left as they are. Returns the band
  // of output rows written, [first, end); empty when nothing changed.
  struct Band {
    int first = 0, end = 0;
  };
  // With `changedRows`, the caller knows which source rows changed (one flag per row): only
  // those are asked for.
  Band scale(int width, int height, const SourceRow& sourceRow, uint32_t* out, int pitch,
             int outWidth, int outHeight, bool whole = true,
             const std::vector<char>* changedRows = nullptr);

 private:
  void scaleRow(const uint32_t* source, uint32_t* out) const;
  int width_ = 0, height_ = 0, outWidth_ = 0, outHeight_ = 0;
  ScaleAxis columns_, rows_;
  int columnFactor_ = 0;         // the whole factor every column is repeated by, or 0
  std::vector<uint32_t> shown_;  // the source rows of the last call
  std::vector<char> changed_;
  std::vector<uint32_t> upper_, lower_;  // horizontally scaled source rows, kept between frames
};

// The picture of attributes `row(y)` gives, through `colours`, repeated by whole factors into
// `out` (rows of `pitch` pixels) at `outWidth` x `outHeight`, which must be whole multiples of
// the picture's size. Only the source rows flagged in `changedRows` are written, unless `whole`.
// Returns the band of output rows written. This is the window's usual case, done in one pass.
SharpScaler::Band repeatAttributes(int width, int height,
                                   const std::function<const uint8_t*(int row)>& row,
                                   const std::array<uint32_t, 256>& colours,
                                   const std::vector<char>& changedRows, uint32_t* out, int pitch,
                                   int outWidth, int outHeight, bool whole);

// Which rows of a picture of attributes look different since the last call: those whose
// attributes changed, and those holding an attribute whose colour changed. A palette step thus
// costs only the rows that show the attributes it touched.
class RowChanges {
 public:
  using AttributeRow = std::function<const uint8_t*(int row)>;
  // One flag per row; every row is changed at the first call and after a change of size.
  const std::vector<char>& update(int width, int height, const AttributeRow& row,
                                  const std::array<uint32_t, 256>& colours);

 private:
  int width_ = 0, height_ = 0;
  std::vector<uint8_t> attributes_;     // the rows as last seen
  std::vector<std::bitset<256>> used_;  // the attributes each of them holds
  std::array<uint32_t, 256> colours_{};
  std::vector<char> changed_;
};

}  // namespace plat::sdl
