#include <gtest/gtest.h>

#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <functional>

#include "TempDir.h"
#include "WaitUntil.h"
#include "forms/CommandLine.h"
#include "forms/FileDialogFilter.h"
#include "forms/QtUiService.h"
#include "forms/Startup.h"
#include "forms/runs/UFrmRunLog.h"
#include "platform/UiService.h"

namespace {

struct SeenBox {
  QString title;
  QString text;
  Qt::TextFormat format = Qt::AutoText;
  std::vector<QString> buttons;
};

// Answers the next message box with the given button, recording what it showed.
void AnswerNextBox(QMessageBox::StandardButton answer, SeenBox& seen) {
  QTimer::singleShot(0, [answer, &seen] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (box == nullptr) {
      // Close whatever else is modal, so that a wrong dialog fails the test instead of hanging it.
      if (QWidget* other = QApplication::activeModalWidget()) other->close();
      ADD_FAILURE() << "no message box was shown";
      return;
    }
    seen.title = box->windowTitle();
    seen.text = box->text();
    seen.format = box->textFormat();
    for (QAbstractButton* button : box->buttons()) seen.buttons.push_back(button->text());
    box->button(answer)->click();
  });
}

}  // namespace

TEST(QtFileFilter, ShowsEachPatternOnceAsAUserReadsIt) {
  struct Case {
    const char* filter;
    const char* expected;
  } cases[] = {
      {"Library File (.plb)|*.PLB", "Library File (*.plb)"},
      {"Text|*.txt;*.LOG|All|*.*", "Text (*.txt *.log);;All (*.*)"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(QtFileFilter(c.filter).toStdString(), c.expected);
}

TEST(QtUiService, ShowsMessagesAsPlainTextUnderTheApplicationTitle) {
  QtUiService ui;
  platform::SetApplicationTitle("Title v1");
  SeenBox seen;
  AnswerNextBox(QMessageBox::Ok, seen);
  platform::Ui().ShowMessage("<b>line</b>\r\nnext");
  EXPECT_EQ(seen.title, "Title v1");
  EXPECT_EQ(seen.text, "<b>line</b>\nnext");
  EXPECT_EQ(seen.format, Qt::PlainText);
  EXPECT_EQ(seen.buttons.size(), 1u);
}

TEST(QtUiService, QuestionsCarryTheirOwnCaptionAndReportTheAnswer) {
  QtUiService ui;
  struct Case {
    QMessageBox::StandardButton answer;
    bool expected;
    std::function<bool()> ask;
  } cases[] = {
      {QMessageBox::Yes, true, [] { return platform::Ui().AskYesNo("Q", "text"); }},
      {QMessageBox::No, false, [] { return platform::Ui().AskYesNo("Q", "text"); }},
      {QMessageBox::Ok, true, [] { return platform::Ui().AskOkCancel("Q", "text"); }},
      {QMessageBox::Cancel, false, [] { return platform::Ui().AskOkCancel("Q", "text"); }},
  };
  for (const Case& c : cases) {
    SeenBox seen;
    AnswerNextBox(c.answer, seen);
    EXPECT_EQ(c.ask(), c.expected);
    EXPECT_EQ(seen.title, "Q");
    EXPECT_EQ(seen.buttons.size(), 2u);
  }
}

// Enter answers a question with its default button: Yes, except where No is asked for.
TEST(QtUiService, EnterGivesTheQuestionsDefaultAnswer) {
  QtUiService ui;
  struct Case {
    const char* name;
    bool expected;
    std::function<bool()> ask;
  } cases[] = {
      {"yes/no", true, [] { return platform::Ui().AskYesNo("Q", "text"); }},
      {"yes/no, default no", false, [] { return platform::Ui().AskYesNoDefaultNo("Q", "text"); }},
  };
  for (const Case& c : cases) {
    QTimer::singleShot(0, [] {
      QWidget* box = QApplication::activeModalWidget();
      if (box == nullptr) {
        ADD_FAILURE() << "no message box was shown";
        return;
      }
      QTest::keyClick(box, Qt::Key_Return);
    });
    EXPECT_EQ(c.ask(), c.expected) << c.name;
  }
}

// The installed Japanese language file gives Qt's own buttons in Japanese; the English one
// leaves them as Qt has them.
TEST(QtUiService, QtsOwnTextsFollowTheLanguageFile) {
  QtUiService ui;
  struct Case {
    const char* language;
    bool translated;
  } cases[] = {{"Japanese.lng", true}, {"English.lng", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.language);
    TempDir program;
    for (const char* file : {"version.txt", "English.lng", "Japanese.lng"})
      program.Write(file, ReadBytes(std::string(PWB_APPDIR "/") + file));
    program.Write("PelorinWebBuilder.ini",
                  std::string("[PelorinWebBuilder]\r\nLang=") + c.language + "\r\n");
    Startup startup(CommandLine{program.Path() + "PelorinWebBuilder", {}});
    ASSERT_TRUE(startup.ShowMainWindow());
    SeenBox seen;
    AnswerNextBox(QMessageBox::No, seen);
    platform::Ui().AskYesNo("Q", "text");
    ASSERT_EQ(seen.buttons.size(), 2u);
    std::sort(seen.buttons.begin(), seen.buttons.end());
    const bool english = seen.buttons == std::vector<QString>{"&No", "&Yes"};
    EXPECT_EQ(!english, c.translated) << seen.buttons[0].toStdString();
  }
}

// A failed run's message keeps its text and leads on to the run log, under the menu item's caption.
TEST(QtUiService, AFailedRunLeadsToTheRunLog) {
  QtUiService ui;
  TempDir program;
  for (const char* file : {"version.txt", "English.lng"})
    program.Write(file, ReadBytes(std::string(PWB_APPDIR "/") + file));
  program.Write("PelorinWebBuilder.ini", "[PelorinWebBuilder]\r\nLang=English.lng\r\n");
  Startup startup(CommandLine{program.Path() + "PelorinWebBuilder", {}});
  ASSERT_TRUE(startup.ShowMainWindow());
  for (bool toLog : {false, true}) {
    SCOPED_TRACE(toLog);
    SeenBox seen;
    QTimer::singleShot(0, [&] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (box == nullptr) {
        ADD_FAILURE() << "no message box was shown";
        return;
      }
      seen.text = box->text();
      QAbstractButton* answer = nullptr;
      for (QAbstractButton* button : box->buttons()) {
        seen.buttons.push_back(button->text());
        if ((button->text() == QStringLiteral("Run &log...")) == toLog) answer = button;
      }
      QTest::mouseClick(answer, Qt::LeftButton);
    });
    ui.ShowRunFailure("The engine failed:\r\nno article");
    EXPECT_EQ(seen.text.toStdString(), "The engine failed:\nno article");
    std::sort(seen.buttons.begin(), seen.buttons.end());
    EXPECT_EQ(seen.buttons, (std::vector<QString>{"OK", "Run &log..."}));
    EXPECT_EQ(FrmRunLog->isVisible(), toLog);
  }
}

// The filter reads as a user expects and still finds the files in any letter case.
TEST(QtUiService, TheOpenDialogFindsLibrariesInAnyLetterCase) {
  QtUiService ui;
  TempDir folder;
  for (const char* name : {"upper.PLB", "lower.plb", "other.txt"}) folder.Write(name, "");
  QStringList filters;
  QStringList listed;
  // The dialog may build itself in more than one turn of the event loop: wait until it is up.
  QTimer poll;
  int turns = 0;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    if (dialog == nullptr || !dialog->isVisible()) {
      if (++turns < 1000) return;
      poll.stop();
      if (QWidget* other = QApplication::activeModalWidget()) other->close();
      ADD_FAILURE() << "no open dialog was shown";
      return;
    }
    poll.stop();
    filters = dialog->nameFilters();
    dialog->setDirectory(QString::fromStdString(folder.Path()));
    auto* view = dialog->findChild<QListView*>(QStringLiteral("listView"));
    WaitUntil([&] { return view != nullptr && view->model()->rowCount(view->rootIndex()) > 0; });
    if (view != nullptr) {
      for (int row = 0; row < view->model()->rowCount(view->rootIndex()); ++row)
        listed << view->model()->index(row, 0, view->rootIndex()).data().toString();
    }
    // As a user: the name typed into the dialog's name field, then Enter.
    auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    if (name == nullptr) {
      ADD_FAILURE() << "the dialog has no name field";
      dialog->reject();
      return;
    }
    name->setFocus();
    QTest::keyClicks(name, QStringLiteral("upper.PLB"));
    QTest::keyClick(name, Qt::Key_Return);
  });
  poll.start(10);
  const std::optional<std::string> chosen =
      platform::Ui().ChooseFileToOpen("Library File (.plb)|*.PLB", "");
  EXPECT_EQ(filters, QStringList{"Library File (*.plb)"});
  listed.sort();
  EXPECT_EQ(listed, (QStringList{"lower.plb", "upper.PLB"}));
  EXPECT_EQ(chosen, folder.Path() + "upper.PLB");
}

// A name that is taken is asked about in the save dialog, and left to the caller when the file is
// one to make; either way the dialog gives the name chosen.
TEST(QtUiService, OnlyTheSaveDialogAsksBeforeATakenName) {
  QtUiService ui;
  TempDir folder;
  const std::string taken = folder.Write("taken.txt", "kept");
  struct Case {
    const char* what;
    int questions;
    std::function<std::optional<std::string>()> choose;
  } cases[] = {
      {"save", 1, [] { return platform::Ui().ChooseFileToSave("Text|*.txt"); }},
      {"new file", 0, [] { return platform::Ui().ChooseNewFile("Text|*.txt"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    QTimer dialogPoll;
    QObject::connect(&dialogPoll, &QTimer::timeout, [&] {
      auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
      auto* name = dialog == nullptr
                       ? nullptr
                       : dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
      if (name == nullptr || !dialog->isVisible()) return;
      dialogPoll.stop();
      dialog->setDirectory(QString::fromStdString(folder.Path()));
      name->setFocus();
      QTest::keyClicks(name, QStringLiteral("taken.txt"));
      QTest::keyClick(name, Qt::Key_Return);
    });
    // The question opens inside the dialog's answer to Enter: a timer of its own answers it.
    int questions = 0;
    QTimer boxPoll;
    QObject::connect(&boxPoll, &QTimer::timeout, [&] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (box == nullptr || !box->isVisible()) return;
      ++questions;
      if (QAbstractButton* yes = box->button(QMessageBox::Yes))
        yes->click();
      else
        box->reject();
    });
    dialogPoll.start(10);
    boxPoll.start(10);
    EXPECT_EQ(c.choose(), taken);
    EXPECT_EQ(questions, c.questions);
  }
}

// Once nobody answers, the box that is open closes unanswered, and every later message goes to
// standard error with no box, so that nothing waits for a click.
TEST(QtUiService, UnattendedItClosesTheOpenBoxAndShowsNoMore) {
  QtUiService ui;
  platform::SetApplicationTitle("Title v1");
  // A box left open, or opened from now on, fails the test rather than hangs it.
  QTimer guard;
  QObject::connect(&guard, &QTimer::timeout, [] {
    if (QWidget* box = QApplication::activeModalWidget()) {
      ADD_FAILURE() << "a box is shown";
      box->close();
    }
  });
  bool open = false;
  QTimer::singleShot(0, [&] {
    open = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()) != nullptr;
    ui.EndUnattended();
    guard.start(50);
  });
  EXPECT_FALSE(platform::Ui().AskYesNo("Quit?", "open before"));
  EXPECT_TRUE(open);

  testing::internal::CaptureStderr();
  platform::Ui().ShowMessage("stopped\r\nwhile building");
  platform::Ui().ShowRunFailure("failed");
  EXPECT_FALSE(platform::Ui().AskOkCancel("Save?", "save it"));
  EXPECT_EQ(platform::Ui().ChooseFileToOpen("All|*.*", ""), std::nullopt);
  EXPECT_EQ(platform::Ui().ChooseFolder(""), std::nullopt);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "Title v1: stopped\nwhile building\nTitle v1: failed\nSave?: save it\n");
}
