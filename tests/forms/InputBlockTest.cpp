/*
 * Checks that while an InputBlock lives, clicks, keys and close requests do nothing to a main
 * window and its menu, yet a child dialog still answers, and that input works again after the
 * block's scope ends.
 */
#include <gtest/gtest.h>

#include <QDialog>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>

#include "forms/runs/InputBlock.h"

TEST(InputBlock, SwallowsInputToTheWindowAndItsMenusButNotToItsDialogs) {
  QMainWindow window;
  auto* button = new QPushButton("run", &window);
  window.setCentralWidget(button);
  QMenu* menu = window.menuBar()->addMenu("menu");
  QAction* item = menu->addAction("item");
  auto* dialog = new QDialog(&window);
  auto* answer = new QPushButton("ok", dialog);
  window.show();
  dialog->show();
  int runs = 0;
  int answers = 0;
  int items = 0;
  QObject::connect(button, &QPushButton::clicked, [&] { ++runs; });
  QObject::connect(answer, &QPushButton::clicked, [&] { ++answers; });
  QObject::connect(item, &QAction::triggered, [&] { ++items; });

  {
    InputBlock block(window);
    QTest::mouseClick(button, Qt::LeftButton);
    QTest::keyClick(button, Qt::Key_Space);
    menu->popup(QPoint(0, 0));
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(item).center());
    menu->close();
    QTest::mouseClick(answer, Qt::LeftButton);
    // close() returns false when the close event is refused, so the window must also still be
    // visible.
    EXPECT_FALSE(window.close());
    EXPECT_TRUE(window.isVisible());
  }
  EXPECT_EQ(runs, 0);
  EXPECT_EQ(items, 0);
  EXPECT_EQ(answers, 1);

  // The same click counts now, so the zero above came from the block and not from a dead button.
  QTest::mouseClick(button, Qt::LeftButton);
  EXPECT_EQ(runs, 1);
  EXPECT_TRUE(window.close());
}
