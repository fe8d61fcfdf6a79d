/*
 * Sends hand-made mouse and focus events to the list box and the combo box and checks their
 * signals, selection and drawing. The list tests build entries 12 pixels high and address them by
 * viewport coordinates, so the y value decides which entry is hit. The last test checks that an
 * exception thrown in a slot wrapped in EventHandler becomes a message and that the next signal
 * still runs the slot.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QFocusEvent>
#include <QFont>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <stdexcept>

#include "ScriptedUi.h"
#include "forms/EventHandler.h"
#include "forms/controls/ComboBox.h"
#include "forms/controls/ListBox.h"

namespace {

// An item view receives its mouse events on the viewport, so the event goes there and point is in
// viewport coordinates.
void Send(ListBox& list, QEvent::Type type, Qt::MouseButton button, QPoint point,
          Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  // Qt reports a released button as no longer held; for the other event types the button counts as
  // held.
  Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : button;
  QMouseEvent event(type, point, list.viewport()->mapToGlobal(point), button, held, modifiers);
  QApplication::sendEvent(list.viewport(), &event);
}

void Press(ListBox& list, Qt::MouseButton button, QPoint point) {
  Send(list, QEvent::MouseButtonPress, button, point);
}

}  // namespace

// With entries 12 high, y 18 falls in row 1 (12 to 23), and y 150 lies below the last entry, which
// ends at 36, so ItemAt gives -1 there. The right press on row 1 comes first, while nothing is
// selected, to show that it leaves the current row at -1.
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

  // The drag runs from row 0 (y 6) to row 2 (y 30). The selection follows it, and the release
  // counts as one click.
  Send(list, QEvent::MouseButtonPress, Qt::LeftButton, QPoint(5, 6));
  Send(list, QEvent::MouseMove, Qt::LeftButton, QPoint(5, 30));
  Send(list, QEvent::MouseButtonRelease, Qt::LeftButton, QPoint(5, 30));
  EXPECT_EQ(list.currentRow(), 2);
  EXPECT_EQ(clicks, 1);

  // Row 2 is already selected. A Ctrl click that toggled it would leave no entry selected.
  Send(list, QEvent::MouseButtonPress, Qt::LeftButton, QPoint(5, 30), Qt::ControlModifier);
  Send(list, QEvent::MouseButtonRelease, Qt::LeftButton, QPoint(5, 30), Qt::ControlModifier);
  EXPECT_EQ(list.selectedItems().size(), 1);
  EXPECT_EQ(clicks, 2);
}

TEST(ListBox, ADoubleClickAnywhereIsReported) {
  ListBox list(12, nullptr);
  list.resize(141, 200);
  list.addItems({"one", "two"});
  list.show();
  int doubleClicks = 0;
  QObject::connect(&list, &ListBox::DoubleClick, [&] { ++doubleClicks; });
  // The second point lies below both entries. QAbstractItemView sends its own doubleClicked only
  // for a valid index, so that signal would miss it. Row 0 stays current after the click on empty
  // space.
  for (QPoint point : {QPoint(5, 6), QPoint(5, 150)}) {
    Send(list, QEvent::MouseButtonPress, Qt::LeftButton, point);
    Send(list, QEvent::MouseButtonRelease, Qt::LeftButton, point);
    Send(list, QEvent::MouseButtonDblClick, Qt::LeftButton, point);
    Send(list, QEvent::MouseButtonRelease, Qt::LeftButton, point);
  }
  EXPECT_EQ(doubleClicks, 2);
  EXPECT_EQ(list.currentRow(), 0);
}

// The font's line is taller than an entry: every pixel of text that reaches below the baseline
// ("p", "g") or high above it must still be drawn.
TEST(ListBox, EntriesAreDrawnWhole) {
  ListBox list(12, nullptr);
  QFont font(QStringLiteral("IPAPGothic"));
  font.setPixelSize(12);
  list.setFont(font);
  list.resize(141, 60);
  for (const char* text : {"autumn.pmg", "\xe6\x98\xa5\xe3\x81\xae\xe5\x8f\xb7 gq"})
    list.addItem(QString::fromUtf8(text));
  list.show();
  // Counts pixels darker than middle grey. Only the number is compared, so the two drawings may
  // place the text at different positions.
  auto ink = [](const QImage& image) {
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x) count += qGray(image.pixel(x, y)) < 128;
    return count;
  };
  for (int row = 0; row < list.count(); ++row) {
    // The whole viewport is drawn and the entry's 12 pixel rows are cut out of it below. Ink lost
    // at the entry's edges makes its count smaller than that of the free drawing.
    QImage drawn(list.viewport()->size(), QImage::Format_RGB32);
    drawn.fill(Qt::white);
    list.viewport()->render(&drawn);
    const QRect entry = list.visualItemRect(list.item(row));
    ASSERT_EQ(entry.height(), 12);
    // The same text drawn with room to spare, in the entry's font.
    QImage free(entry.width(), 40, QImage::Format_RGB32);
    free.fill(Qt::white);
    QPainter painter(&free);
    painter.setFont(list.font());
    painter.setPen(Qt::black);
    // The baseline at 20 in an image 40 high leaves room for the text above and below.
    painter.drawText(QPoint(3, 20), list.item(row)->text());
    painter.end();
    EXPECT_EQ(ink(drawn.copy(entry)), ink(free)) << list.item(row)->text().toStdString();
  }
}

// The visibility of the list at the moment of the signal tells whether DropDown came before it
// opened. A focus loss with PopupFocusReason is what Qt sends when a popup takes the focus, and it
// must not count as leaving the box; the Tab one must.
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
  // QObject sends objectNameChanged only when the name differs, so two different names are needed
  // for two runs.
  sender.setObjectName("one");
  sender.setObjectName("two");
  EXPECT_EQ(runs, 2);
  EXPECT_EQ(ui.Messages(), (std::vector<std::string>{"broken", "broken"}));
}
