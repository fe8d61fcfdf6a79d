#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <functional>

#include "forms/FileDialogFilter.h"
#include "forms/QtUiService.h"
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
