#include "WhileModal.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QTest>
#include <QTimer>

bool WhileModal(QDialog* dialog, const std::function<void()>& open,
                const std::function<void()>& inside) {
  bool ran = false;
  bool closed = false;
  QTimer timer;
  QObject::connect(&timer, &QTimer::timeout, [&] {
    if (QApplication::activeModalWidget() != dialog) return;
    timer.stop();
    ran = true;
    dialog->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(dialog));
    inside();
    closed = !dialog->isVisible();
    if (!closed) dialog->reject();
  });
  timer.start(0);
  open();
  EXPECT_TRUE(ran) << dialog->objectName().toStdString() << " was not shown";
  return closed;
}
