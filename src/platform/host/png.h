// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/pc/display.h"

namespace plat {

// An RGB picture as the bytes of a PNG file.
std::vector<uint8_t> encodePng(int width, int height, const std::vector<Rgb>& pixels);
// Writes an RGB picture as PNG; throws ServiceError on failure.
void writePng(const std::string& path, int width, int height, const std::vector<Rgb>& pixels);
// Writes the screen as the player sees it.
void writeScreenshot(const std::string& path, const Display& display);

}  // namespace plat
