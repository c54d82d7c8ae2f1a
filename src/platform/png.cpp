/*
 * Encodes 8-bit RGB pixels as a PNG through libpng, from a given buffer or from a picture the
 * display renders first, and turns failures to open, allocate or encode into ServiceError.
 */
#include "png.h"

#include <png.h>

#include <cstdio>
#include <memory>

#include "errors.h"

namespace plat {

void writePng(const std::string& path, int width, int height, const std::vector<Rgb>& pixels) {
  struct Closer {
    void operator()(std::FILE* f) const { std::fclose(f); }
  };
  std::unique_ptr<std::FILE, Closer> file(std::fopen(path.c_str(), "wb"));
  if (!file) throw ServiceError("screenshot", "cannot write " + path);
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  // Covers both allocations, since info stays null when png is null.
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    throw ServiceError("screenshot", "out of memory");
  }
  // A libpng error in the calls below jumps back here with a nonzero result; the throw then closes
  // the file.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    throw ServiceError("screenshot", "cannot write " + path);
  }
  png_init_io(png, file.get());
  png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 8, PNG_COLOR_TYPE_RGB,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < height; ++y) {
    // Rgb must be three packed bytes, red first; at width 640, row 2 starts at pixel 1280.
    png_write_row(png, reinterpret_cast<png_const_bytep>(&pixels[size_t(y) * width]));
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
}

void writeScreenshot(const std::string& path, const Display& display) {
  std::vector<Rgb> pixels;
  display.render(pixels);
  writePng(path, display.width(), display.height(), pixels);
}

}  // namespace plat
