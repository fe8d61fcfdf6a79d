/*
 * Tests a tree of named nodes that is read from and saved as lines of dotted keys and values. A
 * value is itself a node, the child of its key's last segment, so a saved tree has a line for each
 * named child below the top level and loading c.d=e gives both c=d and c.d=e. Most tests load
 * bytes or a temporary file, act on the tree and compare the saved text. As that text leaves out
 * childless top-level nodes and nameless values, some tests also check node counts. Reading a
 * missing path with ReadValue can add nodes, so the order of reads and saves matters.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <functional>

#include "DocumentsTestSupport.h"
#include "documents/UTreeIniFile.h"
#include "platform/Errors.h"

namespace {

// Loads into a fresh tree and saves it again, giving the normal form of the input: CR LF line
// ends, values of one key grouped together, and lines for the inner nodes.
std::string Load(const std::string& bytes) {
  TTreeIniFile tree;
  tree.LoadFromBytes(bytes);
  return tree.SaveToText();
}

// ---------------------------------------------------------------------------------------------
// A whole document of every kind of line

TEST(TreeIniFile, EveryKindOfLineByteForByte) {
  TempDir temp;
  std::string input = temp.Write("example.txt", Fixture("tree_example.txt"));
  TTreeIniFile tree;
  tree.LoadFromFile(input);
  EXPECT_EQ(tree.ReadValue("Name"), "Old");
  EXPECT_EQ(tree.ReadValue("Default.File.Cover"), "");
  // Replaces the value Old read above, so the saved fixture differs from the input in this value
  // as well as in its normal form.
  tree.WriteValue("Name", "Lib B");
  std::string output = temp.Path() + "saved.txt";
  tree.SaveToFile(output);
  EXPECT_EQ(ReadBytes(output), Fixture("tree_example_saved.txt"));

  // A second round gives the same bytes.
  TTreeIniFile again;
  again.LoadFromFile(output);
  std::string second = temp.Path() + "second.txt";
  again.SaveToFile(second);
  EXPECT_EQ(ReadBytes(second), Fixture("tree_example_saved.txt"));
}

// A key and its value are both nodes, so reading a prefix returns the name of its last child,
// whether that came from a value or from a longer key. With two File.Magazine values the last one,
// b.pmg, is returned.
TEST(TreeIniFile, ReadValueOfAPrefixGivesItsLastChild) {
  TTreeIniFile tree;
  tree.LoadFromBytes(Fixture("tree_example.txt"));
  EXPECT_EQ(tree.ReadValue("Location"), "Tokyo");
  EXPECT_EQ(tree.ReadValue("File.Magazine"), "b.pmg");
  EXPECT_EQ(tree.GetValues("File.Magazine").Count(), 2);
  EXPECT_EQ(tree.ReadValue("Description"), "x");
  EXPECT_EQ(tree.ReadValue("location.TOKYO.dir.article"), "art\\");
}

// ---------------------------------------------------------------------------------------------
// How lines are read, as a table of small inputs and the bytes they save as.

struct ReadingCase {
  const char* name;
  std::string input;
  // Seldom equal to the input, since inner nodes get lines too: a..b=x saves as a.=b and a..b=x.
  // The empty segment gets no line as a value of a, but it still appears in the keys below it.
  std::string saved;
};

// The case by its name, in the test's output.
void PrintTo(const ReadingCase& c, std::ostream* out) { *out << c.name; }

class ReadingRules : public ::testing::TestWithParam<ReadingCase> {};

TEST_P(ReadingRules, SavesAs) { EXPECT_EQ(Load(GetParam().input), GetParam().saved); }

// A line that saves as itself: one top-level node with one childless child.
const std::string kAB = "a=b\r\n";

// A line is split at its equals signs and only the first two parts count. For example, a=1, CR,
// b=2, CR, c=3, CR is a single line whose value runs up to the second equals sign, giving 1, CR,
// b. An empty second part is a value only if another equals sign follows it: a.key== creates the
// path, while Dir.Skelton= creates nothing. The input with NUL bytes passes its length of 9, as a
// plain literal would end at the first NUL.
INSTANTIATE_TEST_SUITE_P(
    Table, ReadingRules,
    ::testing::Values(
        ReadingCase{"CrLf", "a=b\r\nc.d=e\r\n", "a=b\r\nc=d\r\nc.d=e\r\n"},
        ReadingCase{"LfOnly", "a=b\nc.d=e\n", "a=b\r\nc=d\r\nc.d=e\r\n"},
        ReadingCase{"MixedEnds", "a=b\r\nc.d=e\n", "a=b\r\nc=d\r\nc.d=e\r\n"},
        ReadingCase{"LastLineWithoutEnd", "a=b\r\nc=d", "a=b\r\nc=d\r\n"},
        // Only LF and CR LF end a line: every other CR is a byte of its key or value.
        ReadingCase{"CrInsideAValueIsKept", "a=b\rc\r\n", "a=b\rc\r\n"},
        ReadingCase{"CrInsideAKeyIsKept", "a\rb.c=d\n", "a\rb=c\r\na\rb.c=d\r\n"},
        ReadingCase{"CrOnlyEndsIsOneLine", "a=1\rb=2\rc=3\r", "a=1\rb\r\n"},
        ReadingCase{"CrCrLf", "a=b\r\r\n", "a=b\r\r\n"},
        ReadingCase{"CrAtTheEndOfTheLastLine", "a=b\r", "a=b\r\r\n"},
        ReadingCase{"CrBeforeCtrlZ", "a=b\r\x1A", "a=b\r\r\n"},
        ReadingCase{"CtrlZEndsTheFile",
                    "a=b\r\n\x1A"
                    "c=d\r\n",
                    kAB},
        ReadingCase{"CtrlZInsideALine",
                    "a=b\x1A"
                    "junk\r\nc=d\r\n",
                    kAB},
        ReadingCase{"CtrlZFirst",
                    std::string("\x1A"
                                "a=b\r\n"),
                    ""},
        ReadingCase{"EmptyLinesSkipped", "\r\n\n\r\na=b\r\n\r\n", kAB},
        ReadingCase{"NoEqualsIgnored", "no equals sign here\r\n", ""},
        ReadingCase{"NothingAfterTheOnlyEquals", "Dir.Skelton=\r\n", ""},
        ReadingCase{"ThirdPartIgnored", "Description=x=y\r\n", "Description=x\r\n"},
        ReadingCase{"EmptySecondPartWithThird", "a.key==x\r\n", "a=key\r\n"},
        ReadingCase{"EmptySecondPartEmptyThird", "a.key==\r\n", "a=key\r\n"},
        ReadingCase{"EmptyPathAppendsToRoot", "=v\r\n", ""},
        ReadingCase{"EmptyPathWithChildren", "=v\r\nv.w=x\r\n", "v=w\r\nv.w=x\r\n"},
        ReadingCase{"EmptyLastSegmentDropped", "Dir.=x\r\n", "Dir=x\r\n"},
        ReadingCase{"EmptyInnerSegmentKept", "a..b=x\r\n", "a.=b\r\na..b=x\r\n"},
        ReadingCase{"OnlyOneEmptyLastSegmentDropped", "a..=x\r\n", "a.=x\r\n"},
        ReadingCase{"EqualsOnly", "=\r\n==\r\n===\r\n", ""},
        ReadingCase{"NoBomSkipped", "\xEF\xBB\xBFName=x\r\n", "\xEF\xBB\xBFName=x\r\n"},
        ReadingCase{"NulBytesAreBytes", std::string("a\0b=c\0d\r\n", 9),
                    std::string("a\0b=c\0d\r\n", 9)},
        ReadingCase{"DuplicatesAppend", "a=1\r\na=2\r\nA=3\r\n", "a=1\r\na=2\r\na=3\r\n"},
        ReadingCase{"FirstMatchIgnoringCaseKeepsFirstName", "name=X\r\nNAME.y=z\r\n",
                    "name=X\r\nname=y\r\nname.y=z\r\n"},
        ReadingCase{"NoWhiteSpaceTrimmed", "a =b \r\na=c\r\n", "a =b \r\na=c\r\n"},
        ReadingCase{"TopLevelOrderIsCreationOrder", "b=1\r\na=2\r\nb=3\r\n",
                    "b=1\r\nb=3\r\na=2\r\n"},
        ReadingCase{"Empty", "", ""}),
    [](const ::testing::TestParamInfo<ReadingCase>& param) {
      // The names become parts of test names, so they must be unique and made of letters, digits
      // or underscores.
      return std::string(param.param.name);
    });

// ---------------------------------------------------------------------------------------------
// No operation makes a key or value with a line break, which would end its line in the file and
// make the rest lines of their own.

struct LineBreakCase {
  const char* name;
  // Performs one operation on the tree with the given text placed in a value or in a key.
  std::function<void(TTreeIniFile&, const std::string&)> write;
};

// The case by its name, in the test's output.
void PrintTo(const LineBreakCase& c, std::ostream* out) { *out << c.name; }

class LineBreakRefused : public ::testing::TestWithParam<LineBreakCase> {};

// Four lines but three top-level nodes, Name, Location and File, which is the root count checked
// after each refusal.
const char* const kBeforeBreaks =
    "Name=Lib\r\nLocation=Tokyo\r\nLocation.Tokyo.File.Cover=c.html\r\nFile.Magazine=a.pmg\r\n";

// The check must come before the first node is made. If GetValues met the break only on reaching
// the last segment of Location.Osaka plus the text, Osaka would already be in the tree.
TEST_P(LineBreakRefused, ChangesNothing) {
  for (const std::string text :
       {"AAA\nFile.Magazine=evil.pmg\nLocation=Evil", "A\rB", "A\r\nB", "\n", "end\r"}) {
    SCOPED_TRACE(text);
    TTreeIniFile tree;
    tree.LoadFromBytes(kBeforeBreaks);
    // Taken from the tree rather than from the constant, because saving adds lines for inner nodes
    // such as Location.Tokyo=File.
    const std::string before = tree.SaveToText();
    EXPECT_THROW(GetParam().write(tree, text), ELineBreakError);
    EXPECT_EQ(tree.SaveToText(), before);
    // Counted separately, because a new top-level node without children writes no line and the
    // text comparison would miss it.
    EXPECT_EQ(tree.Root.Count(), 3);
  }
}

// Each way of writing, with the text as a value or as a segment of a key.
using Tree = TTreeIniFile;
using Text = const std::string&;
// GetValues belongs here although it looks like a read, since it creates the nodes of its path.
// The list operations are included because they change nodes without going through the tree's own
// methods.
INSTANTIATE_TEST_SUITE_P(
    Table, LineBreakRefused,
    ::testing::Values(
        LineBreakCase{"WriteValue", [](Tree& tree, Text text) { tree.WriteValue("Name", text); }},
        LineBreakCase{"WriteValueKey",
                      [](Tree& tree, Text text) {
                        tree.WriteValue("Location." + text + ".File.Cover", "x");
                      }},
        LineBreakCase{"AddValue",
                      [](Tree& tree, Text text) { tree.AddValue("File.Magazine", text); }},
        LineBreakCase{"AddValueKey", [](Tree& tree, Text text) { tree.AddValue(text, "v"); }},
        LineBreakCase{"InsertValue",
                      [](Tree& tree, Text text) { tree.InsertValue(0, "File.Magazine", text); }},
        LineBreakCase{"InsertValueKey",
                      [](Tree& tree, Text text) { tree.InsertValue(0, "Location." + text, "v"); }},
        LineBreakCase{"AddLine", [](Tree& tree, Text text) { tree.AddLine("Name=" + text); }},
        LineBreakCase{"GetValues",
                      [](Tree& tree, Text text) { tree.GetValues("Location.Osaka." + text); }},
        LineBreakCase{"ListAdd",
                      [](Tree& tree, Text text) { tree.GetValues("File.Magazine").Add(text); }},
        LineBreakCase{
            "ListInsert",
            [](Tree& tree, Text text) { tree.GetValues("File.Magazine").Insert(0, text); }},
        LineBreakCase{"ListRename",
                      [](Tree& tree, Text text) { tree.GetValues("Location").Rename(0, text); }}),
    [](const ::testing::TestParamInfo<LineBreakCase>& param) {
      return std::string(param.param.name);
    });

// Only new names are refused for a CR. A name that came from a file keeps its CR and can still be
// used in a path, because the lookup finds the existing node and has no need to make one.
TEST(TreeIniFile, ACrReadFromAFileStaysAndItsKeysAreFound) {
  TempDir temp;
  const std::string path =
      temp.Write("cr.plb", "Description=A\rB\r\nLocation=To\rkyo\r\nName=x\r\n");
  TTreeIniFile tree;
  tree.LoadFromFile(path);
  EXPECT_EQ(tree.ReadValue("Description"), "A\rB");
  // Reading a key that no name could make gives nothing and makes nothing.
  EXPECT_EQ(tree.ReadValue("Location.Os\raka.File.Cover"), "");
  tree.WriteValue("Name", "y");
  // To, CR, kyo already exists, so only File, Cover and the value are created below it.
  tree.WriteValue("Location.To\rkyo.File.Cover", "c.html");
  tree.SaveToFile(path);
  // The lines follow the order in which the top-level nodes were created, so Name stays last, and
  // nothing of Os, CR, aka appears.
  EXPECT_EQ(ReadBytes(path),
            "Description=A\rB\r\nLocation=To\rkyo\r\nLocation.To\rkyo=File\r\n"
            "Location.To\rkyo.File=Cover\r\nLocation.To\rkyo.File.Cover=c.html\r\nName=y\r\n");
}

TEST(TreeIniFile, LinesWithFewerThanTwoPartsCreateNothing) {
  TTreeIniFile tree;
  tree.LoadFromBytes("no.equals\r\nDir.Skelton=\r\n");
  EXPECT_TRUE(tree.Root.Empty());
}

TEST(TreeIniFile, EmptySecondPartStoresTheEmptyValue) {
  TTreeIniFile tree;
  tree.LoadFromBytes("key==x\r\n");
  // The count tells a stored empty value from no value at all, as ReadValue returns an empty
  // string for both.
  ASSERT_EQ(tree.GetValues("key").Count(), 1);
  EXPECT_EQ(tree.ReadValue("key"), "");
}

// An empty path has no segments, so its list of values is the root list itself and v becomes a
// top-level node.
TEST(TreeIniFile, EmptyPathValueGoesToRoot) {
  TTreeIniFile tree;
  tree.LoadFromBytes("=v\r\n");
  ASSERT_EQ(tree.Root.Count(), 1);
  EXPECT_EQ(tree.Root[0].Name(), "v");
  EXPECT_EQ(tree.ReadValue(""), "v");
  EXPECT_EQ(&tree.GetValues(""), &tree.Root);
}

TEST(TreeIniFile, NoLineLengthLimit) {
  std::string value(3 * 1024 * 1024, 'v');
  std::string key(100000, 'k');
  TTreeIniFile tree;
  // The line has no end, and it is still read whole; saving adds the CR LF.
  tree.LoadFromBytes(key + "=" + value);
  EXPECT_EQ(tree.ReadValue(key), value);
  EXPECT_EQ(tree.SaveToText(), key + "=" + value + "\r\n");
}

TEST(TreeIniFile, KeysMatchIgnoringCase) {
  TTreeIniFile tree;
  tree.LoadFromBytes("name=X\r\n");
  EXPECT_EQ(tree.ReadValue("Name"), "X");
  // A lookup in another case leaves the stored spelling alone.
  EXPECT_EQ(tree.SaveToText(), "name=X\r\n");
}

TEST(TreeIniFile, CodePageLettersMatchIgnoringCase) {
  // Full-width Ａ (0x82 0x60) and ａ (0x82 0x81) are the same letter in CP932.
  TTreeIniFile tree;
  // The second bytes, 0x60 and 0x81, are not an upper and lower case pair in ASCII, so the match
  // needs case folding by whole double-byte characters. The second line must then join the first
  // one's node instead of adding another.
  tree.LoadFromBytes("Location=\x82\x60\r\nLocation.\x82\x81.Dir=x\r\n");
  EXPECT_EQ(tree.GetValues("Location").Count(), 1);
  EXPECT_EQ(tree.ReadValue("Location.\x82\x60.Dir"), "x");
}

// Reading takes the last of several values, while writing replaces all of them with one.
TEST(TreeIniFile, TwoValuesReadLastWriteLeavesOne) {
  TTreeIniFile tree;
  tree.LoadFromBytes("Name=A\r\nName=B\r\n");
  EXPECT_EQ(tree.GetValues("Name").Count(), 2);
  EXPECT_EQ(tree.ReadValue("Name"), "B");
  tree.WriteValue("Name", "C");
  EXPECT_EQ(tree.GetValues("Name").Count(), 1);
  EXPECT_EQ(tree.SaveToText(), "Name=C\r\n");
}

TEST(TreeIniFile, WriteValueOfAValueOfTheSameList) {
  TTreeIniFile tree;
  tree.LoadFromBytes("Name=A\r\nName=B\r\n");
  // A reference into the list that the next write empties. WriteValue has to take the text before
  // it removes the old nodes, or it would read a destroyed string.
  const std::string& first = tree.GetValues("Name")[0].Name();
  tree.WriteValue("Name", first);  // the value's own node is disposed of by the write
  EXPECT_EQ(tree.SaveToText(), "Name=A\r\n");
}

// An empty value is a node with an empty name. It counts in memory but writes no line, so only the
// nodes of its path show in the saved text.
TEST(TreeIniFile, WriteValueEmptyLeavesOneNamelessNode) {
  TTreeIniFile tree;
  tree.WriteValue("Default.File.Cover", "");
  EXPECT_EQ(tree.GetValues("Default.File.Cover").Count(), 1);
  EXPECT_EQ(tree.ReadValue("Default.File.Cover"), "");
  EXPECT_EQ(tree.SaveToText(), "Default=File\r\nDefault.File=Cover\r\n");
}

// A read of a missing path saves the same two lines as writing an empty value there.
TEST(TreeIniFile, ReadValueCreatesTheNodesOfItsPath) {
  TTreeIniFile tree;
  EXPECT_EQ(tree.ReadValue("Default.File.Cover"), "");
  EXPECT_EQ(tree.SaveToText(), "Default=File\r\nDefault.File=Cover\r\n");
}

// FindValue reads what ReadValue reads, by the same path rules, and leaves the tree as it was.
TEST(TreeIniFile, FindValueReadsAsReadValueAndCreatesNothing) {
  // A ends up with two children, B and a nameless one that holds C. So A reads as empty from its
  // last child, A.B as 2, A.B. as 2 because one empty last segment is dropped, A.C as missing, and
  // the empty path as 5, the last top-level node.
  const std::string bytes = "A.B=1\r\nA.B=2\r\nA..C=3\r\nD=4\r\n=5\r\n";
  for (const char* path : {"A.B", "a.b", "A.B.", "A..C", "A.C", "A", "D", "", "X.Y.Z", "A.B.1"}) {
    SCOPED_TRACE(path);
    TTreeIniFile found;
    found.LoadFromBytes(bytes);
    const std::string before = found.SaveToText();
    // ReadValue needs a tree of its own, because it may add nodes and would spoil the check that
    // FindValue changes nothing.
    TTreeIniFile read;
    read.LoadFromBytes(bytes);
    EXPECT_EQ(found.FindValue(path), read.ReadValue(path));
    EXPECT_EQ(found.SaveToText(), before);
  }
}

// Loading adds to the tree without clearing it. The line b=c appears once because the existing
// node is found again, while the values 1 and 2 are appended a second time.
TEST(TreeIniFile, LoadingTwiceDoublesEveryValue) {
  TempDir temp;
  std::string path = temp.Write("a.txt", "a=1\r\nb.c=2\r\n");
  TTreeIniFile tree;
  tree.LoadFromFile(path);
  tree.LoadFromFile(path);
  EXPECT_EQ(tree.SaveToText(), "a=1\r\na=1\r\nb=c\r\nb.c=2\r\nb.c=2\r\n");
}

// A missing file and an empty name are no errors and read nothing, while a folder throws. The line
// added beforehand must survive all three.
TEST(TreeIniFile, LoadingNothingLeavesTheTreeAndAFolderIsRefused) {
  TempDir temp;
  TTreeIniFile tree;
  tree.AddLine("a=1");
  tree.LoadFromFile(temp.Path() + "missing.txt");
  tree.LoadFromFile("");
  EXPECT_THROW(tree.LoadFromFile(temp.Path()), platform::ENotAFile);
  EXPECT_EQ(tree.SaveToText(), "a=1\r\n");
}

TEST(TreeIniFile, EmptyTreeSavesAnEmptyFile) {
  TempDir temp;
  TTreeIniFile tree;
  tree.SaveToFile(temp.Path() + "empty.txt");
  struct stat st;
  // Checks that the file exists, which an empty text alone would not prove.
  ASSERT_EQ(stat((temp.Path() + "empty.txt").c_str(), &st), 0);
  EXPECT_EQ(st.st_size, 0);
}

// A line needs a key before its equals sign, and a top-level node has no parent to supply one, so
// it is written only through its children.
TEST(TreeIniFile, TopLevelValuesVanishAtSave) {
  TTreeIniFile tree;
  tree.AddLine("=v");
  EXPECT_EQ(tree.SaveToText(), "");
}

TEST(TreeIniFile, InsertValue) {
  TTreeIniFile tree;
  tree.AddValue("L", "b");
  tree.InsertValue(0, "L", "a");
  // An index equal to the count appends: 2 is valid while the list holds a and b. With three
  // values, 3 would be the last valid index, so 4 is refused.
  tree.InsertValue(2, "L", "c");
  EXPECT_EQ(tree.SaveToText(), "L=a\r\nL=b\r\nL=c\r\n");
  EXPECT_THROW(tree.InsertValue(4, "L", "x"), platform::EListError);
  EXPECT_THROW(tree.InsertValue(-1, "L", "x"), platform::EListError);
  EXPECT_EQ(tree.GetValues("L").Count(), 3);
}

TEST(TreeIniFile, ClearEmptiesTheTree) {
  TTreeIniFile tree;
  tree.LoadFromBytes(Fixture("tree_example.txt"));
  tree.Clear();
  EXPECT_TRUE(tree.Root.Empty());
  EXPECT_EQ(tree.SaveToText(), "");
}

// The lines are appended to the text passed in, and the parent path is put before each key. With a
// parent even the top-level node gets a line, P=a, which it lacks in a normal save.
TEST(TreeIniFile, CollectLinesBelowAParentPath) {
  TTreeIniFile tree;
  tree.AddLine("a.b=c");
  std::string text = "x\r\n";
  tree.CollectLines(text, "P", tree.Root);
  EXPECT_EQ(text, "x\r\nP=a\r\nP.a=b\r\nP.a.b=c\r\n");
  EXPECT_EQ(tree.TextLength(), tree.SaveToText().size());
}

// Takes the segments already separated, so an empty string in the list is a real inner segment,
// the same one that a..b names.
TEST(TreeIniFile, ForcePathWalksSegments) {
  TTreeIniFile tree;
  TreeNodeList& list = tree.ForcePath({"a", "", "b"});
  list.Add("v");
  EXPECT_EQ(tree.ReadValue("a..b"), "v");
  EXPECT_EQ(&tree.ForcePath({}), &tree.Root);
}

TEST(TreeIniFile, ThousandsOfEqualsAndDotsWithoutAValueDoNotHurt) {
  TTreeIniFile tree;
  std::string dots(200000, '.');
  std::string equals(200000, '=');
  // None of these lines is too deep: those of dots have no value and are ignored before their
  // depth matters, and the others have short keys. The line starting with b does make a node with
  // a nameless value, but neither of them is written.
  tree.LoadFromBytes(equals + "\r\nb" + equals + "c\r\n" + dots + "\r\n" + dots + "=\r\n");
  EXPECT_EQ(tree.SaveToText(), "");
  // A tree 200,000 levels deep, made by the program rather than read: freed without recursion
  // when the tree goes, and written without it.
  tree.AddValue("a" + dots + "b", "x");
  // Compares the length computed in advance with the text really built. The last line alone has
  // 200,006 characters: a, the dots, b, an equals sign, x and the line end.
  EXPECT_EQ(tree.SaveToText().size(), tree.TextLength());
  EXPECT_GT(tree.TextLength(), 200000u);
}

// A line's key may have at most kMaxKeyDepth segments (an empty last one not counted); a deeper
// one stops the reading there, naming the file and the line.
TEST(TreeIniFile, KeyDeeperThanTheLimitStopsTheReadingAtItsLine) {
  const std::size_t limit = TTreeIniFile::kMaxKeyDepth;
  // Joins the given number of k segments with dots, so 3 gives k.k.k.
  auto key = [](std::size_t segments) {
    std::string text = "k";
    for (std::size_t i = 1; i < segments; ++i) text += ".k";
    return text;
  };
  // In the case of empty segments, limit + 1 dots separate limit + 2 segments; the empty last one
  // is dropped, which leaves one more than allowed. The case without a value is accepted because
  // such a line creates nothing.
  const struct {
    const char* what;
    std::string line;
    bool refused;
  } cases[] = {
      {"at the limit", key(limit) + "=v", false},
      {"at the limit with an empty last segment", key(limit) + ".=v", false},
      {"one more", key(limit + 1) + "=v", true},
      {"empty segments", std::string(limit + 1, '.') + "=v", true},
      {"without a value", key(limit + 1) + "=", false},
  };
  for (const auto& c : cases) {
    TempDir temp;
    const std::string path = temp.Write("deep.plb", "a=1\r\n\r\n" + c.line + "\r\nb=2\r\n");
    TTreeIniFile tree;
    try {
      tree.LoadFromFile(path);
      EXPECT_FALSE(c.refused) << c.what;
    } catch (const EKeyDepthError& error) {
      EXPECT_TRUE(c.refused) << c.what;
      EXPECT_EQ(error.Path(), path);
      // The tested key is on the third line because the empty line before it is counted too.
      EXPECT_EQ(error.Line(), 3);
      // The message names the file and the line (the key and its arguments without a reader).
      EXPECT_NE(std::string(error.what()).find(path), std::string::npos) << error.what();
      EXPECT_NE(std::string(error.what()).find("[3]"), std::string::npos) << error.what();
    }
    EXPECT_EQ(tree.ReadValue("a"), "1") << c.what;
    // The line after the refused one is not read, while a, read before it, stays.
    EXPECT_EQ(tree.ReadValue("b"), c.refused ? "" : "2") << c.what;
  }
}

// Lines whose nodes would take far more memory than their bytes stop the reading once the
// budget is spent, naming the file and the line; the lines before stay, and the file cut just
// before that line reads whole into the same tree.
TEST(TreeIniFile, LinesBeyondTheBudgetOfMemoryStopTheReadingAtTheirLine) {
  // Each shape costs many nodes for few bytes. The first two number their keys so that no line can
  // share the nodes of another.
  const struct {
    const char* what;
    std::string (*line)(int i);
  } shapes[] = {
      {"lines of 200 dots",
       [](int i) { return "k" + std::to_string(i) + std::string(200, '.') + "=v"; }},
      {"empty segments at the depth limit",
       [](int i) {
         // One dot fewer than kMaxKeyDepth keeps the key within the depth limit, so the refusal
         // must come from the budget.
         return "k" + std::to_string(i) + std::string(TTreeIniFile::kMaxKeyDepth - 1, '.') + "=v";
       }},
      {"values without a key", [](int) { return std::string("=v"); }},
      {"values of one key", [](int) { return std::string("a=1"); }},
  };
  for (const auto& shape : shapes) {
    std::vector<std::string> lines;
    std::string bytes;
    for (int i = 0; bytes.size() < (2u << 20); ++i) {
      lines.push_back(shape.line(i) + "\r\n");
      bytes += lines.back();
    }
    TempDir temp;
    const std::string path = temp.Write("shape.plb", bytes);
    TTreeIniFile tree;
    long long line = 0;
    try {
      tree.LoadFromFile(path);
      ADD_FAILURE() << shape.what << ": read whole";
      continue;
    } catch (const ENodeBudgetError& error) {
      EXPECT_EQ(error.Path(), path) << shape.what;
      line = error.Line();
      EXPECT_NE(std::string(error.what()).find(path), std::string::npos) << error.what();
      EXPECT_NE(std::string(error.what()).find("[" + std::to_string(line) + "]"), std::string::npos)
          << error.what();
    }
    // The refusal must fall inside the file: after at least one line was accepted and before the
    // last one.
    ASSERT_GT(line, 1) << shape.what;
    ASSERT_LT(line, static_cast<long long>(lines.size())) << shape.what;
    std::string before;
    for (long long i = 0; i + 1 < line; ++i) before += lines[static_cast<std::size_t>(i)];
    TTreeIniFile under;
    EXPECT_NO_THROW(under.LoadFromFile(temp.Write("under.plb", before))) << shape.what;
    // Values without a key write no text, so for that shape only the root count shows that both
    // trees hold the same nodes.
    EXPECT_EQ(under.Root.Count(), tree.Root.Count()) << shape.what;
    EXPECT_TRUE(under.SaveToText() == tree.SaveToText()) << shape.what;
  }
}

// ---------------------------------------------------------------------------------------------
// Read failures

TEST(TreeIniFile, UnreadableFileRaisesTheInputOutputError) {
  // /proc/self/mem exists as a file but reading it at offset 0 fails (EIO), even for root.
  TTreeIniFile tree;
  tree.AddLine("a=1");
  try {
    tree.LoadFromFile("/proc/self/mem");
    FAIL() << "no error";
  } catch (const platform::EInOutError& error) {
    EXPECT_EQ(error.Path(), "/proc/self/mem");
    EXPECT_NE(error.ErrorCode(), 0);
    EXPECT_NE(std::string(error.what()).find("/proc/self/mem"), std::string::npos);
  }
  // The read failed before giving any line, so the tree holds just what it had.
  EXPECT_EQ(tree.SaveToText(), "a=1\r\n");
}

TEST(TreeIniFile, LinesReadBeforeAFailureStay) {
  TTreeIniFile tree;
  // With false the bytes may have been cut anywhere, so c=3 is dropped for want of a line end. A
  // complete file would keep it.
  tree.LoadFromBytes("a=1\r\nb=2\r\nc=3", false);  // the part read before a failure
  EXPECT_EQ(tree.SaveToText(), "a=1\r\nb=2\r\n");
}

// ---------------------------------------------------------------------------------------------
// The lookup index keeps every rule of the list.

TEST(TreeIniFile, LargeListLookupFindsTheFirstOfDuplicates) {
  TTreeIniFile tree;
  for (int i = 0; i < 100; ++i) tree.AddValue("Location", "L" + std::to_string(i));
  tree.AddValue("Location", "l5");  // a later duplicate ignoring case
  // Matches both L5 and l5, and must attach to the earlier one, at index 5.
  tree.AddLine("Location.l5.Dir=x");
  EXPECT_TRUE(tree.GetValues("Location")[5].Children().Count() == 1);
  EXPECT_TRUE(tree.GetValues("Location")[100].Children().Empty());
  // Moves l5 from index 100 to 99. An index that still held the deleted node or the old positions
  // would now give a wrong answer.
  tree.GetValues("Location").Delete(5);  // now the later one is the first
  // This read creates Dir below l5, which is the one child counted at the end.
  EXPECT_EQ(tree.ReadValue("Location.L5.Dir"), "");
  EXPECT_EQ(tree.GetValues("Location")[99].Name(), "l5");
  EXPECT_EQ(tree.GetValues("Location")[99].Children().Count(), 1);
}

#if !defined(__SANITIZE_ADDRESS__)
// The heap a tree holds for files of a few shapes of keys: a line of dots or of one-letter
// segments makes a node per byte or two, so each node must stay small.
struct MemoryShape {
  const char* name;
  std::string (*line)(int i);
  bool refused;  // beyond the budget of memory before its end
};

void PrintTo(const MemoryShape& shape, std::ostream* out) { *out << shape.name; }

class TreeMemory : public ::testing::TestWithParam<MemoryShape> {};

TEST_P(TreeMemory, AtMostSixteenBytesPerByteOfFile) {
  std::string bytes;
  int lines = 0;
  for (; bytes.size() < (1u << 20); ++lines) bytes += GetParam().line(lines) + "\r\n";
  // Measured once the input is built, so that only the memory of the tree counts.
  const std::size_t before = HeapInUse();
  TTreeIniFile tree;
  bool refused = false;
  try {
    tree.LoadFromBytes(bytes);
  } catch (const ENodeBudgetError&) {
    refused = true;
  }
  const double perByte =
      static_cast<double>(HeapInUse() - before) / static_cast<double>(bytes.size());
  // Holds for a refused load as well, because the lines read before the refusal stay in the tree.
  EXPECT_LE(perByte, 16.0);
  EXPECT_EQ(refused, GetParam().refused);
  if (!refused) {
    // Each line has its own number in its key and so makes exactly one top-level node.
    EXPECT_EQ(tree.Root.Count(), lines);
  }
}

// Two hundred dots make about one node per byte, which exceeds the budget; the one-letter segments
// need two bytes per node and stay within it.
INSTANTIATE_TEST_SUITE_P(
    Shapes, TreeMemory,
    ::testing::Values(
        MemoryShape{"EmptySegments",
                    [](int i) { return "k" + std::to_string(i) + std::string(200, '.') + "=v"; },
                    true},
        MemoryShape{"DeepOneLetterKeys",
                    [](int i) {
                      std::string key = "k" + std::to_string(i);
                      for (int depth = 0; depth < 100; ++depth) key += ".a";
                      return key + "=v";
                    },
                    false},
        MemoryShape{"ManyShortKeys", [](int i) { return "k" + std::to_string(i) + "=v"; }, false},
        MemoryShape{"LongValues",
                    [](int i) { return "k" + std::to_string(i) + "=" + std::string(1000, 'v'); },
                    false}),
    [](const ::testing::TestParamInfo<MemoryShape>& shape) {
      return std::string(shape.param.name);
    });
#endif

}  // namespace
