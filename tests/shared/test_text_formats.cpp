// SPDX-License-Identifier: GPL-3.0-or-later
// The scroll text item reader and the help text's page format.
#include <gtest/gtest.h>

#include "platform/pc/errors.h"
#include "shared/help_text.h"
#include "shared/scroll_items.h"

namespace {

using Items = std::vector<std::string>;

TEST(ScrollItems, SeparatorsQuotesAndLineEnds) {
  const struct {
    std::string bytes;
    Items items;
  } cases[] = {
      {"ab\r\n", {"ab"}},
      {"ab\rcd\nef", {"ab", "cd", "ef"}},          // CR or LF alone end a line too
      {"\r\n\r\n  ab  \r\n", {"ab  "}},            // only leading blanks and line ends go
      {"  ,x\r\n", {"", "x"}},                     // a comma at once: an empty item
      {"\"\"\r\n", {""}},                          // so is an empty quoted one
      {"\"a, b\"  ,c\r\n", {"a, b", "c"}},         // a quoted item keeps commas and blanks
      {"\"a\r\nb\"\r\n", {"a\r\nb"}},              // and line ends
      {"\"open to the end", {"open to the end"}},  // a quote never closed
      {std::string(255, 'z') + "\r\n", {std::string(255, 'z')}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bytes);
    EXPECT_EQ(shared::readScrollItems(c.bytes), c.items);
  }
}

TEST(ScrollItems, ReadingWithOnlyLineEndsLeftIsPastTheEnd) {
  const std::string bytes = "ab\r\n\r\n";
  size_t at = 0;
  EXPECT_EQ(shared::readScrollItem(bytes, at), "ab");
  EXPECT_EQ(at, 4u);  // not at the end: the empty line is left
  EXPECT_THROW(shared::readScrollItem(bytes, at), plat::ServiceError);
}

TEST(ScrollItems, UnscramblingBelowZeroIsOutOfRange) {
  // Stored code 0 at position 1: 0 - 77 - floor(23 sin 1) = -96.
  EXPECT_THROW(shared::unscrambleScrollItem(std::string(1, '\0')), plat::ServiceError);
  // The highest stored codes stay in range: 255 - 77 - floor(23 sin i) is at most 201.
  EXPECT_NO_THROW(shared::unscrambleScrollItem(std::string(40, '\xff')));
}

TEST(HelpText, EmptyLinesKeepTheLastCode) {
  using K = shared::HelpLineKind;
  const std::string text =
      "plain\r\n\r\n\x0c page text\r\n\r\n\x0b"
      "bright\r\n\r\n\x0e"
      "bar\r\n\x0b\r\n x";
  const std::vector<shared::HelpLine> expected = {
      {K::ordinary, "plain"}, {K::ordinary, ""},          {K::pageBreak, ""},
      {K::pageBreak, ""},     {K::highlighted, "bright"}, {K::highlighted, ""},
      {K::heading, "bar"},    {K::highlighted, ""},       {K::ordinary, " x"}};
  EXPECT_EQ(shared::readHelpText(text), expected);
  // At the start of a file an empty line is an ordinary one.
  EXPECT_EQ(shared::readHelpText("\r\n\x0c\r\n").front().kind, K::ordinary);
}

}  // namespace
