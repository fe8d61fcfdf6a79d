#include <gtest/gtest.h>

#include <string>

#include "documents/LibraryCodePage.h"
#include "platform/CodePage.h"

namespace {

class LibraryCodePageTest : public testing::Test {
 protected:
  void TearDown() override { platform::SetCodePage(""); }
};

TEST_F(LibraryCodePageTest, TheKeyElseUtf8BytesElseTheProgramsCodePage) {
  struct Case {
    const char* bytes;
    const char* programs;
    const char* found;
  };
  const Case cases[] = {
      // The key wins over the bytes, in any letter case, with spaces around.
      {"Name=a\r\nCodePage=UTF-8\r\n", "", "UTF-8"},
      {"Name=\x82\xA0\r\n codepage = cp932 \r\n", "UTF-8", "cp932"},
      {"Name=Caf\xC3\xA9\r\nCodePage=CP932\r\n", "", "CP932"},
      // A name that the system cannot convert is no code page: the bytes decide.
      {"CodePage=NO-SUCH-PAGE\r\nName=Caf\xC3\xA9\r\n", "", "UTF-8"},
      {"CodePage=\r\nName=a\r\n", "", "CP932"},
      // Valid UTF-8 beyond ASCII.
      {"Name=Caf\xC3\xA9 \xE2\x98\x83 \xE5\x8F\xB7\r\n", "", "UTF-8"},
      // ASCII only, and bytes that are no UTF-8: the program's code page.
      {"Name=a\r\n", "", "CP932"},
      {"Name=a\r\n", "UTF-8", "UTF-8"},
      {"Name=\x82\xDD\x82\xC7\x82\xE8\r\n", "", "CP932"},
      {"Name=\x82\xDD\x82\xC7\x82\xE8\r\n", "EUC-JP", "EUC-JP"},
      {"", "", "CP932"},
  };
  for (const Case& c : cases) {
    platform::SetCodePage(c.programs);
    EXPECT_EQ(LibraryCodePage(c.bytes), c.found) << c.bytes;
  }
}

TEST_F(LibraryCodePageTest, ProgramTextsBecomeTextsOfTheCodePageInForce) {
  platform::SetCodePage("");
  const std::string snowman = "\xE2\x98\x83", programs = "\x93\xFA\x96\x7B";  // "日本" in CP932
  {
    const platform::CodePageScope library("UTF-8");
    EXPECT_EQ(platform::CodePage(), "UTF-8");
    EXPECT_EQ(platform::FromProgramText(programs), "\xE6\x97\xA5\xE6\x9C\xAC");
    EXPECT_EQ(platform::ToUnicode(snowman), QString(QChar(0x2603)));
  }
  EXPECT_EQ(platform::CodePage(), "CP932");
  EXPECT_EQ(platform::ProgramCodePage(), "CP932");
  EXPECT_EQ(platform::FromProgramText(programs), programs);
}

}  // namespace
