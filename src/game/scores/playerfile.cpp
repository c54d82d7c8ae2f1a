// SPDX-License-Identifier: GPL-3.0-or-later
#include "scores/playerfile.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "platform/pc/errors.h"
#include "scores/score_files.h"

namespace game {

std::string slotDigits(int slot) {
  return (slot < 10 ? "00" : "0") + std::to_string(slot);
}

std::string numberText(double value) {
  const std::string sign = value < 0 ? "-" : " ";
  const double magnitude = std::fabs(value);
  if (magnitude == 0) return " 0 ";
  // Sixteen significant digits: d.ddddddddddddddde+XX.
  char buffer[40];
  std::snprintf(buffer, sizeof buffer, "%.15e", magnitude);
  const std::string text = buffer;
  const size_t e = text.find('e');
  std::string digits = text.substr(0, 1) + text.substr(2, e - 2);
  const int exponent = std::atoi(text.c_str() + e + 1);
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
  std::string out;
  if (exponent < 0) {
    out = "." + std::string(size_t(-exponent - 1), '0') + digits;
  } else if (size_t(exponent) + 1 >= digits.size()) {
    out = digits + std::string(size_t(exponent) + 1 - digits.size(), '0');
  } else {
    out = digits.substr(0, size_t(exponent) + 1) + "." + digits.substr(size_t(exponent) + 1);
  }
  return sign + out + " ";
}

std::optional<double> readNumberText(std::string_view line) {
  size_t i = 0, end = line.size();
  while (i < end && line[i] == ' ') ++i;
  while (end > i && line[end - 1] == ' ') --end;
  const std::string text(line.substr(i, end - i));
  size_t at = 0;
  if (at < text.size() && (text[at] == '-' || text[at] == '+')) ++at;
  size_t digits = 0;
  while (at < text.size() && std::isdigit(uint8_t(text[at]))) ++at, ++digits;
  if (at < text.size() && text[at] == '.') {
    ++at;
    while (at < text.size() && std::isdigit(uint8_t(text[at]))) ++at, ++digits;
  }
  if (digits == 0) return std::nullopt;
  if (at < text.size() &&
      (text[at] == 'E' || text[at] == 'e' || text[at] == 'D' || text[at] == 'd')) {
    std::string mantissa = text.substr(0, at);
    ++at;
    const size_t exponentStart = at;
    if (at < text.size() && (text[at] == '-' || text[at] == '+')) ++at;
    size_t exponentDigits = 0;
    while (at < text.size() && std::isdigit(uint8_t(text[at]))) ++at, ++exponentDigits;
    if (exponentDigits == 0 || at != text.size()) return std::nullopt;
    return std::strtod(mantissa.c_str(), nullptr) *
           std::pow(10.0, std::strtod(text.c_str() + exponentStart, nullptr));
  }
  if (at != text.size()) return std::nullopt;
  return std::strtod(text.c_str(), nullptr);
}

std::string playerfileText(const Playerfile& file) {
  std::string name = file.name.substr(0, playerNameLength);
  name.resize(playerNameLength, ' ');
  return name + "\r\n" + numberText(file.playTime) + "\r\n" + numberText(file.moves) + "\r\n" +
         numberText(file.fieldNumber) + "\r\n";
}

Playerfile readPlayerfile(plat::Files& files, const std::string& path) {
  const plat::Channel channel = files.channelForReading(path, scoreChannel, largestScoreFile);
  Playerfile file;
  file.name = files.readLine(scoreChannel);
  for (double* value : {&file.playTime, &file.moves, &file.fieldNumber}) {
    const std::optional<double> number = readNumberText(files.readLine(scoreChannel));
    // Fidelity: a playerfile line that is not a number: a file error.
    if (!number) throw plat::ServiceError("read playerfile", "type mismatch (" + path + ")");
    // Fidelity: a playerfile number beyond the range of a real: one ("1E999") is an overflow, as
    // reading it always was.
    if (!std::isfinite(*number))
      throw plat::ServiceError("read playerfile", "overflow (" + path + ")");
    *value = *number;
  }
  return file;
}

// Fidelity: no file is made or removed to find out whether one exists: an empty playerfile is
// a free slot, left as it is.
bool slotInUse(plat::Files& files, const std::string& path) {
  const plat::FileLook look = files.look(path);
  if (look.kind == plat::FileKind::other)
    throw plat::ServiceError("look", "path/file access error (" + path + ")");
  return look.kind == plat::FileKind::regular && look.size > 0;
}

std::string playerfileName(plat::Files& files, const std::string& path) {
  std::string first;
  {
    const plat::Channel channel = files.channelForReading(path, scoreChannel, largestScoreFile);
    first = files.readLine(scoreChannel);
  }
  while (!first.empty() && first.back() == ' ') first.pop_back();
  return first;
}

SlotSearch searchPlayerfiles(plat::Files& files, const std::string& prefix,
                             const std::string& name) {
  SlotSearch search;
  for (int slot = 0; slot < playerfileSlots; ++slot) {
    const std::string path = prefix + slotDigits(slot);
    if (!slotInUse(files, path)) {
      if (search.firstFree < 0) search.firstFree = slot;
      continue;
    }
    if (playerfileName(files, path) == name) {
      search.found = slot;
      return search;
    }
  }
  return search;
}

}  // namespace game
