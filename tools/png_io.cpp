// SPDX-License-Identifier: GPL-3.0-or-later
// PNG pictures in the 16 default colours, read and written with libpng.
#include <png.h>

#include <cstdio>
#include <memory>
#include <stdexcept>

#include "images.h"

namespace tools {

namespace {

// Writes a picture of colour numbers as an RGB PNG, each pixel blown up to a square of `scale` by
// `scale`, and reads a PNG back into colour numbers. Both directions give libpng an open file and
// a string for its message. An error jumps from pngError() back to the setjmp in the function at
// work, which frees libpng's structures and throws a std::runtime_error with that message.
struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// The message is copied into the caller's string before the jump, since the frames of libpng are
// gone after it.
[[noreturn]] void pngError(png_structp png, png_const_charp message) {
  auto* text = static_cast<std::string*>(png_get_error_ptr(png));
  if (text) *text = message;
  // libpng requires that an error handler does not return.
  png_longjmp(png, 1);
}

// Stands in for libpng's default handler, which would print the warnings to stderr.
void pngWarning(png_structp, png_const_charp) {}

}  // namespace

void writePng(const std::string& path, const Picture& picture, int scale) {
  if (scale < 1 || scale > 64) throw std::runtime_error("scale must be 1 to 64");
  File file(std::fopen(path.c_str(), "wb"));
  if (!file) throw std::runtime_error("cannot write " + path);
  std::string message;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &message, pngError, pngWarning);
  if (!png) throw std::runtime_error("libpng: out of memory");
  png_infop info = png_create_info_struct(png);
  const size_t w = size_t(picture.width) * size_t(scale);
  const size_t h = size_t(picture.height) * size_t(scale);
  // Built before the setjmp, so that a jump back from a libpng error does not skip its destructor.
  std::vector<png_byte> row(w * 3);
  if (!info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    throw std::runtime_error(path + ": " + (message.empty() ? "libpng failed" : message));
  }
  png_init_io(png, file.get());
  png_set_IHDR(png, info, png_uint_32(w), png_uint_32(h), 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (size_t y = 0; y < h; ++y) {
    for (size_t x = 0; x < w; ++x) {
      // Integer division repeats each source pixel: at scale 3, x = 6, 7 and 8 all take column 2.
      // The mask keeps the colour number within 0 to 15.
      const Rgb c = defaultColour(picture.at(int(x) / scale, int(y) / scale) & 15);
      row[3 * x] = c.r;
      row[3 * x + 1] = c.g;
      row[3 * x + 2] = c.b;
    }
    png_write_row(png, row.data());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
}

Picture readPng(const std::string& path) {
  File file(std::fopen(path.c_str(), "rb"));
  if (!file) throw std::runtime_error("cannot read " + path);
  std::string message;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &message, pngError, pngWarning);
  if (!png) throw std::runtime_error("libpng: out of memory");
  png_infop info = png_create_info_struct(png);
  std::vector<png_byte> pixels;
  std::vector<png_bytep> rows;
  if (!info || setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    throw std::runtime_error(path + ": " + (message.empty() ? "not a PNG picture" : message));
  }
  png_init_io(png, file.get());
  png_read_info(png, info);
  // Whatever the stored form, read 8-bit RGBA.
  png_set_expand(png);
  png_set_strip_16(png);
  png_set_gray_to_rgb(png);
  // Adds an opaque alpha only where the file has none, so a pixel takes four bytes either way.
  png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
  png_read_update_info(png, info);
  const png_uint_32 w = png_get_image_width(png, info);
  const png_uint_32 h = png_get_image_height(png, info);
  // Checked before the buffers are sized, which keeps the pixels to 640 * 480 * 4 = 1228800 bytes.
  // png_error() does not return: it ends in the setjmp block above, which frees the structures.
  if (w == 0 || h == 0 || w > 640 || h > 480) {
    png_error(png, "picture must be 1x1 to 640x480 pixels");
  }
  pixels.resize(size_t(w) * h * 4);
  rows.resize(h);
  for (png_uint_32 y = 0; y < h; ++y) rows[y] = pixels.data() + size_t(y) * w * 4;
  png_read_image(png, rows.data());
  png_read_end(png, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);

  Picture p{int(w), int(h)};
  for (png_uint_32 y = 0; y < h; ++y)
    for (png_uint_32 x = 0; x < w; ++x) {
      const png_byte* px = rows[y] + 4 * x;
      const std::optional<int> a = attributeOfColour({px[0], px[1], px[2]});
      if (!a || px[3] != 0xFF) {
        char where[160];
        std::snprintf(where, sizeof where,
                      ": pixel (%u, %u) is #%02X%02X%02X%s, not one of the 16 default colours",
                      unsigned(x), unsigned(y), px[0], px[1], px[2],
                      px[3] != 0xFF ? " (not opaque)" : "");
        throw std::runtime_error(path + where);
      }
      p.at(int(x), int(y)) = uint8_t(*a);
    }
  return p;
}

}  // namespace tools
