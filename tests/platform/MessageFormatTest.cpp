/*
 * Runs FormatText over one table of formats and argument lists, comparing the result with the
 * expected text, or demanding an EFormatError where the row holds no text.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/Errors.h"
#include "platform/MessageFormat.h"

using namespace platform;

namespace {

struct FormatCase {
  std::string format;
  std::vector<FormatArg> args;
  std::optional<std::string> expected;  // nullopt: a format error
};

TEST(MessageFormatTest, PlaceholdersTakeTheirArgumentsInOrder) {
  // A placeholder must match its argument's type, so %d rejects the text "12" and %s rejects the
  // number 12. Missing arguments are errors while surplus ones are ignored. Widths and other
  // letters are refused, as is a lone % at the end.
  const FormatCase cases[] = {
      {"plain", {}, "plain"},
      {"", {}, ""},
      {"%s and %d", {std::string("text"), 42LL}, "text and 42"},
      {"%d%%", {-7LL}, "-7%"},
      {"100%%", {}, "100%"},
      {"%s", {std::string("a %d %s %%")}, "a %d %s %%"},  // arguments are not formatted again
      {"%s", {std::string("one"), std::string("ignored"), 3LL}, "one"},
      {"\x95\x5C%s", {std::string("x")}, "\x95\x5Cx"},
      {"100%", {}, std::nullopt},
      {"%", {}, std::nullopt},
      {"%s", {}, std::nullopt},
      {"%s %s", {std::string("only one")}, std::nullopt},
      {"%d", {std::string("12")}, std::nullopt},
      {"%s", {12LL}, std::nullopt},
      {"%x", {12LL}, std::nullopt},
      {"%5d", {12LL}, std::nullopt},
  };
  for (const FormatCase& c : cases) {
    if (c.expected) {
      EXPECT_EQ(FormatText(c.format, c.args), *c.expected) << c.format;
    } else {
      EXPECT_THROW(FormatText(c.format, c.args), EFormatError) << c.format;
    }
  }
}

}  // namespace
