#include <gtest/gtest.h>

#include <QApplication>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "ProgramStart.h"
#include "WaitUntil.h"
#include "external/RunLog.h"
#include "forms/main/UFrmMain.h"
#include "forms/runs/UFrmRunLog.h"

namespace {

// The program started without a library; runs go into its log by hand.
class RunLogWindow : public testing::Test {
 protected:
  void SetUp() override {
    folder.WriteLanguage(
        "runlog_bt_show_all=Show &all\r\n[Message]\r\nrunlog_details=%s|%s|%s|%s|%s|%s|\\n%s%d "
        "bytes:\r\nrunlog_result_exit=exit %d\r\nrunlog_cut=cut %d\r\nrunlog_left_out=left out "
        "%d\r\n");
    folder.WriteVersion("appliname=A\r\n");
    folder.Start();
    ASSERT_TRUE(folder.Show());
  }
  void TearDown() override { FrmRunLog->close(); }

  // Logs a run that printed the output, and more than that when `printed` says so.
  static const EngineRun& Log(std::string output, std::size_t printed = 0) {
    EngineRun run;
    run.argv = {"/bin/sh", "engine.sh"};
    run.printedBytes = std::max(printed, output.size());
    run.output = std::move(output);
    EngineRunLog().Add(std::move(run));
    return EngineRunLog().Runs().front();
  }

  static void Open() {
    FrmMain->main_menu_e_runlog->trigger();
    ASSERT_TRUE(FrmRunLog->isVisible());
    ASSERT_TRUE(QTest::qWaitForWindowActive(FrmRunLog));
  }

  static QString Shown() { return FrmRunLog->EdRunText->toPlainText(); }

  ProgramStart folder;
};

// Numbered lines of the given length, "line 1", "line 2", ..., until the output has `bytes`.
std::string Lines(std::size_t bytes, std::size_t length) {
  std::string output;
  for (int line = 1; output.size() < bytes; ++line) {
    std::string text = "line " + std::to_string(line);
    text.resize(length - 1, '.');
    output += text + '\n';
  }
  return output;
}

// Four-byte characters between two one-byte ones, so that both the head's end and the tail's
// start would fall between the halves of a surrogate pair.
std::string Faces(std::size_t count) {
  std::string output = "a";
  for (std::size_t i = 0; i < count; ++i) output += "\xF0\x9F\x98\x80";
  return output + "b";
}

struct Shape {
  const char* name;
  std::function<std::string()> output;
};

void PrintTo(const Shape& shape, std::ostream* out) { *out << shape.name; }

class LongOutputs : public RunLogWindow, public testing::WithParamInterface<Shape> {};

// A long output shows its head and tail at once with the count of what lies between, so that
// laying it out never holds up the engines' pipes; "Show all" (its click or its mnemonic)
// shows the whole text that saving writes, at the place where the part left out began.
TEST_P(LongOutputs, ShowTheirHeadAndTailUntilShowAllIsAsked) {
  for (const bool byKey : {false, true}) {
    SCOPED_TRACE(byKey ? "Alt+A" : "click");
    const EngineRun& run = Log(GetParam().output(), 3 << 20);
    const QString whole = TFrmRunLog::RunText(run);
    ASSERT_NO_FATAL_FAILURE(Open());
    const QString shown = Shown();
    EXPECT_LT(shown.size(), 40 * 1024);
    // The head, then the note on a line of its own, then the tail and the note of the cut.
    const qsizetype note = shown.indexOf(QStringLiteral("\nleft out "));
    ASSERT_NE(note, -1);
    const qsizetype headEnd = whole.startsWith(shown.left(note + 1)) ? note + 1 : note;
    EXPECT_TRUE(whole.startsWith(shown.left(headEnd)));
    EXPECT_GT(headEnd, 8 * 1024);
    const qsizetype noteEnd = shown.indexOf(QLatin1Char('\n'), note + 1);
    const QString tail = shown.mid(noteEnd + 1);
    EXPECT_GT(tail.size(), 8 * 1024);
    EXPECT_TRUE(whole.endsWith(tail));
    EXPECT_TRUE(tail.endsWith(QStringLiteral("cut %1").arg((3 << 20) - run.output.size())));
    EXPECT_EQ(shown.mid(note + 10, noteEnd - note - 10).toLongLong(),
              whole.size() - headEnd - tail.size());
    for (qsizetype i = 0; i < shown.size(); ++i)
      ASSERT_EQ(shown[i].isHighSurrogate(), i + 1 < shown.size() && shown[i + 1].isLowSurrogate())
          << i;

    QPushButton* all = FrmRunLog->runlog_bt_show_all;
    ASSERT_TRUE(all->isEnabled());
    if (byKey)
      QTest::keyClick(FrmRunLog, Qt::Key_A, Qt::AltModifier);
    else
      QTest::mouseClick(all, Qt::LeftButton);
    ASSERT_TRUE(WaitUntil([] { return !FrmRunLog->runlog_bt_show_all->isEnabled(); }));
    EXPECT_EQ(Shown(), whole);
    EXPECT_EQ(QApplication::focusWidget(), FrmRunLog->EdRunText);
    EXPECT_EQ(FrmRunLog->EdRunText->textCursor().position(), headEnd);
    FrmRunLog->close();
  }
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, LongOutputs,
    testing::Values(Shape{"Lines", [] { return Lines(256 * 1024, 80); }},
                    Shape{"OneLine", [] { return std::string(256 * 1024, 'x'); }},
                    Shape{"LongLines", [] { return Lines(256 * 1024, 40000); }},
                    Shape{"Faces", [] { return Faces(40000); }}),
    [](const testing::TestParamInfo<Shape>& shape) { return std::string(shape.param.name); });

// A short output is shown whole, with nothing to ask for; a long one shown whole goes back to
// its pieces when another run is chosen, or when the window opens again.
TEST_F(RunLogWindow, AShortOutputIsShownWholeAndShowAllHoldsForTheChosenRunOnly) {
  const EngineRun& small = Log(Lines(30 * 1024, 80));
  ASSERT_NO_FATAL_FAILURE(Open());
  EXPECT_EQ(Shown(), TFrmRunLog::RunText(small));
  EXPECT_FALSE(FrmRunLog->runlog_bt_show_all->isEnabled());
  FrmRunLog->close();

  Log(Lines(1 << 20, 80));
  ASSERT_NO_FATAL_FAILURE(Open());
  QTest::mouseClick(FrmRunLog->runlog_bt_show_all, Qt::LeftButton);
  const QString whole = Shown();
  QTreeWidget* list = FrmRunLog->LsRuns;
  QTest::keyClick(list, Qt::Key_Down);
  EXPECT_EQ(Shown(), TFrmRunLog::RunText(small));
  QTest::keyClick(list, Qt::Key_Up);
  EXPECT_LT(Shown().size(), 40 * 1024);
  EXPECT_TRUE(FrmRunLog->runlog_bt_show_all->isEnabled());
  QTest::mouseClick(FrmRunLog->runlog_bt_show_all, Qt::LeftButton);
  EXPECT_EQ(Shown(), whole);
  FrmRunLog->close();
  ASSERT_NO_FATAL_FAILURE(Open());
  EXPECT_LT(Shown().size(), 40 * 1024);
}

// Runs that end while the window is open get their rows later, all in one insertion at the top;
// until then the chosen run stays chosen and shown, and saving writes it.
TEST_F(RunLogWindow, RunsEndedTogetherAreInsertedInOneGo) {
  Log("first\n");
  Log("second\n");
  ASSERT_NO_FATAL_FAILURE(Open());
  QTreeWidget* list = FrmRunLog->LsRuns;
  ASSERT_EQ(list->topLevelItemCount(), 2);
  QTest::keyClick(list, Qt::Key_Down);
  QTreeWidgetItem* chosen = list->currentItem();
  ASSERT_EQ(chosen, list->topLevelItem(1));
  const QString shown = Shown();
  ASSERT_TRUE(shown.endsWith(QStringLiteral("first\n")));

  std::vector<int> insertions;
  const QMetaObject::Connection counting = QObject::connect(
      list->model(), &QAbstractItemModel::rowsInserted,
      [&](const QModelIndex&, int first, int last) { insertions.push_back(last - first + 1); });
  for (int i = 0; i < 3; ++i) Log("later\n");
  EXPECT_EQ(Shown(), shown);
  const std::string saved = folder.dir.Path() + "chosen.txt";
  folder.ui.files = {saved};
  QTest::mouseClick(FrmRunLog->runlog_bt_save, Qt::LeftButton);
  EXPECT_EQ(QString::fromUtf8(folder.dir.Read("chosen.txt")), shown);

  EXPECT_TRUE(WaitUntil([&] { return list->topLevelItemCount() == 5; }));
  QObject::disconnect(counting);
  EXPECT_EQ(insertions, std::vector<int>{3});
  EXPECT_EQ(list->topLevelItem(4), chosen);
  EXPECT_EQ(list->currentItem(), chosen);
  EXPECT_EQ(Shown(), shown);
}

}  // namespace
