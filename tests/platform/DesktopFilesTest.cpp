/*
 * Checks the text conversions behind desktop entries: splitting a command line, writing an Exec
 * argument, escaping for string values and XML, spelling a name in a small character set, and
 * merging default applications into a file's text. The functions are called with plain values and
 * compared with exact results, so no test here needs a file or an installed desktop. The larger
 * tests walk a table and stream the input or the case's name, so a failure tells its row and the
 * later rows still run.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/DesktopFiles.h"

using namespace platform;

namespace {

using Items = std::vector<std::string>;

// Quotes are read in two ways. In a program before the placeholder the inner ones belong to the
// path, so `"/opt/a "quoted" b/pwb" --edit "%1"` gives three items, the first with its quotes and
// spaces. With no placeholder they only group: `a"b c"d` becomes the one item `ab cd`. An empty
// command gives no items, while a leading `""` gives one empty item, and two spaces in a row add
// none.
TEST(SplitCommand, TakesQuotedItemsWholeAndKeepsQuotesInAProgramBeforeThePlaceholder) {
  const struct {
    std::string command;
    Items items;
  } cases[] = {
      {"\"/opt/pwb/PelorinWebBuilder\" \"%1\"", {"/opt/pwb/PelorinWebBuilder", "%1"}},
      {"\"/opt/my apps/pwb\" \"%1\"", {"/opt/my apps/pwb", "%1"}},
      {"\"/opt/a \"quoted\" b/pwb\" \"%1\"", {"/opt/a \"quoted\" b/pwb", "%1"}},
      {"\"/opt/a \"quoted\" b/pwb\" --edit \"%1\"", {"/opt/a \"quoted\" b/pwb", "--edit", "%1"}},
      {"\"\" \"%1\"", {"", "%1"}},
      {"mousepad %1", {"mousepad", "%1"}},
      {"\"/usr/bin/ed it\" -n  \"%1\"", {"/usr/bin/ed it", "-n", "%1"}},
      {"a\"b c\"d", {"ab cd"}},
      {"", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(SplitCommand(c.command), c.items) << c.command;
}

// Two layers of escaping stack up: one backslash in a path becomes two by quoting and four in the
// string value. A tab or line break gets a single backslash, because that escape belongs to the
// string value itself and must not be doubled. A percent sign is doubled, since alone it would
// start a field code, but needs no quotes. An empty item is quoted or it would vanish from the
// command.
TEST(ExecArgument, QuotesWhatTheFormatReservesAndEscapesForTheStringValue) {
  const struct {
    std::string item;
    std::string exec;
  } cases[] = {
      {"/usr/bin/mousepad", "/usr/bin/mousepad"},
      {"", "\"\""},
      {"/opt/my apps/pwb", "\"/opt/my apps/pwb\""},
      // Inside the quotes a backslash escapes ", `, $ and \; the string value then doubles
      // every backslash.
      {"/opt/\"q\"/pwb", "\"/opt/\\\\\"q\\\\\"/pwb\""},
      {"/opt/$HOME`x`", "\"/opt/\\\\$HOME\\\\`x\\\\`\""},
      {"/opt/back\\slash", "\"/opt/back\\\\\\\\slash\""},
      {"/opt/100%/pwb", "/opt/100%%/pwb"},
      {"/opt/it's", "\"/opt/it's\""},
      {"/opt/a;b&c|d", "\"/opt/a;b&c|d\""},
      {"/opt/tab\there", "\"/opt/tab\\there\""},
      {"/opt/line\nbreak", "\"/opt/line\\nbreak\""},
      {"/opt/a=b", "/opt/a=b"},
  };
  for (const auto& c : cases) EXPECT_EQ(ExecArgument(c.item), c.exec) << c.item;
}

TEST(DesktopFileTexts, EscapeForStringValuesAndXml) {
  // The backslash is doubled too, otherwise a literal backslash followed by n would read back as a
  // line break.
  EXPECT_EQ(DesktopString("a\\b\nc\td\re"), "a\\\\b\\nc\\td\\re");
  // The ampersands that the escapes bring in must not be escaped again: `<` ends as `&lt;`, not
  // `&amp;lt;`.
  EXPECT_EQ(XmlText("<a href=\"x\">&</a>"), "&lt;a href=&quot;x&quot;&gt;&amp;&lt;/a&gt;");
}

// The underscore marks an escape of two hex digits, so it has to be escaped itself: `a_2d` becomes
// `a_5f2d`, while `a-` becomes `a_2d`.
TEST(SafeName, KeepsSmallLettersAndDigitsAndSpellsEveryOtherByte) {
  EXPECT_EQ(SafeName("PelorinLibrary"), "pelorinlibrary");
  EXPECT_EQ(SafeName("Wenmoor2"), "wenmoor2");
  EXPECT_EQ(SafeName("a-b_c d/e"), "a_2db_5fc_20d_2fe");
  // Bytes above 0x7F are negative where char is signed, yet must still give exactly two digits.
  EXPECT_EQ(SafeName("\x95\x5C"), "_95_5c");
  // Distinct names stay distinct.
  EXPECT_NE(SafeName("a_2d"), SafeName("a-"));
}

// The order counts: keys missing from the file are added in this order.
const std::vector<DefaultApplication> kDefaults = {
    {"application/x-pelorinlibrary", "pwb-pelorinlibrary.desktop"},
    {"application/x-wenmoorscript", "pwb-wenmoorscript.desktop"},
};

// A wanted type's line is replaced where it stands, dropping the programs it listed, and a missing
// one goes after the group's last key, before the blank line, with the file's own line ends. Lines
// already right keep even their odd spacing.
TEST(WithDefaults, SetsOwnDefaultsRemovesStaleOnesAndKeepsEveryOtherLine) {
  const struct {
    const char* name;
    std::string before;
    // The whole wanted set, not an addition: when empty, every own default in the group is stale.
    std::vector<DefaultApplication> defaults;
    std::string after;
  } cases[] = {
      {"no file, nothing to set", "", {}, ""},
      {"no file", "", kDefaults,
       "[Default Applications]\napplication/x-pelorinlibrary=pwb-pelorinlibrary.desktop;\n"
       "application/x-wenmoorscript=pwb-wenmoorscript.desktop;\n"},
      {"another group only",
       "[Added Associations]\ntext/plain=gedit.desktop;\n",
       {kDefaults[0]},
       "[Added Associations]\ntext/plain=gedit.desktop;\n\n[Default Applications]\n"
       "application/x-pelorinlibrary=pwb-pelorinlibrary.desktop;\n"},
      {"taking over a type and adding after the group's last key",
       "[Default Applications]\ntext/html=firefox.desktop;\n"
       "application/x-wenmoorscript=emacs.desktop;vim.desktop;\n\n"
       "[Added Associations]\nimage/png=gimp.desktop;\n",
       kDefaults,
       "[Default Applications]\ntext/html=firefox.desktop;\n"
       "application/x-wenmoorscript=pwb-wenmoorscript.desktop;\n"
       "application/x-pelorinlibrary=pwb-pelorinlibrary.desktop;\n\n"
       "[Added Associations]\nimage/png=gimp.desktop;\n"},
      {"already as wanted",
       "# mine\n[Default Applications]\napplication/x-pelorinlibrary=pwb-pelorinlibrary.desktop;\n",
       {kDefaults[0]},
       "# mine\n[Default "
       "Applications]\napplication/x-pelorinlibrary=pwb-pelorinlibrary.desktop;\n"},
      {"already as wanted, as the user spaced it",
       "[Default Applications]\n  application/x-pelorinlibrary=pwb-pelorinlibrary.desktop; \t\n",
       {kDefaults[0]},
       "[Default Applications]\n  application/x-pelorinlibrary=pwb-pelorinlibrary.desktop; \t\n"},
      {"stale own defaults go, others stay",
       "[Default Applications]\napplication/x-pelorinmagazine=pwb-pelorinmagazine.desktop;\n"
       "text/x-mine=pwb-other.desktop;kate.desktop;\ntext/html=firefox.desktop;\n"
       "[Added Associations]\napplication/x-old=pwb-old.desktop;\n",
       {},
       "[Default Applications]\ntext/x-mine=kate.desktop;\ntext/html=firefox.desktop;\n"
       "[Added Associations]\napplication/x-old=pwb-old.desktop;\n"},
      {"line ends of the file are kept",
       "[Default Applications]\r\ntext/html=firefox.desktop;\r\n",
       {kDefaults[0]},
       "[Default Applications]\r\ntext/html=firefox.desktop;\r\n"
       "application/x-pelorinlibrary=pwb-pelorinlibrary.desktop;\r\n"},
      {"no line break at the end",
       "[Default Applications]\ntext/html=firefox.desktop;",
       {},
       "[Default Applications]\ntext/html=firefox.desktop;"},
  };
  // The prefix tells own entries from the user's. With no defaults wanted,
  // `pwb-other.desktop;kate.desktop;` shrinks to `kate.desktop;`, and a line left with no program
  // goes entirely. Other groups keep theirs, prefix or not.
  for (const auto& c : cases)
    EXPECT_EQ(WithDefaults(c.before, c.defaults, "pwb-"), c.after) << c.name;
}

}  // namespace
