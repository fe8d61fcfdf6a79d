#include <gtest/gtest.h>

#include <QApplication>
#include <QFocusEvent>
#include <QMouseEvent>
#include <stdexcept>

#include "ScriptedUi.h"
#include "forms/EventHandler.h"
#include "forms/controls/ComboBox.h"
#include "forms/controls/ListBox.h"

namespace {

void Send(ListBox& list, QEvent::Type type, Qt::MouseButton button, QPoint point,
          Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : button;
  QMouseEvent event(type, point, list.viewport()->mapToGlobal(point), button, held, modifiers);
  QApplication::sendEvent(list.viewport(), &event);
}

void Press(ListBox& list, Qt::MouseButton button, QPoint point) {
  Send(list, QEvent::MouseButtonPress, button, point);
}

}  // namespace

TEST(ListBox, ReportsEveryPressButOnlyTheLeftButtonSelects) {
  ListBox list(12, nullptr);
  list.resize(141, 200);
  list.addItems({"one", "two", "three"});
  list.show();
  std::vector<std::pair<Qt::MouseButton, int>> pressed;
  QObject::connect(&list, &ListBox::MouseDown,
                   [&](Qt::MouseButton button, Qt::KeyboardModifiers, const QPoint& point) {
                     pressed.emplace_back(button, list.ItemAt(point));
                   });

  Press(list, Qt::RightButton, QPoint(5, 18));
  EXPECT_EQ(list.currentRow(), -1);
  Press(list, Qt::LeftButton, QPoint(5, 18));
  EXPECT_EQ(list.currentRow(), 1);
  Press(list, Qt::RightButton, QPoint(5, 150));

  using P = std::pair<Qt::MouseButton, int>;
  EXPECT_EQ(pressed,
            (std::vector<P>{{Qt::RightButton, 1}, {Qt::LeftButton, 1}, {Qt::RightButton, -1}}));
  EXPECT_EQ(list.visualItemRect(list.item(1)).height(), 12);
}

TEST(ListBox, ADragOrACtrlClickStillClicksOneSelectedEntry) {
  ListBox list(12, nullptr);
  list.resize(141, 200);
  list.addItems({"one", "two", "three"});
  list.show();
  int clicks = 0;
  QObject::connect(&list, &ListBox::Click, [&] { ++clicks; });

  Send(list, QEvent::MouseButtonPress, Qt::LeftButton, QPoint(5, 6));
  Send(list, QEvent::MouseMove, Qt::LeftButton, QPoint(5, 30));
  Send(list, QEvent::MouseButtonRelease, Qt::LeftButton, QPoint(5, 30));
  EXPECT_EQ(list.currentRow(), 2);
  EXPECT_EQ(clicks, 1);

  Send(list, QEvent::MouseButtonPress, Qt::LeftButton, QPoint(5, 30), Qt::ControlModifier);
  Send(list, QEvent::MouseButtonRelease, Qt::LeftButton, QPoint(5, 30), Qt::ControlModifier);
  EXPECT_EQ(list.selectedItems().size(), 1);
  EXPECT_EQ(clicks, 2);
}

TEST(ComboBox, ReportsDropDownBeforeTheListOpensAndExitButNotForItsOwnList) {
  ComboBox box(12, nullptr);
  box.addItems({"a", "b"});
  box.show();
  std::vector<std::string> events;
  QObject::connect(&box, &ComboBox::DropDown, [&] {
    events.push_back(box.view()->isVisible() ? "drop-down after opening" : "drop-down");
  });
  QObject::connect(&box, &ComboBox::Exit, [&] { events.push_back("exit"); });

  box.showPopup();
  box.hidePopup();
  QFocusEvent popup(QEvent::FocusOut, Qt::PopupFocusReason);
  QApplication::sendEvent(&box, &popup);
  QFocusEvent tab(QEvent::FocusOut, Qt::TabFocusReason);
  QApplication::sendEvent(&box, &tab);

  EXPECT_EQ(events, (std::vector<std::string>{"drop-down", "exit"}));
}

TEST(EventHandler, ReportsAnExceptionAndLetsTheProgramGoOn) {
  ScriptedUi ui;
  QObject sender;
  int runs = 0;
  QObject::connect(&sender, &QObject::objectNameChanged, EventHandler([&] {
    ++runs;
    throw std::runtime_error("broken");
  }));
  sender.setObjectName("one");
  sender.setObjectName("two");
  EXPECT_EQ(runs, 2);
  EXPECT_EQ(ui.Messages(), (std::vector<std::string>{"broken", "broken"}));
}
