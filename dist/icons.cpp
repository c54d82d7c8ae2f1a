// SPDX-License-Identifier: GPL-3.0-or-later
// kret_icons: the programs' icons are pixel pictures drawn as SVG rectangles on a grid of whole
// cells (dist/*.svg). This reads that picture and makes from it the PNG icons of the icon
// theme and the source of the window's own icon, so that every icon shows the same pixels.
//   kret_icons png SVG SIZE OUT.png        the picture scaled to SIZE x SIZE
//   kret_icons source SVG OUT.cpp          plat::WindowIcon programIcon() with its pixels
// Only <svg viewBox="0 0 W H">, <g fill>, <rect x y width height fill> and comments are read;
// anything else, a rectangle off the whole cells, or a cell no rectangle covers is refused.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/host/png.h"

namespace {

struct Picture {
  int width = 0, height = 0;
  std::vector<plat::Rgb> pixels;
};

[[noreturn]] void fail(const std::string& message) {
  throw std::runtime_error(message);
}

std::map<std::string, std::string> attributes(const std::string& text) {
  std::map<std::string, std::string> found;
  static const std::regex attribute(R"re(([A-Za-z_:-]+)\s*=\s*"([^"]*)")re");
  for (auto it = std::sregex_iterator(text.begin(), text.end(), attribute);
       it != std::sregex_iterator(); ++it) {
    found[(*it)[1]] = (*it)[2];
  }
  return found;
}

int whole(const std::map<std::string, std::string>& a, const std::string& name, int otherwise) {
  auto it = a.find(name);
  if (it == a.end()) return otherwise;
  char* end = nullptr;
  const long value = std::strtol(it->second.c_str(), &end, 10);
  if (it->second.empty() || *end || value < 0 || value > 4096) {
    fail(name + "=\"" + it->second + "\" is not a whole number of cells");
  }
  return int(value);
}

plat::Rgb colour(const std::string& text) {
  auto digit = [&](char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    fail("fill=\"" + text + "\" is not a colour #rgb or #rrggbb");
  };
  if (text.size() == 4 && text[0] == '#') {
    return {uint8_t(digit(text[1]) * 17), uint8_t(digit(text[2]) * 17),
            uint8_t(digit(text[3]) * 17)};
  }
  if (text.size() == 7 && text[0] == '#') {
    return {uint8_t(digit(text[1]) * 16 + digit(text[2])),
            uint8_t(digit(text[3]) * 16 + digit(text[4])),
            uint8_t(digit(text[5]) * 16 + digit(text[6]))};
  }
  fail("fill=\"" + text + "\" is not a colour #rgb or #rrggbb");
}

Picture readSvg(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) fail("cannot open " + path);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Comments and the XML declaration say nothing about the pixels.
  text = std::regex_replace(text, std::regex(R"(<!--[\s\S]*?-->|<\?[\s\S]*?\?>)"), "");

  Picture picture;
  std::vector<bool> covered;
  std::vector<std::string> fills;  // of the open <g> elements
  static const std::regex tag(R"(<(/?)([A-Za-z]+)([^>]*?)(/?)>)");
  for (auto it = std::sregex_iterator(text.begin(), text.end(), tag); it != std::sregex_iterator();
       ++it) {
    const bool closing = (*it)[1].length() > 0, empty = (*it)[4].length() > 0;
    const std::string name = (*it)[2];
    const auto a = attributes((*it)[3]);
    if (name == "svg") {
      if (closing) continue;
      std::istringstream box(a.count("viewBox") ? a.at("viewBox") : "");
      int x0 = -1, y0 = -1;
      box >> x0 >> y0 >> picture.width >> picture.height;
      if (!box || x0 != 0 || y0 != 0 || picture.width <= 0 || picture.height <= 0 ||
          picture.width > 1024 || picture.height > 1024) {
        fail("the svg element needs viewBox=\"0 0 WIDTH HEIGHT\"");
      }
      picture.pixels.assign(size_t(picture.width) * picture.height, {});
      covered.assign(picture.pixels.size(), false);
    } else if (name == "g") {
      if (closing) {
        if (fills.empty()) fail("</g> without <g>");
        fills.pop_back();
      } else if (!empty) {
        fills.push_back(a.count("fill") ? a.at("fill") : (fills.empty() ? "" : fills.back()));
      }
    } else if (name == "rect" && !closing) {
      if (picture.width == 0) fail("a rect before the svg element");
      std::string fill = a.count("fill") ? a.at("fill") : (fills.empty() ? "" : fills.back());
      const plat::Rgb ink = colour(fill);
      const int x = whole(a, "x", 0), y = whole(a, "y", 0);
      const int w = whole(a, "width", -1), h = whole(a, "height", -1);
      if (w <= 0 || h <= 0 || x + w > picture.width || y + h > picture.height) {
        fail("a rect outside the picture or without its size");
      }
      for (int row = y; row < y + h; ++row) {
        for (int col = x; col < x + w; ++col) {
          picture.pixels[size_t(row) * picture.width + col] = ink;
          covered[size_t(row) * picture.width + col] = true;
        }
      }
    } else if (!closing) {
      fail("<" + name + "> is not read: only svg, g and rect");
    }
  }
  if (picture.width == 0) fail("no svg element in " + path);
  for (size_t i = 0; i < covered.size(); ++i) {
    if (!covered[i]) {
      fail("cell " + std::to_string(i % picture.width) + "," + std::to_string(i / picture.width) +
           " is covered by no rect");
    }
  }
  return picture;
}

// Each pixel of the icon shows the cell under its centre.
Picture scaled(const Picture& from, int size) {
  Picture to{size, size, std::vector<plat::Rgb>(size_t(size) * size)};
  for (int row = 0; row < size; ++row) {
    for (int col = 0; col < size; ++col) {
      const int x = (2 * col + 1) * from.width / (2 * size);
      const int y = (2 * row + 1) * from.height / (2 * size);
      to.pixels[size_t(row) * size + col] = from.pixels[size_t(y) * from.width + x];
    }
  }
  return to;
}

void writeSource(const Picture& picture, const std::string& svg, const std::string& out) {
  std::ostringstream text;
  text << "// Generated by kret_icons from " << svg.substr(svg.find_last_of('/') + 1)
       << ". Do not edit.\n"
       << "#include \"program_icon.h\"\n\n"
       << "plat::WindowIcon programIcon() {\n"
       << "  return {" << picture.width << ", " << picture.height << ", {";
  for (size_t i = 0; i < picture.pixels.size(); ++i) {
    const plat::Rgb& p = picture.pixels[i];
    char cell[32];
    std::snprintf(cell, sizeof cell, "%s{%u, %u, %u}", i % 8 == 0 ? "\n      " : " ", p.r, p.g,
                  p.b);
    text << cell << (i + 1 < picture.pixels.size() ? "," : "");
  }
  text << "}};\n}\n";
  std::ofstream file(out, std::ios::binary | std::ios::trunc);
  file << text.str();
  if (!file.flush()) fail("cannot write " + out);
}

}  // namespace

int main(int argc, char** argv) {
  try {
    const std::string command = argc > 1 ? argv[1] : "";
    if (command == "png" && argc == 5) {
      const int size = std::atoi(argv[3]);
      if (size < 1 || size > 1024) fail("bad size " + std::string(argv[3]));
      const Picture icon = scaled(readSvg(argv[2]), size);
      plat::writePng(argv[4], icon.width, icon.height, icon.pixels);
    } else if (command == "source" && argc == 4) {
      writeSource(readSvg(argv[2]), argv[2], argv[3]);
    } else {
      std::fprintf(stderr,
                   "usage: kret_icons png SVG SIZE OUT.png\n"
                   "       kret_icons source SVG OUT.cpp\n");
      return 2;
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "kret_icons: %s\n", e.what());
    return 1;
  }
  return 0;
}
