// SPDX-License-Identifier: GPL-3.0-or-later
// Screenshots are PNG files that an independent reader (libpng) gives back pixel for pixel.
#include <gtest/gtest.h>
#include <png.h>

#include <random>

#include "platform/host/png.h"

namespace {

// On any failure this returns an empty vector and leaves width and height untouched, so the zeros
// the caller passes in fail its size checks.
std::vector<plat::Rgb> decode(const std::vector<uint8_t>& file, int& width, int& height) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, file.data(), file.size())) return {};
  // libpng converts whatever the file holds to three bytes a pixel, written straight into the
  // vector, so Rgb must be exactly r, g, b without padding.
  image.format = PNG_FORMAT_RGB;
  std::vector<plat::Rgb> pixels(size_t(image.width) * image.height);
  if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) return {};
  width = int(image.width);
  height = int(image.height);
  return pixels;
}

TEST(Png, PicturesComeBackPixelForPixel) {
  // The fixed seed gives the same pictures on every run.
  std::mt19937 random(7);
  struct Case {
    const char* name;
    int width, height;
    int colours;  // 0: every pixel its own colour
  };
  for (const Case& c :
       {Case{"flat screen", 640, 480, 1}, Case{"sixteen colours", 640, 400, 16},
        Case{"noise", 97, 31, 0}, Case{"one pixel", 1, 1, 0}, Case{"stripes", 320, 200, 2}}) {
    std::vector<plat::Rgb> pixels(size_t(c.width) * c.height);
    for (size_t i = 0; i < pixels.size(); ++i) {
      // Two colours alternate every 7 pixels; 320 is not a multiple of 7, so the stripes shift
      // from row to row. Sixteen give greys from 0 to 225 (15 * 0x0F), and one gives all black.
      const uint32_t v = c.colours == 0   ? uint32_t(random())
                         : c.colours == 2 ? uint32_t(i / 7 % 2) * 0xFFFFFF
                                          : uint32_t(random() % c.colours) * 0x0F0F0F;
      pixels[i] = {uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)};
    }
    const std::vector<uint8_t> file = plat::encodePng(c.width, c.height, pixels);
    int w = 0, h = 0;
    const std::vector<plat::Rgb> back = decode(file, w, h);
    ASSERT_EQ(w, c.width) << c.name;
    ASSERT_EQ(h, c.height) << c.name;
    // The length comes from `back`; the size checks above keep the reads within `pixels`.
    EXPECT_TRUE(std::equal(back.begin(), back.end(), pixels.begin(), [](auto& a, auto& b) {
      return a.r == b.r && a.g == b.g && a.b == b.b;
    })) << c.name;
    // Unpacked, this picture takes 640 * 480 * 3 = 921600 bytes.
    if (c.colours == 1) {
      EXPECT_LT(file.size(), 8000u) << "a flat screen packs small";
    }
  }
}

}  // namespace
