// SPDX-License-Identifier: GPL-3.0-or-later
#include "shared/scroll_items.h"

#include "platform/pc/errors.h"

namespace shared {

namespace {

bool isLineEnd(char c) {
  return c == '\r' || c == '\n';
}

// Takes the comma or the line end (CR LF counts as one) at `at`, if there is one.
void takeSeparator(std::string_view bytes, size_t& at) {
  if (at < bytes.size() && bytes[at] == ',') {
    ++at;
    return;
  }
  if (at < bytes.size() && bytes[at] == '\r') ++at;
  if (at < bytes.size() && bytes[at] == '\n') ++at;
}

}  // namespace

// Fidelity: scroll text items: CR or LF alone also ends a line, and an item that reaches 255
// characters takes the comma or line end that follows it at once.
std::string readScrollItem(std::string_view bytes, size_t& at) {
  while (at < bytes.size() && (bytes[at] == ' ' || isLineEnd(bytes[at]))) ++at;
  if (at >= bytes.size()) throw plat::ServiceError("read item", "input past end of file");
  std::string item;
  if (bytes[at] == '"') {
    ++at;
    while (at < bytes.size() && bytes[at] != '"' && item.size() < scrollItemMax)
      item += bytes[at++];
    if (at < bytes.size() && bytes[at] == '"') ++at;
    while (at < bytes.size() && bytes[at] == ' ') ++at;
    takeSeparator(bytes, at);
    return item;
  }
  while (at < bytes.size() && bytes[at] != ',' && !isLineEnd(bytes[at]) &&
         item.size() < scrollItemMax)
    item += bytes[at++];
  takeSeparator(bytes, at);
  return item;
}

std::vector<std::string> readScrollItems(std::string_view bytes) {
  std::vector<std::string> items;
  for (size_t at = 0; at < bytes.size();) items.push_back(readScrollItem(bytes, at));
  return items;
}

std::string unscrambleScrollItem(std::string_view stored) {
  std::string plain;
  for (size_t i = 1; i <= stored.size(); ++i) {
    const float sum =
        float(uint8_t(stored[i - 1])) + float(scrollK1) - float(scrollWobble(i, scrollK2));
    if (sum < 0 || sum > 255)
      throw plat::ServiceError("unscramble", "argument out of range: character " +
                                                 std::to_string(i) + " unscrambles to " +
                                                 std::to_string(int(sum)));
    plain += char(uint8_t(sum));
  }
  return plain;
}

}  // namespace shared
