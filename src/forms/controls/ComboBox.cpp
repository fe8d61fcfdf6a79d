#include "forms/controls/ComboBox.h"

#include <QEvent>
#include <QFocusEvent>
#include <QLineEdit>

#include "forms/controls/FixedHeightDelegate.h"

ComboBox::ComboBox(int itemHeight, QWidget* parent) : QComboBox(parent) {
  setEditable(true);
  // Typed texts are not added to the list.
  setInsertPolicy(QComboBox::NoInsert);
  // A typed text stays as typed: no completion from the list.
  setCompleter(nullptr);
  setItemDelegate(new FixedHeightDelegate(itemHeight, this));
  lineEdit()->installEventFilter(this);
}

void ComboBox::showPopup() {
  emit DropDown();
  QComboBox::showPopup();
}

void ComboBox::focusOutEvent(QFocusEvent* event) {
  QComboBox::focusOutEvent(event);
  // Opening the own list moves the focus to it without leaving the box, and another window
  // taking the focus leaves the focus in the box for when the user comes back.
  if (event->reason() != Qt::PopupFocusReason && event->reason() != Qt::ActiveWindowFocusReason)
    emit Exit();
}

bool ComboBox::eventFilter(QObject* watched, QEvent* event) {
  if (watched == lineEdit() && event->type() == QEvent::MouseButtonDblClick) emit DoubleClick();
  return QComboBox::eventFilter(watched, event);
}
