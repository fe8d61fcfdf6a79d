#include <gtest/gtest.h>

#include <string>

#include "platform/CodePage.h"

using namespace platform;

namespace {

// CP932 bytes, spelled out so that the test does not depend on the source file's encoding.
const std::string kHyoji = "\x95\x5C\x8E\xA6";  // 表示
const std::string kA = "\x83\x41";              // ア: the trail byte is "A"
const std::string kDi = "\x83\x61";             // ヂ: the trail byte is "a"

class CodePageTest : public ::testing::Test {
 protected:
  void TearDown() override { SetCodePage(""); }
};

TEST_F(CodePageTest, EmptyNameSelectsCp932AndNamesAreCaseInsensitive) {
  SetCodePage("utf-8");
  EXPECT_EQ(CodePage(), "UTF-8");
  SetCodePage("");
  EXPECT_EQ(CodePage(), "CP932");
}

TEST_F(CodePageTest, Cp932RoundTrip) {
  QString text = ToUnicode(kHyoji);
  EXPECT_EQ(text, QString::fromUtf8("表示"));
  EXPECT_EQ(FromUnicode(text), kHyoji);
  // Characters that only the Windows variant of Shift_JIS has.
  const std::string windowsOnly = "\x87\x40\xFA\x40\x81\x60";  // ①, ⅰ, wave dash
  EXPECT_EQ(FromUnicode(ToUnicode(windowsOnly)), windowsOnly);
  EXPECT_EQ(ToUnicode("a\\b~"), QString("a\\b~"));
}

TEST_F(CodePageTest, InvalidBytesAndUnmappableCharactersAreReplaced) {
  EXPECT_EQ(ToUnicode("a\xFFz"), QString::fromUtf8("a\xEF\xBF\xBDz"));
  EXPECT_EQ(ToUnicode("a\x95"), QString::fromUtf8("a\xEF\xBF\xBD"));  // lead byte at the end
  EXPECT_EQ(FromUnicode(QString::fromUtf8("a€表")), "a?\x95\x5C");
}

TEST_F(CodePageTest, Utf8CodePagePassesBytesThrough) {
  SetCodePage("UTF-8");
  EXPECT_EQ(ToUnicode("\xE8\xA1\xA8"), QString::fromUtf8("表"));
  EXPECT_EQ(FromUnicode(QString::fromUtf8("表€")), "\xE8\xA1\xA8\xE2\x82\xAC");
  EXPECT_FALSE(IsLeadByte(0x95));
  EXPECT_TRUE(SameText("\xC3\x84x", "\xC3\xA4X"));  // Äx, äX
  // Folding changes the length: the Kelvin sign is a k.
  EXPECT_TRUE(SameText("a\xE2\x84\xAA", "aK"));
  EXPECT_TRUE(SameText("aK", "a\xE2\x84\xAA"));
  EXPECT_FALSE(SameText("aK", "aK\xE2\x84\xAA"));
  EXPECT_FALSE(SameText("ab", "abc"));
}

TEST_F(CodePageTest, LeadBytes) {
  const unsigned char lead[] = {0x81, 0x95, 0x9F, 0xE0, 0xFC};
  const unsigned char single[] = {0x00, 0x41, 0x5C, 0x7F, 0x80, 0xA0, 0xA6, 0xDF, 0xFD, 0xFF};
  for (unsigned char byte : lead) EXPECT_TRUE(IsLeadByte(byte)) << int(byte);
  for (unsigned char byte : single) EXPECT_FALSE(IsLeadByte(byte)) << int(byte);
}

// A byte of 0x80 or more anywhere in a text of any length, within a whole word of eight or in the
// bytes after the last, makes it non-ASCII.
TEST_F(CodePageTest, IsAsciiSeesAHighByteAtEveryPlace) {
  for (std::size_t length = 0; length <= 20; ++length) {
    const std::string ascii(length, 'a');
    EXPECT_TRUE(IsAscii(ascii)) << length;
    for (std::size_t at = 0; at < length; ++at)
      for (const char high : {'\x80', '\x95', '\xFF'}) {
        std::string text = ascii;
        text[at] = high;
        EXPECT_FALSE(IsAscii(text)) << length << " at " << at;
      }
  }
}

struct SameTextCase {
  const char* what;
  std::string a;
  std::string b;
  bool same;
};

TEST_F(CodePageTest, SameTextFoldsTheLettersOfTheCodePage) {
  const SameTextCase cases[] = {
      {"ASCII", "Default.File", "dEFAULT.fILE", true},
      {"ASCII differs", "abc", "abd", false},
      {"length differs", "abc", "abcd", false},
      {"full-width Latin", "\x82\x60\x82\x79", "\x82\x81\x82\x9A", true},  // ＡＺ, ａｚ
      {"full-width and ASCII", "\x82\x60", "a", false},
      {"Greek", "\x83\x9F\x83\xB6", "\x83\xBF\x83\xD6", true},                    // ΑΩ, αω
      {"Cyrillic before the gap", "\x84\x40\x84\x4E", "\x84\x70\x84\x7E", true},  // АН, ан
      {"Cyrillic after the gap", "\x84\x4F\x84\x60", "\x84\x80\x84\x91", true},   // ОЯ, оя
      {"trail byte looks like a letter", kA, kDi, false},
      {"trail byte then ASCII", kA + "X", kA + "x", true},
      {"half-width katakana", "\xB1", "\xB1", true},
      {"kanji", kHyoji, kHyoji, true},
  };
  for (const SameTextCase& c : cases) {
    EXPECT_EQ(SameText(c.a, c.b), c.same) << c.what;
    EXPECT_EQ(FoldCase(c.a) == FoldCase(c.b), c.same) << c.what;
  }
  EXPECT_EQ(FoldCase(kA + "AB"), kA + "ab");
}

}  // namespace
