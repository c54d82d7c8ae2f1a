// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/host/sdl/scale.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace plat::sdl {

// Fidelity: the window stretches every mode to 4:3 ("sharp" scaling).
ScaleAxis makeScaleAxis(int source, int output) {
  ScaleAxis axis;
  axis.first.resize(size_t(output));
  axis.second.resize(size_t(output));
  axis.weight.resize(size_t(output));
  const int factor = std::max(1, (output + source - 1) / source);
  const int blown = source * factor;
  for (int i = 0; i < output; ++i) {
    // The centre of output position i on the blown-up axis, less half a position: linear
    // scaling mixes positions floor(v) and floor(v) + 1.
    const double v = (i + 0.5) * blown / output - 0.5;
    int j = int(std::floor(v));
    double frac = v - j;
    if (j < 0) j = 0, frac = 0;
    const int next = std::min(j + 1, blown - 1);
    const int a = std::min(j / factor, source - 1), b = std::min(next / factor, source - 1);
    axis.first[size_t(i)] = a;
    axis.second[size_t(i)] = b;
    axis.weight[size_t(i)] = a == b ? 0 : uint16_t(std::lround(frac * 256));
  }
  return axis;
}

namespace {

inline uint32_t mix(uint32_t p, uint32_t q, uint32_t w) {
  if (w == 0 || p == q) return p;
  const uint32_t keep = 256 - w;
  const uint32_t rb = (((p & 0xFF00FF) * keep + (q & 0xFF00FF) * w) >> 8) & 0xFF00FF;
  const uint32_t g = (((p & 0x00FF00) * keep + (q & 0x00FF00) * w) >> 8) & 0x00FF00;
  return (p & 0xFF000000u) | rb | g;
}

}  // namespace

void SharpScaler::scaleRow(const uint32_t* source, uint32_t* out) const {
  if (columnFactor_ == 2) {
    for (int x = 0; x < width_; ++x) out[2 * x] = out[2 * x + 1] = source[x];
    return;
  }
  if (columnFactor_ > 0) {
    for (int x = 0; x < width_; ++x) std::fill_n(out + x * columnFactor_, columnFactor_, source[x]);
    return;
  }
  const int* first = columns_.first.data();
  const int* second = columns_.second.data();
  const uint16_t* weight = columns_.weight.data();
  for (int x = 0; x < outWidth_; ++x) out[x] = mix(source[first[x]], source[second[x]], weight[x]);
}

SharpScaler::Band SharpScaler::scale(int width, int height, const SourceRow& sourceRow,
                                     uint32_t* out, int pitch, int outWidth, int outHeight,
                                     bool whole, const std::vector<char>* changedRows) {
  if (width <= 0 || height <= 0 || outWidth <= 0 || outHeight <= 0) return {};
  if (width != width_ || height != height_ || outWidth != outWidth_ || outHeight != outHeight_) {
    whole = true;
  }
  if (width != width_ || outWidth != outWidth_) {
    columns_ = makeScaleAxis(width, outWidth);
    columnFactor_ = outWidth % width == 0 ? outWidth / width : 0;
  }
  if (height != height_ || outHeight != outHeight_) rows_ = makeScaleAxis(height, outHeight);
  width_ = width, height_ = height, outWidth_ = outWidth, outHeight_ = outHeight;

  // Which source rows changed since the last call; the new ones are kept for the next.
  const size_t rowBytes = size_t(width) * sizeof(uint32_t);
  shown_.resize(size_t(width) * size_t(height));
  changed_.assign(size_t(height), whole);
  const bool known = changedRows && changedRows->size() == size_t(height);
  for (int r = 0; r < height; ++r) {
    if (!whole && known && !(*changedRows)[size_t(r)]) continue;
    const uint32_t* row = sourceRow(r);
    uint32_t* kept = shown_.data() + size_t(r) * size_t(width);
    if (whole || known || std::memcmp(row, kept, rowBytes) != 0) {
      std::memcpy(kept, row, rowBytes);
      changed_[size_t(r)] = 1;
    }
  }

  // The horizontally scaled source rows, made once each and copied for the rows they repeat in.
  upper_.resize(static_cast<size_t>(outWidth));
  lower_.resize(static_cast<size_t>(outWidth));
  int upperRow = -1, lowerRow = -1;
  auto scaled = [&](int row, std::vector<uint32_t>& buffer, int& held) {
    if (held != row) {
      scaleRow(shown_.data() + size_t(row) * size_t(width), buffer.data());
      held = row;
    }
    return buffer.data();
  };
  Band band{outHeight, 0};
  for (int y = 0; y < outHeight; ++y) {
    const int a = rows_.first[size_t(y)], b = rows_.second[size_t(y)];
    const uint32_t w = rows_.weight[size_t(y)];
    if (!changed_[size_t(a)] && (w == 0 || !changed_[size_t(b)])) continue;
    band.first = std::min(band.first, y);
    band.end = y + 1;
    uint32_t* line = out + size_t(y) * size_t(pitch);
    const uint32_t* top = scaled(a, upper_, upperRow);
    if (w == 0) {
      std::memcpy(line, top, size_t(outWidth) * sizeof(uint32_t));
      continue;
    }
    const uint32_t* bottom = scaled(b, lower_, lowerRow);
    for (int x = 0; x < outWidth; ++x) line[x] = mix(top[x], bottom[x], w);
    // The lower row is the next upper one: hand it over instead of making it again.
    std::swap(upper_, lower_);
    std::swap(upperRow, lowerRow);
  }
  if (band.end == 0) band.first = 0;
  return band;
}

SharpScaler::Band repeatAttributes(int width, int height,
                                   const std::function<const uint8_t*(int row)>& row,
                                   const std::array<uint32_t, 256>& colours,
                                   const std::vector<char>& changedRows, uint32_t* out, int pitch,
                                   int outWidth, int outHeight, bool whole) {
  if (width <= 0 || height <= 0 || outWidth % width != 0 || outHeight % height != 0) return {};
  const int fx = outWidth / width, fy = outHeight / height;
  SharpScaler::Band band{outHeight, 0};
  for (int y = 0; y < height; ++y) {
    if (!whole && (size_t(y) >= changedRows.size() || !changedRows[size_t(y)])) continue;
    const uint8_t* attributes = row(y);
    uint32_t* line = out + size_t(y) * size_t(fy) * size_t(pitch);
    if (fx == 2) {
      for (int x = 0; x < width; ++x) line[2 * x] = line[2 * x + 1] = colours[attributes[x]];
    } else {
      for (int x = 0; x < width; ++x) std::fill_n(line + x * fx, fx, colours[attributes[x]]);
    }
    for (int k = 1; k < fy; ++k) {
      std::memcpy(line + size_t(k) * size_t(pitch), line, size_t(outWidth) * sizeof(uint32_t));
    }
    band.first = std::min(band.first, y * fy);
    band.end = (y + 1) * fy;
  }
  if (band.end == 0) band.first = 0;
  return band;
}

const std::vector<char>& RowChanges::update(int width, int height, const AttributeRow& row,
                                            const std::array<uint32_t, 256>& colours) {
  const bool whole = width != width_ || height != height_;
  if (whole) {
    width_ = width, height_ = height;
    attributes_.assign(size_t(width) * size_t(height), 0);
    used_.assign(size_t(height), {});
  }
  std::bitset<256> recoloured;
  for (size_t a = 0; a < colours.size(); ++a) recoloured[a] = colours[a] != colours_[a];
  colours_ = colours;
  changed_.assign(size_t(height), 0);
  for (int y = 0; y < height; ++y) {
    const uint8_t* now = row(y);
    uint8_t* kept = attributes_.data() + size_t(y) * size_t(width);
    if (whole || std::memcmp(now, kept, size_t(width)) != 0) {
      std::memcpy(kept, now, size_t(width));
      std::bitset<256>& used = used_[size_t(y)];
      used.reset();
      for (int x = 0; x < width; ++x) used[now[x]] = true;
      changed_[size_t(y)] = 1;
    } else if ((used_[size_t(y)] & recoloured).any()) {
      changed_[size_t(y)] = 1;
    }
  }
  return changed_;
}

}  // namespace plat::sdl
