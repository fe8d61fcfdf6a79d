/*
 * Tests the style sheet editor, which fills a skeleton file with ten values and reads them back
 * from a marked block in the style sheet. Each value has two edits, one on a picture and one in a
 * column, and leaving either copies its text to the other. The tests write the skeleton and a
 * style sheet, start the program, load the sheet, type and save or close, then compare the files
 * byte by byte. The fixture's scripted ui answers the questions and records the messages. The
 * order of the pairs matters throughout: it decides the replacement, and the tests pick pairs by
 * index.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <QApplication>
#include <QFrame>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QWindow>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <utility>

#include "CaptionKeys.h"
#include "ProgramStart.h"
#include "WhileModal.h"
#include "documents/ULibraryReader.h"
#include "forms/Windows.h"
#include "forms/layout/UFrmEditLayout.h"
#include "forms/main/UFrmMain.h"
#include "platform/CodePage.h"
#include "platform/Paths.h"
#include "settings/UIniFileReader.h"

namespace {

// The order of FrmEditLayout->Pairs. Tests use the positions directly: 0 is Upside, 4 WidthLeft, 6
// BelowHeader and 9 RightMain.
const char* const kNames[] = {"Upside",     "Leftside",    "Rightside",   "Bottom",   "WidthLeft",
                              "WidthRight", "BelowHeader", "AboveFooter", "LeftMain", "RightMain"};
// This text has no key in the language file the fixture writes, so it must appear whatever the
// language.
const char* const kRefusal = "出力ファイルにスケルトンファイルを指定することは出来ません";

// Every value of a style sheet by name; the names not given are empty.
using Values = std::map<std::string, std::string>;

// Holds the temporary program folder and the helpers that open, fill and read the editor.
class EditLayout : public testing::Test {
 protected:
  // Only the keys whose texts the tests compare are given. The first one also names the Upside
  // value in the message about the code page, so changing it changes that expected text.
  void SetUp() override {
    folder.WriteLanguage(
        "edlayout_lb_margin_top2=上の余白\r\n[Message]\r\nedlayout_new=新しいファイル\r\n"
        "edlayout_error_codepage=%s の値は %s で表せません\r\n"
        "edlayout_error_toolarge=%d MB を超えます\r\n"
        "main_error_nolayoutcss=%s にはレイアウトCSSがありません\r\n"
        "edlayout_discard_title=discard?\r\nedlayout_discard=typed values\r\n");
    folder.WriteVersion("");
    folder.dir.Write("layout_skelton.css", "");
  }

  // Left to the tests instead of SetUp, so that a test can write its own skeleton, library or
  // language file before the program starts.
  void Start(const std::vector<std::string>& arguments = {}) {
    folder.Start(arguments);
    ASSERT_TRUE(folder.Show());
  }

  // Only joins the two parts, so backslashes in the argument reach the editor as they are; several
  // tests depend on that.
  std::string Path(const std::string& relative) const { return folder.dir.Path() + relative; }

  // Opens the editor on a style sheet as the callers do.
  static bool WhileEditing(const std::string& path, const std::function<void()>& inside) {
    // True when what inside does closes the editor, be it by saving, by cancelling or by a refused
    // skeleton path. False means that it was still open when inside returned.
    return WhileModal(
        FrmEditLayout,
        [&] {
          // The sheet is loaded first because exec returns only once the editor is closed.
          FrmEditLayout->LoadLayout(path);
          FrmEditLayout->exec();
        },
        inside);
  }

  // A real click, because it moves the focus to the button and so copies the last typed value to
  // its partner before the save.
  static void ClickSave() { QTest::mouseClick(FrmEditLayout->edlayout_bt_save, Qt::LeftButton); }

  // What both edits of each value show; a value whose edits differ shows both texts.
  static Values Shown() {
    // A value with both edits empty is left out, so an empty map means that all the edits are
    // empty. With "5px" in the picture and nothing in the column the entry is "5px | ", which no
    // expected value matches.
    Values shown;
    for (const TEditPair& pair : FrmEditLayout->Pairs) {
      std::string picture = pair.PictureEdit->text().toStdString();
      std::string column = pair.ColumnEdit->text().toStdString();
      if (picture != column)
        shown[pair.Name] = picture + " | " + column;
      else if (!picture.empty())
        shown[pair.Name] = picture;
    }
    return shown;
  }

  ProgramStart folder;
};

// A style sheet with a value block of the given lines.
std::string Block(const std::string& lines) {
  // The markers stand on lines of their own inside a CSS comment, with CRLF line ends. The lines
  // passed in must bring their own line ends, or the end marker would be joined to the last of
  // them.
  return "/*\r\n**begin**\r\n" + lines + "**end**\r\n*/\r\n";
}

}  // namespace

TEST_F(EditLayout, TheWindowIsLaidOutAsDesigned) {
  // The checks below reach into elements by index: 1 to 6 are the filled shapes, 8 to 17 the
  // picture edits and 18 to 27 the column edits, both in the order of kNames. A new entry must not
  // shift these.
  Start();
  TranslateWaitingWindows();
  struct Element {
    const char* name;
    QRect place;
  } elements[] = {
      {"EdFileName", {8, 8, 761, 20}},
      {"Shape1", {8, 36, 529, 501}},
      {"ShapeHeader", {40, 68, 465, 89}},
      {"ShapeLeft", {40, 188, 105, 193}},
      {"ShapeMain", {176, 188, 193, 193}},
      {"ShapeRight", {400, 188, 105, 193}},
      {"ShapeFooter", {40, 412, 465, 89}},
      {"Shape7", {544, 36, 1, 501}},
      {"EdMarginUpside", {232, 44, 81, 20}},
      {"EdMarginLeftside", {16, 220, 73, 20}},
      {"EdMarginRightside", {456, 220, 73, 20}},
      {"EdMarginBottom", {232, 508, 81, 20}},
      {"EdWidthLeftside", {56, 324, 73, 20}},
      {"EdWidthRightside", {416, 324, 73, 20}},
      {"EdMarginBelowHeader", {232, 164, 81, 20}},
      {"EdMarginAboveFooter", {232, 388, 81, 20}},
      {"EdMarginLeftMain", {128, 252, 81, 20}},
      {"EdMarginRightMain", {344, 252, 81, 20}},
      {"Ed2MarginUpside", {648, 64, 121, 20}},
      {"Ed2MarginLeftside", {648, 88, 121, 20}},
      {"Ed2MarginRightside", {648, 112, 121, 20}},
      {"Ed2MarginBottom", {648, 136, 121, 20}},
      {"Ed2WidthLeftside", {648, 184, 121, 20}},
      {"Ed2WidthRightside", {648, 208, 121, 20}},
      {"Ed2MarginBelowHeader", {648, 256, 121, 20}},
      {"Ed2MarginAboveFooter", {648, 280, 121, 20}},
      {"Ed2MarginLeftMain", {648, 304, 121, 20}},
      {"Ed2MarginRightMain", {648, 328, 121, 20}},
      {"edlayout_bt_save", {552, 480, 217, 25}},
      {"edlayout_bt_cancel", {552, 512, 217, 25}},
  };
  EXPECT_EQ(FrmEditLayout->size(), QSize(777, 543));
  // Equal limits mean that the user cannot resize the window.
  EXPECT_EQ(FrmEditLayout->minimumSize(), FrmEditLayout->maximumSize());
  const Qt::WindowFlags flags = FrmEditLayout->windowFlags();
  EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
  EXPECT_FALSE(flags & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
  for (const Element& e : elements) {
    QWidget* widget = FrmEditLayout->findChild<QWidget*>(QString::fromLatin1(e.name));
    ASSERT_NE(widget, nullptr) << e.name;
    EXPECT_EQ(widget->geometry(), e.place) << e.name;
  }
  // The file name cannot be edited but keeps the ordinary background of an edit.
  EXPECT_TRUE(FrmEditLayout->EdFileName->isReadOnly());
  EXPECT_EQ(FrmEditLayout->EdFileName->palette().color(QPalette::Base),
            QApplication::palette().color(QPalette::Base));

  // The pairs in their order, each picture edit with its column edit, in the light colour.
  ASSERT_EQ(FrmEditLayout->Pairs.size(), std::size(kNames));
  // For i = 4, WidthLeft, the picture edit is entry 12, EdWidthLeftside, and the column edit entry
  // 22, Ed2WidthLeftside.
  for (size_t i = 0; i < std::size(kNames); ++i) {
    const TEditPair& pair = FrmEditLayout->Pairs[i];
    EXPECT_EQ(pair.Name, kNames[i]);
    EXPECT_EQ(pair.PictureEdit->objectName(), elements[8 + i].name);
    EXPECT_EQ(pair.ColumnEdit->objectName(), elements[18 + i].name);
    for (QLineEdit* edit : {pair.PictureEdit, pair.ColumnEdit})
      EXPECT_EQ(edit->palette().color(QPalette::Base), QColor(224, 239, 239)) << pair.Name;
  }
  // Stops before entry 7, the one pixel wide Shape7, whose colour is not checked.
  for (int i = 1; i <= 6; ++i) {
    auto* shape = FrmEditLayout->findChild<QFrame*>(QString::fromLatin1(elements[i].name));
    EXPECT_EQ(shape->palette().color(QPalette::Window), QColor(244, 245, 218)) << elements[i].name;
    EXPECT_TRUE(shape->autoFillBackground());
  }

  // Column labels stand at 560 level with their edits; the region labels are bold, on the
  // picture's colour, and keep their texts without a key in the language file.
  const std::pair<const char*, const char*> columnLabels[] = {
      {"edlayout_lb_margin_top2", "Ed2MarginUpside"},
      {"edlayout_lb_margin_right_main2", "Ed2MarginRightMain"}};
  // The label stands 4 pixels below the top of its edit: Ed2MarginUpside lies at 64, so its label
  // is expected at 68.
  for (auto [label, edit] : columnLabels) {
    QLabel* shown = FrmEditLayout->findChild<QLabel*>(QString::fromLatin1(label));
    EXPECT_EQ(shown->x(), 560);
    EXPECT_EQ(shown->y(), FrmEditLayout->findChild<QWidget*>(QString::fromLatin1(edit))->y() + 4);
  }
  EXPECT_EQ(FrmEditLayout->findChild<QLabel*>("edlayout_lb_margin_top2")->text(), "上の余白");
  const std::pair<const char*, const char*> regions[] = {
      {"Label1", "#body"},  {"Label2", "#header"}, {"Label3", "#left"},     {"Label21", ".sidebar"},
      {"Label22", "#main"}, {"Label23", "#right"}, {"Label24", ".sidebar"}, {"Label25", "#footer"}};
  for (auto [name, text] : regions) {
    QLabel* label = FrmEditLayout->findChild<QLabel*>(QString::fromLatin1(name));
    ASSERT_NE(label, nullptr) << name;
    EXPECT_EQ(label->text(), text);
    EXPECT_TRUE(label->font().bold()) << name;
    EXPECT_EQ(label->palette().color(QPalette::Window), QColor(244, 245, 218)) << name;
  }
  EXPECT_EQ(FrmEditLayout->findChild<QLabel*>("Label1")->pos(), QPoint(20, 44));
  const std::string& dir = folder.dir.Path();
  // The path is the program folder without its final slash, then a backslash and the name. This
  // mixed spelling is one of those the test of the protected skeleton tries.
  EXPECT_EQ(FrmEditLayout->SkeltonFile, dir.substr(0, dir.size() - 1) + "\\layout_skelton.css");
}

TEST_F(EditLayout, EveryCaptionKeyNamesAComponentThatTakesItsCaption) {
  // Each entry of kCaptionKeys starts with a window's name, followed by the keys of its
  // components.
  const std::vector<const char*>* keys = nullptr;
  for (const auto& window : kCaptionKeys)
    if (std::string(window.front()) == "FrmEditLayout") keys = &window;
  ASSERT_NE(keys, nullptr);
  std::string captions;
  // Every key gets its own name as its text, so a caption that lands on the wrong component is
  // noticed.
  for (const char* key : *keys) captions += std::string(key) + "=T " + key + "\r\n";
  folder.WriteLanguage(captions);
  Start();
  TranslateWaitingWindows();
  EXPECT_EQ(FrmEditLayout->windowTitle(), "T FrmEditLayout");
  // Starts at 1 because the first key is the window itself, checked by its title above.
  for (size_t i = 1; i < keys->size(); ++i) {
    const QString name = QString::fromLatin1((*keys)[i]);
    // Stays empty when the key names neither a label nor a button, so the comparison below fails
    // for a key without a component.
    QString caption;
    if (auto* label = FrmEditLayout->findChild<QLabel*>(name))
      caption = label->text();
    else if (auto* button = FrmEditLayout->findChild<QPushButton*>(name))
      caption = button->text();
    EXPECT_EQ(caption, "T " + name);
  }
}

// The settings name the code page: the skeleton's folder must not be taken before they are read.
TEST(EditLayoutProgramFolder, TheSkeletonIsFoundInAFolderThatOnlyTheSettingsCodePageHolds) {
  // Does without the fixture, as the program folder needs a Japanese name and a settings file with
  // a code page of its own.
  TempDir dir;
  TempUserFolders user;
  ScriptedUi ui;
  const std::string program = dir.Path() + "表示プログラム/";
  dir.Write("表示プログラム/PelorinWebBuilder.ini", "[PelorinWebBuilder]\r\nCodePage=UTF-8\r\n");
  dir.Write("表示プログラム/English.lng", "");
  dir.Write("表示プログラム/version.txt", "");
  dir.Write("表示プログラム/layout_skelton.css", "幅 <WidthLeft>\n");
  // The code page outlives the program objects, so it is reset even when an assertion ends the
  // test early. Being declared before startup, this object is destroyed after it.
  struct RestoreCodePage {
    ~RestoreCodePage() { platform::SetCodePage(""); }
  } restore;
  Startup startup(CommandLine{program + "PelorinWebBuilder", {}});
  ASSERT_TRUE(startup.ShowMainWindow());
  EXPECT_EQ(FrmEditLayout->BaseFolder, dir.Path() + "表示プログラム");
  EXPECT_TRUE(WhileModal(
      FrmEditLayout,
      [&] {
        FrmEditLayout->LoadLayout(program + "レイアウト.css");
        FrmEditLayout->exec();
      },
      [] {
        // Index 4 is WidthLeft, the one placeholder in this skeleton. The value is typed in the
        // column and reaches the picture edit when the click on the save button takes the focus.
        QLineEdit* width = FrmEditLayout->Pairs[4].ColumnEdit;
        QTest::mouseClick(width, Qt::LeftButton);
        QTest::keyClicks(width, "7em");
        QTest::mouseClick(FrmEditLayout->edlayout_bt_save, Qt::LeftButton);
      }));
  // The skeleton's bare LF is written as CRLF.
  EXPECT_EQ(dir.Read("表示プログラム/レイアウト.css"), "幅 7em\r\n");
  EXPECT_EQ(ui.shown.size(), 1u);  // the notice that the style sheet is new
}

// Seven skeleton lines with every kind of line end, Upside typed on the picture and
// BelowHeader in the column: the typed column value reaches its picture edit when the save
// button takes the focus.
TEST_F(EditLayout, TheValuesAreWrittenFromTheSkeletonAndReadBack) {
  folder.dir.Write("layout_skelton.css",
                   "/*\r\n**begin**\r\nUpside=<Upside>\r\nBelowHeader=<BelowHeader>\n**end**\n*/\n"
                   "#header { margin-bottom: <BelowHeader>; margin-left: <Leftside>; }");
  Start();
  // The backslash spelling names the same file as public/layout.css. LayoutFile keeps this
  // spelling, while the file name edit shows slashes.
  const std::string path = Path("public\\layout.css");
  folder.dir.Write("public/layout.css", "old text that the save replaces\r\n");

  EXPECT_TRUE(WhileEditing(path, [&] {
    Type(FrmEditLayout->Pairs[0].PictureEdit, "10px");
    Type(FrmEditLayout->Pairs[6].ColumnEdit, "8px");
    ClickSave();
  }));
  // Every line ends in CRLF, also the last one, which has no line end in the skeleton. Leftside
  // was not typed, so its placeholder leaves nothing between the colon and the semicolon.
  EXPECT_EQ(folder.dir.Read("public/layout.css"),
            "/*\r\n**begin**\r\nUpside=10px\r\nBelowHeader=8px\r\n**end**\r\n*/\r\n"
            "#header { margin-bottom: 8px; margin-left: ; }\r\n");
  EXPECT_TRUE(folder.ui.shown.empty());

  // Reopened after other values were typed: only the two in the block come back.
  for (const TEditPair& pair : FrmEditLayout->Pairs) pair.PictureEdit->setText("stale");
  // Loading empties the edits of values that the block does not give, or "stale" would remain in
  // eight pairs.
  FrmEditLayout->LoadLayout(path);
  EXPECT_EQ(Shown(), (Values{{"Upside", "10px"}, {"BelowHeader", "8px"}}));
  EXPECT_EQ(FrmEditLayout->LayoutFile, path);
  EXPECT_EQ(FrmEditLayout->EdFileName->text().toStdString(), Path("public/layout.css"));
}

TEST_F(EditLayout, OnlyExactLinesOfTheValueBlockCount) {
  Start();
  // A line is split at its first equals sign, so "Upside=a=b " gives "a=b " with its space. In the
  // case without an end marker, the Bottom=9px before the begin is ignored and the 2px after it
  // counts.
  struct Case {
    const char* what;
    std::string text;
    Values values;
  } cases[] = {
      {"exact names and markers",
       Block("Upside=1px\r\nRightMain=2em\r\n"),
       {{"Upside", "1px"}, {"RightMain", "2em"}}},
      {"bare LF line ends", "**begin**\nUpside=1px\n**end**\n", {{"Upside", "1px"}}},
      {"another letter case", Block("upside=1px\r\n"), {}},
      {"a leading space", Block(" Upside=1px\r\n"), {}},
      {"the value keeps its spaces and further =", Block("Upside=a=b \r\n"), {{"Upside", "a=b "}}},
      {"the later line wins", Block("Upside=1px\r\nUpside=2px\r\n"), {{"Upside", "2px"}}},
      {"an empty value", Block("Upside=\r\n"), {}},
      {"no = and unknown names", Block("Upside\r\nOther=1px\r\n=2px\r\n"), {}},
      {"an indented begin", "  **begin**\r\nUpside=1px\r\n**end**\r\n", {}},
      {"a begin with a trailing space", "**begin** \r\nUpside=1px\r\n**end**\r\n", {}},
      {"a second begin is an ordinary line",
       Block("**begin**\r\nUpside=1px\r\n"),
       {{"Upside", "1px"}}},
      {"nothing after the end is read",
       Block("Upside=1px\r\n") + "**begin**\r\nUpside=2px\r\nBottom=3px\r\n",
       {{"Upside", "1px"}}},
      {"without an end the block runs to the end of the file",
       "Bottom=9px\r\n**begin**\r\nUpside=1px\r\nBottom=2px",
       {{"Upside", "1px"}, {"Bottom", "2px"}}},
      {"no block at all", "#body { padding-top: 1px; }\r\nUpside=1px\r\n", {}},
      {"an empty file", "", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    folder.dir.Write("layout.css", c.text);
    // Set before each load so that a value the block lacks must be cleared, not merely left alone.
    // Shown compares both edits, so clearing one of them is not enough.
    for (const TEditPair& pair : FrmEditLayout->Pairs) pair.ColumnEdit->setText("stale");
    FrmEditLayout->LoadLayout(Path("layout.css"));
    EXPECT_EQ(Shown(), c.values);
  }
  // Malformed lines and missing markers are passed over without a message.
  EXPECT_TRUE(folder.ui.shown.empty());
}

// Each pair replaces its placeholders in table order over the line as the earlier pairs left
// it, never in the text it inserts itself.
TEST_F(EditLayout, PlaceholdersAreReplacedPairAfterPairInTableOrder) {
  folder.dir.Write("layout_skelton.css", "a <Upside> b <RightMain> <Other> <Upside><Upside>\n");
  Start();
  // Upside is the first pair and RightMain the last. In the first case Upside puts in <RightMain>
  // three times, and the last pass turns these and the skeleton's own into R. In the second,
  // RightMain puts in <Upside> after that pass is over, so it stays. <Other> is no pair's name and
  // is kept.
  struct Case {
    const char* what;
    Values typed;
    const char* written;
  } cases[] = {
      {"a later pair's placeholder is replaced",
       {{"Upside", "<RightMain>"}, {"RightMain", "R"}},
       "a R b R <Other> RR\r\n"},
      {"an earlier pair's placeholder stays",
       {{"Upside", "U"}, {"RightMain", "<Upside>"}},
       "a U b <Upside> <Other> UU\r\n"},
      {"a pair's own placeholder stays",
       {{"Upside", "<Upside>"}},
       "a <Upside> b  <Other> <Upside><Upside>\r\n"},
      {"empty values replace by nothing", {}, "a  b  <Other> \r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The sheet written by the case before has no value block, so loading it empties the edits and
    // no typed value carries over.
    EXPECT_TRUE(WhileEditing(Path("layout.css"), [&] {
      for (const TEditPair& pair : FrmEditLayout->Pairs) {
        auto typed = c.typed.find(pair.Name);
        if (typed != c.typed.end()) Type(pair.PictureEdit, QString::fromStdString(typed->second));
      }
      ClickSave();
    }));
    EXPECT_EQ(folder.dir.Read("layout.css"), c.written);
  }
}

// Also in a destination folder that is not there yet: the save makes its folders, as it said.
TEST_F(EditLayout, AMissingStyleSheetOpensEmptyAndTheSaveCreatesIt) {
  folder.dir.Write("layout_skelton.css", "**begin**\r\nUpside=<Upside>\r\n**end**\r\n");
  Start();
  // The second path lies in folders that do not exist yet.
  for (const char* relative : {"new.css", "public\\css\\new.css"}) {
    SCOPED_TRACE(relative);
    folder.ui.shown.clear();
    EXPECT_TRUE(WhileEditing(Path(relative), [&] {
      EXPECT_EQ(Shown(), Values{});
      // The notice comes with the load, before anything is typed. The count after the save is
      // still one, so creating the folders and the file adds no message.
      EXPECT_EQ(folder.ui.Messages(), std::vector<std::string>{Bytes("新しいファイル")});
      Type(FrmEditLayout->Pairs[0].PictureEdit, "3px");
      ClickSave();
    }));
    EXPECT_EQ(folder.ui.Messages().size(), 1u) << folder.ui.Messages().back();
    // The path is turned into its form with slashes to read the file back from the disk.
    EXPECT_EQ(folder.dir.Read(platform::ShownPath(relative)),
              "**begin**\r\nUpside=3px\r\n**end**\r\n");
  }
}

// Any spelling of the skeleton's path is refused with the fixed message; the editor closes.
TEST_F(EditLayout, TheSkeletonIsNeverWrittenOver) {
  const std::string skeleton = "keep <Upside>\r\n";
  folder.dir.Write("layout_skelton.css", skeleton);
  Start();
  // Creates the folder sub, which the spelling with ".." passes through.
  folder.dir.Write("sub/x", "");
  ASSERT_EQ(symlink((Path("layout_skelton.css")).c_str(), Path("link.css").c_str()), 0);
  // The editor's own spelling with a backslash, the plain path, one through "..", one with a
  // doubled slash and a symbolic link to the skeleton.
  const std::string spellings[] = {
      FrmEditLayout->SkeltonFile,  Path("layout_skelton.css"), Path("sub\\..\\layout_skelton.css"),
      Path("/layout_skelton.css"), Path("link.css"),
  };
  for (const std::string& spelling : spellings) {
    SCOPED_TRACE(spelling);
    folder.ui.shown.clear();
    // The editor closes although nothing was saved, so the result is true here as well.
    EXPECT_TRUE(WhileEditing(spelling, [&] {
      Type(FrmEditLayout->Pairs[0].PictureEdit, "1px");
      ClickSave();
    }));
    EXPECT_EQ(folder.ui.Messages(), std::vector<std::string>{Bytes(kRefusal)});
    // A save that went through would have left "keep 1px".
    EXPECT_EQ(folder.dir.Read("layout_skelton.css"), skeleton);
  }
  // A save that replaced the link with a file of its own would leave the skeleton whole and still
  // fail here.
  EXPECT_TRUE(std::filesystem::is_symlink(Path("link.css")));
}

// A save that fails reports the path and the reason, leaves the old style sheet whole and the
// editor open with what was typed.
TEST_F(EditLayout, AFailedSaveKeepsTheStyleSheetAndTheTypedValues) {
  Start();
  folder.dir.Write("layout.css", Block("Upside=1px\r\n"));
  // The reported text is a part of the message. The last case types a letter that CP932 lacks, and
  // the message names the value by its caption in the language file.
  struct Case {
    const char* what;
    std::function<void()> arrange;
    std::string path;
    QString typed;
    std::string reported;
  } cases[] = {
      {"a missing skeleton", [&] { std::filesystem::remove(Path("layout_skelton.css")); },
       Path("layout.css"), "2px", Path("layout_skelton.css")},
      {"a file where a folder is expected", [&] { folder.dir.Write("missing", "a file"); },
       Path("missing\\layout.css"), "2px", Path("missing")},
      {"a value that the code page cannot hold", [] {}, Path("layout.css"), "2\u00e9m",
       Bytes("上の余白 の値は CP932 で表せません")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Written anew for each case because the first one deletes it; arrange must therefore come
    // after this.
    folder.dir.Write("layout_skelton.css", "<Upside>\r\n");
    folder.ui.shown.clear();
    c.arrange();
    EXPECT_FALSE(WhileEditing(c.path, [&] {
      // Loading a sheet that does not exist shows the notice for a new file. Clearing here leaves
      // only what the save reports.
      folder.ui.shown.clear();
      Type(FrmEditLayout->Pairs[0].PictureEdit, c.typed);
      ClickSave();
      EXPECT_TRUE(FrmEditLayout->isVisible());
      // The click on the save button moved the focus, so the typed text is in both edits although
      // the save failed.
      EXPECT_EQ(FrmEditLayout->Pairs[0].ColumnEdit->text(), c.typed);
    }));
    ASSERT_EQ(folder.ui.Messages().size(), 1u);
    EXPECT_NE(folder.ui.Messages()[0].find(c.reported), std::string::npos)
        << folder.ui.Messages()[0];
    EXPECT_EQ(folder.dir.Read("layout.css"), Block("Upside=1px\r\n"));
    // In the second case "missing" is a file and must stay one; the failed save may not put a
    // folder in its place.
    EXPECT_FALSE(std::filesystem::is_directory(Path("missing")));
  }
}

// Each value may hold the next one's placeholder, so the text can grow with every pass: a style
// sheet that would outgrow its limit is refused instead of exhausting the memory.
TEST_F(EditLayout, ValuesThatMultiplyTheStyleSheetAreRefused) {
  folder.dir.Write("layout_skelton.css", "<Upside>\r\n");
  Start();
  folder.dir.Write("layout.css", Block("Upside=1px\r\n"));
  EXPECT_FALSE(WhileEditing(Path("layout.css"), [&] {
    // Each pair but the last gets 40 placeholders of the next one. The passes give 40, 1600, 64000
    // and then 2560000 copies; the last are <WidthLeft>, 11 bytes each, so about 28 MB are reached
    // in the fourth pass. All nine would come to about 2.6e14 copies.
    for (size_t i = 0; i + 1 < FrmEditLayout->Pairs.size(); ++i) {
      QString copies;
      for (int n = 0; n < 40; ++n)
        copies += QString::fromStdString("<" + FrmEditLayout->Pairs[i + 1].Name + ">");
      FrmEditLayout->Pairs[i].PictureEdit->setText(copies);
    }
    Type(FrmEditLayout->Pairs.back().PictureEdit, "1px");
    ClickSave();
    EXPECT_TRUE(FrmEditLayout->isVisible());
  }));
  // The one message is the refusal, with the limit filled into the language file's text. The sheet
  // existed, so there was no notice for a new file.
  EXPECT_EQ(folder.ui.Messages(), std::vector<std::string>{Bytes("16 MB を超えます")});
  EXPECT_EQ(folder.dir.Read("layout.css"), Block("Upside=1px\r\n"));
}

TEST_F(EditLayout, LeavingAnEditByClickingCopiesItsTextToItsPartner) {
  Start();
  folder.dir.Write("layout.css", Block("WidthLeft=1px\r\n"));
  // False because nothing here closes the editor; the test only moves the focus between the edits.
  EXPECT_FALSE(WhileEditing(Path("layout.css"), [&] {
    const TEditPair& width = FrmEditLayout->Pairs[4];
    const TEditPair& gap = FrmEditLayout->Pairs[9];
    Type(width.PictureEdit, "180px");
    // Typing alone does not touch the partner, which keeps the loaded value until the edit is
    // left.
    EXPECT_EQ(width.ColumnEdit->text(), "1px");
    QTest::mouseClick(gap.ColumnEdit, Qt::LeftButton);
    EXPECT_EQ(width.ColumnEdit->text(), "180px");

    // The click above already put the focus here, so the keys can be sent without another click.
    QTest::keyClicks(gap.ColumnEdit, "2em");
    EXPECT_EQ(gap.PictureEdit->text(), "");
    QTest::mouseClick(width.PictureEdit, Qt::LeftButton);
    EXPECT_EQ(gap.PictureEdit->text(), "2em");

    // The Tab key leaves an edit too.
    Type(width.PictureEdit, "9px");
    QTest::keyClick(width.PictureEdit, Qt::Key_Tab);
    EXPECT_EQ(width.ColumnEdit->text(), "9px");
  }));
}

// Esc, the cancel button and the close box close the editor; Enter in an edit does not.
// Nothing of what was typed is written. Untouched values close at once; typed ones are asked
// about, No being the default, and No keeps the editor open with them.
TEST_F(EditLayout, ClosingWithoutTheSaveButtonWritesNothingAndAsksBeforeLosingTypedValues) {
  folder.dir.Write("layout_skelton.css", "<Upside>\r\n");
  Start();
  const std::string old = Block("Upside=1px\r\n");
  folder.dir.Write("layout.css", old);
  // Each way is tried with every case below, so the question cannot depend on how the editor is
  // closed.
  const std::pair<const char*, std::function<void()>> ways[] = {
      {"Esc", [] { QTest::keyClick(FrmEditLayout->Pairs[0].PictureEdit, Qt::Key_Escape); }},
      {"the cancel button",
       [] { QTest::mouseClick(FrmEditLayout->edlayout_bt_cancel, Qt::LeftButton); }},
      {"the close box", [] { FrmEditLayout->windowHandle()->close(); }},
  };
  // What counts is the difference from the loaded value: 1px typed over 1px closes without a
  // question, 5px is asked about.
  struct Case {
    const char* what;
    // Typed into the picture edit, or into the column edit without leaving it; empty: nothing.
    QString picture;
    QString column;
    // Yes lets the values go and closes, No keeps the editor open; without a value no question is
    // expected.
    std::optional<bool> answer;
    bool closes;
  } cases[] = {
      {"nothing typed", "", "", std::nullopt, true},
      {"the same value typed again", "1px", "", std::nullopt, true},
      {"a typed value let go", "5px", "", true, true},
      {"a typed value kept", "5px", "", false, false},
      {"a value typed into the column, kept", "", "7px", false, false},
  };
  for (const auto& [way, close] : ways) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(way) + ", " + c.what);
      folder.ui.shown.clear();
      // Queued only when a question is expected, so that no answer is left over for the next case.
      if (c.answer) folder.ui.answers.push_back(*c.answer);
      EXPECT_EQ(WhileEditing(Path("layout.css"),
                             [&] {
                               if (!c.picture.isEmpty())
                                 Type(FrmEditLayout->Pairs[0].PictureEdit, c.picture);
                               if (!c.column.isEmpty())
                                 Type(FrmEditLayout->Pairs[0].ColumnEdit, c.column);
                               close();
                               // The editor is closed by now, so the checks for an open one do not
                               // apply.
                               if (c.closes) return;
                               // Kept open with what was typed.
                               EXPECT_TRUE(FrmEditLayout->isVisible());
                               if (!c.picture.isEmpty()) {
                                 EXPECT_EQ(FrmEditLayout->Pairs[0].PictureEdit->text(), c.picture);
                               }
                               if (!c.column.isEmpty()) {
                                 EXPECT_EQ(FrmEditLayout->Pairs[0].ColumnEdit->text(), c.column);
                               }
                             }),
                c.closes);
      EXPECT_EQ(folder.ui.shown.size(), c.answer ? 1u : 0u);
      if (c.answer) {
        EXPECT_EQ(folder.ui.shown[0].text, "typed values");
        // Enter keeps what was typed.
        EXPECT_EQ(folder.ui.shown[0].kind, "yesno-default-no");
      }
      EXPECT_EQ(folder.dir.Read("layout.css"), old);
    }
  }
  // Enter in an edit neither closes nor asks.
  folder.ui.shown.clear();
  // False as Enter leaves the editor open, and the empty record shows that it asked nothing.
  EXPECT_FALSE(WhileEditing(Path("layout.css"), [] {
    Type(FrmEditLayout->Pairs[0].PictureEdit, "5px");
    QTest::keyClick(FrmEditLayout->Pairs[0].PictureEdit, Qt::Key_Return);
  }));
  EXPECT_TRUE(folder.ui.shown.empty());
  EXPECT_EQ(folder.dir.Read("layout.css"), old);
}

// The save button saves and closes without a question.
TEST_F(EditLayout, SavingClosesWithoutAQuestion) {
  folder.dir.Write("layout_skelton.css", "<Upside>\r\n");
  Start();
  folder.dir.Write("layout.css", Block("Upside=1px\r\n"));
  EXPECT_TRUE(WhileEditing(Path("layout.css"), [] {
    Type(FrmEditLayout->Pairs[0].PictureEdit, "5px");
    ClickSave();
  }));
  EXPECT_TRUE(folder.ui.shown.empty());
  // The sheet is made from the skeleton alone, so the old value block is gone with the rest of the
  // old text.
  EXPECT_EQ(folder.dir.Read("layout.css"), "5px\r\n");
}

// The magazine has no style sheet of its own: the button edits the one it inherits, in the
// destination folder of the selected location.
TEST_F(EditLayout, TheMainWindowsButtonOpensTheEffectiveStyleSheet) {
  // The magazine file gives only a name, so the destination folder and the style sheet both come
  // from the library's defaults.
  folder.dir.Write("lib/library.plb",
                   "Default.Dir.Destination=public\\\r\nDefault.File.LayoutCSS=layout.css\r\n"
                   "Dir.Magazine=magazine\\\r\nFile.Magazine=spring.pmg\r\n");
  folder.dir.Write("lib/magazine/spring.pmg", "Name=Spring\r\n");
  folder.dir.Write("lib/public/layout.css", Block("LeftMain=12px\r\n"));
  Start({Path("lib/library.plb")});
  const std::string lib = FrmMain->Library->Dir;

  EXPECT_FALSE(WhileModal(
      FrmEditLayout, [] { QTest::mouseClick(FrmMain->main_bt_edit_layoutcss, Qt::LeftButton); },
      [&] {
        // The path is made of the library's folder, the destination folder and the file name. As
        // elsewhere, the edit shows it with slashes.
        EXPECT_EQ(FrmEditLayout->LayoutFile, lib + "public\\layout.css");
        EXPECT_EQ(FrmEditLayout->EdFileName->text().toStdString(), lib + "public/layout.css");
        EXPECT_EQ(Shown(), (Values{{"LeftMain", "12px"}}));
      }));
  EXPECT_TRUE(folder.ui.shown.empty());
}

TEST_F(EditLayout, WithoutALayoutFileNameTheButtonSaysSoAndOpensNothing) {
  folder.dir.Write("lib/library.plb",
                   "Default.Dir.Destination=public\\\r\nDir.Magazine=magazine\\\r\n"
                   "File.Magazine=spring.pmg\r\n");
  folder.dir.Write("lib/magazine/spring.pmg", "Name=Spring\r\n");
  Start({Path("lib/library.plb")});
  // Gives LayoutFile a known value, so the last check shows that the click loaded nothing. The
  // file does not exist and brings up a notice, which is cleared before the click.
  FrmEditLayout->LoadLayout(Path("before.css"));
  folder.ui.shown.clear();

  // Clicked without WhileModal, as no dialog is expected to open.
  QTest::mouseClick(FrmMain->main_bt_edit_layoutcss, Qt::LeftButton);
  EXPECT_EQ(folder.ui.Messages(),
            std::vector<std::string>{Bytes("Spring にはレイアウトCSSがありません")});
  EXPECT_FALSE(FrmEditLayout->isVisible());
  EXPECT_EQ(FrmEditLayout->LayoutFile, Path("before.css"));
}

// Another program rewrote the style sheet while it was shown: the user decides whether the
// editor's values go over it, or it stays and is shown as it is now.
TEST_F(EditLayout, StyleSheetChangedByAnotherProgramIsAskedAbout) {
  // The skeleton carries the value block itself, so a saved sheet can be compared and read like a
  // loaded one.
  folder.dir.Write("layout_skelton.css", Block("Upside=<Upside>\r\n"));
  Start();
  for (bool overwrite : {false, true}) {
    SCOPED_TRACE(overwrite);
    // Written before the load and again after it: the editor knows 1px, holds 2px as typed, and
    // finds 3px on the disk when it saves.
    folder.dir.Write("layout.css", Block("Upside=1px\r\n"));
    FrmEditLayout->LoadLayout(Path("layout.css"));
    // Both edits are set, since setText does not move the focus and so copies nothing to the
    // partner.
    FrmEditLayout->Pairs[0].PictureEdit->setText("2px");
    FrmEditLayout->Pairs[0].ColumnEdit->setText("2px");
    folder.dir.Write("layout.css", Block("Upside=3px\r\n"));
    folder.ui.shown.clear();
    folder.ui.answers.push_back(overwrite);
    FrmEditLayout->SaveLayout(Path("layout.css"));
    EXPECT_EQ(folder.ui.shown.size(), 1u);
    EXPECT_EQ(folder.dir.Read("layout.css"),
              overwrite ? Block("Upside=2px\r\n") : Block("Upside=3px\r\n"));
    // After No the editor shows the other program's 3px in both edits, so the typed 2px is gone
    // there too.
    EXPECT_EQ(Shown(), (Values{{"Upside", overwrite ? "2px" : "3px"}}));
  }
}
