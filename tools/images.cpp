// SPDX-License-Identifier: GPL-3.0-or-later
// The image commands of kretdata: "image" (text pixel grid or PNG -> image file) and "image-png"
// (image file -> PNG).
#include "images.h"

#include <algorithm>
#include <cstdio>
#include <stdexcept>

#include "commands.h"

namespace tools {

namespace {

// Turns command arguments into image conversions in both directions. Options sorts the arguments
// into paths and named values; makeImage then gets blocks from a PNG or a text grid, packs them,
// checks a graphics set and writes the file, while imageToPng unpacks the blocks, lays them on one
// sheet and can write them as a grid too. Sizes known from a file name are defaults that options
// override. A wrong number of paths prints the usage text and returns 2; other faults are thrown
// as std::runtime_error.
bool endsWith(const std::string& s, const std::string& tail) {
  // Keeps std::equal, which has no end for its second range, from running past the start of s.
  if (s.size() < tail.size()) return false;
  return std::equal(tail.rbegin(), tail.rend(), s.rbegin(),
                    [](char a, char b) { return std::tolower(a) == std::tolower(b); });
}

// Accepts the value only when stoul consumed all of it: "280" passes, "280x" stops after 3 of 4
// characters, and "abc" throws, which leaves used at 0. An empty value has used equal to its size,
// so it is v == 0 that refuses it.
size_t sizeOption(const std::string& value, const char* option) {
  size_t used = 0;
  unsigned long v = 0;
  try {
    v = std::stoul(value, &used);
  } catch (const std::exception&) {
    used = 0;
  }
  if (used != value.size() || v == 0 || v > 65535)
    throw std::runtime_error(std::string(option) + " needs a number of 1 to 65535, not '" + value +
                             "'");
  return v;
}

// Splits "--name=value" and "--name value" options from the plain arguments.
struct Options {
  std::vector<std::string> plain;
  // In order of appearance; get returns the first match, so a repeated option keeps its first
  // value.
  std::vector<std::pair<std::string, std::string>> named;

  Options(const Args& args, const std::vector<std::string>& known) {
    for (size_t i = 0; i < args.size(); ++i) {
      const std::string& a = args[i];
      if (a.rfind("--", 0) != 0) {
        plain.push_back(a);
        continue;
      }
      std::string name = a, value;
      const size_t eq = a.find('=');
      if (eq != std::string::npos) {
        name = a.substr(0, eq);
        value = a.substr(eq + 1);
      } else if (name != "--help") {
        if (i + 1 >= args.size()) throw std::runtime_error(name + " needs a value");
        // Takes the next argument whatever it looks like, and the ++i keeps the loop from reading
        // it again as a path or option.
        value = args[++i];
      }
      if (std::find(known.begin(), known.end(), name) == known.end())
        throw std::runtime_error("unknown option " + name);
      named.emplace_back(name, value);
    }
  }
  bool has(const std::string& name) const {
    return std::any_of(named.begin(), named.end(), [&](const auto& n) { return n.first == name; });
  }
  std::optional<std::string> get(const std::string& name) const {
    for (const auto& n : named)
      if (n.first == name) return n.second;
    return std::nullopt;
  }
};

// The sizes in this text are written out by hand, so a change to the constants behind
// bufferSizeForName must be repeated here.
const char* makeImageUsage =
    "Usage: kretdata image SOURCE OUTPUT.img [--buffer BYTES] [--slot BYTES] [--split N]\n"
    "  SOURCE is a text pixel grid (one hex digit 0-F per pixel, the 16 default colours)\n"
    "  or a PNG picture in exactly the 16 default colours.\n"
    "  --buffer  size of the block buffer the picture is loaded into; a larger picture is\n"
    "            refused. Known from the output name: set<N>.img 1444, cijfers.img 2804,\n"
    "            kretlogo.img 5184, kretmar.img 5604.\n"
    "  --slot    each block starts at the next multiple of BYTES (cijfers.img: 280).\n"
    "  --split   cut a PNG into N blocks of equal width, left to right (the ten digits).\n"
    "Grid source keywords ('#' starts a comment):\n"
    "  block W H [name]     a block of its own, H rows of W digits follow\n"
    "  slot BYTES           the blocks go into slots of this size\n"
    "  canvas W H           one block, filled by parts:\n"
    "  part X Y W H [name]  H rows of W digits placed at (X, Y) of the canvas\n"
    "  A file of rows only is one block.\n";

const char* imageToPngUsage =
    "Usage: kretdata image-png IMAGE.img OUTPUT.png [--scale N] [--slot BYTES] [--grid OUT.txt]\n"
    "  --scale  enlarge each pixel to N x N (default 1)\n"
    "  --slot   the file holds blocks in slots of BYTES (cijfers.img: 280, known from the\n"
    "           name); all blocks are shown side by side, 16 pixels apart\n"
    "  --grid   also write the blocks as an editable text pixel grid\n";

}  // namespace

int makeImage(const Args& args) {
  const Options opt(args, {"--help", "--buffer", "--slot", "--split"});
  if (opt.has("--help")) {
    std::fputs(makeImageUsage, stdout);
    return 0;
  }
  if (opt.plain.size() != 2) {
    std::fputs(makeImageUsage, stderr);
    return 2;
  }
  const std::string& input = opt.plain[0];
  const std::string& output = opt.plain[1];
  // The name gives the default and --buffer replaces it. With neither the command stops, because
  // packBlocks does no size check without a buffer size.
  std::optional<size_t> buffer = bufferSizeForName(output);
  if (auto v = opt.get("--buffer")) buffer = sizeOption(*v, "--buffer");
  if (!buffer)
    throw std::runtime_error("no known buffer for " + output +
                             "; give the buffer size with --buffer BYTES");
  // First of three sources for the slot size: a "slot" line in the grid source overrides the name,
  // and --slot overrides both. If none applies, packBlocks accepts a single block only.
  std::optional<size_t> slot = slotSizeForName(output);

  std::vector<Picture> blocks;
  if (endsWith(input, ".png")) {
    const Picture whole = readPng(input);
    size_t parts = 1;
    if (auto v = opt.get("--split")) parts = sizeOption(*v, "--split");
    // Blocks must come out equally wide: 160 pixels in 10 parts give 16 each, while 165 leave a
    // remainder of 5 and are refused.
    if (whole.width % int(parts) != 0)
      throw std::runtime_error(input + ": width " + std::to_string(whole.width) +
                               " does not split into " + std::to_string(parts) + " equal blocks");
    const int w = whole.width / int(parts);
    for (size_t k = 0; k < parts; ++k) {
      Picture p(w, whole.height);
      // Block k takes the columns from k * w on; with w = 16, block 3 starts at column 48.
      for (int y = 0; y < whole.height; ++y)
        for (int x = 0; x < w; ++x) p.at(x, y) = whole.at(int(k) * w + x, y);
      blocks.push_back(std::move(p));
    }
  } else {
    if (opt.has("--split")) throw std::runtime_error("--split is for PNG pictures");
    ImageSource source = readImageSource(input);
    if (source.slotSize) slot = source.slotSize;
    blocks = std::move(source.blocks);
  }
  if (auto v = opt.get("--slot")) slot = sizeOption(*v, "--slot");

  std::vector<uint8_t> data;
  try {
    data = packBlocks(blocks, slot, buffer);
  } catch (const std::runtime_error& e) {
    throw std::runtime_error(input + ": " + e.what());
  }
  // Judged as a graphics set only when the output has a set name and the buffer in force still has
  // the set size; a picture that merely gets the same size through --buffer is not.
  if (buffer == setBufferSize && bufferSizeForName(output) == setBufferSize && !blocks.empty()) {
    const std::vector<std::string> faults = tileSetFaults(blocks.front());
    if (!faults.empty()) {
      std::string why = input + ": refused as a graphics set:";
      for (const std::string& f : faults) why += "\n  " + f;
      throw std::runtime_error(why);
    }
  }
  // Comes after the checks, so a refused picture leaves an existing output file as it was.
  writeImageFile(output, data);
  return 0;
}

int imageToPng(const Args& args) {
  const Options opt(args, {"--help", "--scale", "--slot", "--grid"});
  if (opt.has("--help")) {
    std::fputs(imageToPngUsage, stdout);
    return 0;
  }
  if (opt.plain.size() != 2) {
    std::fputs(imageToPngUsage, stderr);
    return 2;
  }
  const std::string& input = opt.plain[0];
  int scale = 1;
  if (auto v = opt.get("--scale")) scale = int(sizeOption(*v, "--scale"));
  std::optional<size_t> slot = slotSizeForName(input);
  if (auto v = opt.get("--slot")) slot = sizeOption(*v, "--slot");

  const std::vector<Picture> blocks = unpackBlocks(readImageFile(input), slot);
  // Blocks side by side, at least 16 pixels apart (the pitch of the digits in play).
  int pitch = 16, height = 0;
  for (const Picture& b : blocks) {
    // The widest block sets the pitch, but never below 16.
    pitch = std::max(pitch, b.width);
    height = std::max(height, b.height);
  }
  // A lone block keeps its own width; several get one pitch each, so ten blocks 10 pixels wide
  // make a sheet of 160.
  Picture sheet(blocks.size() == 1 ? blocks[0].width : pitch * int(blocks.size()), height);
  for (size_t k = 0; k < blocks.size(); ++k)
    for (int y = 0; y < blocks[k].height; ++y)
      for (int x = 0; x < blocks[k].width; ++x)
        sheet.at(int(k) * pitch + x, y) = blocks[k].at(x, y);
  writePng(opt.plain[1], sheet, scale);

  if (auto grid = opt.get("--grid")) {
    std::string text;
    // Must precede the blocks, since parseImageSource refuses a slot line after the first one.
    if (slot) text = "slot " + std::to_string(*slot) + "\n";
    for (size_t k = 0; k < blocks.size(); ++k)
      text += pictureToSource(blocks[k], blocks.size() > 1 ? "block" + std::to_string(k) : "");
    std::FILE* f = std::fopen(grid->c_str(), "wb");
    if (!f) throw std::runtime_error("cannot write " + *grid);
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
  }
  return 0;
}

}  // namespace tools
