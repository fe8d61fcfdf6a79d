/*
 * Lets a test act as the user of a modal dialog. Showing such a dialog blocks the caller, so
 * WhileModal runs the test's steps from a timer that fires in the dialog's own event loop. Type
 * and PickLocation send the input; PickLocation needs FrmMain to exist.
 */
#include "WhileModal.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QDialog>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

#include "forms/controls/ComboBox.h"
#include "forms/main/UFrmMain.h"

bool WhileModal(QDialog* dialog, const std::function<void()>& open,
                const std::function<void()>& inside) {
  bool ran = false;
  bool closed = false;
  QTimer timer;
  QObject::connect(&timer, &QTimer::timeout, [&] {
    if (QApplication::activeModalWidget() != dialog) return;
    // Stopped before anything else, because the wait below and the input run events too, and a
    // live timer would then call inside() again.
    timer.stop();
    ran = true;
    dialog->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(dialog));
    inside();
    closed = !dialog->isVisible();
    // Without this, open() would stay in the dialog's event loop and the test would hang.
    if (!closed) dialog->reject();
  });
  timer.start(0);
  open();
  EXPECT_TRUE(ran) << dialog->objectName().toStdString() << " was not shown";
  return closed;
}

void Type(QLineEdit* edit, const QString& text) {
  QTest::mouseClick(edit, Qt::LeftButton);
  QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClick(edit, Qt::Key_Delete);
  for (QChar c : text) {
    if (c.unicode() >= 0x20 && c.unicode() < 0x80) {
      QTest::keyClicks(edit, QString(c));
    } else {
      QInputMethodEvent input;
      input.setCommitString(QString(c));
      QApplication::sendEvent(edit, &input);
    }
  }
}

void PickLocation(int index) {
  ComboBox* box = FrmMain->CbLocation;
  box->showPopup();
  QAbstractItemView* view = box->view();
  QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                    view->visualRect(view->model()->index(index, 0)).center());
}
