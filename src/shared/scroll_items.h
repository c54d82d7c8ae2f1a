// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Reading scroll text files (story.kmv, titel.kmv): items and their unscrambling.
//
// A file is read item by item: blanks and line ends before an item are skipped; an item ends at
// a comma or at the end of its line (CR LF, CR or LF, taken with it); an item that begins with a
// double quote ends at the next double quote (the blanks and the comma or line end after it are
// taken too); an item holds at most 255 characters, and a longer run goes on as the next item.
#include <string>
#include <string_view>
#include <vector>

#include "shared/scroll_format.h"

namespace shared {

constexpr size_t scrollItemMax = 255;

// The next item from `at` on; `at` moves past it and its separator. The file is at its end when
// `at` reaches the end of `bytes`. Reading when only blanks and line ends are left throws
// plat::ServiceError (input past end of file).
std::string readScrollItem(std::string_view bytes, size_t& at);
// Every item of a file, in order.
std::vector<std::string> readScrollItems(std::string_view bytes);

// The unscrambled item: the colour character, then the text. A code outside 0..255 throws
// plat::ServiceError (argument out of range).
std::string unscrambleScrollItem(std::string_view stored);

}  // namespace shared
