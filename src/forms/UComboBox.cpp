#include "forms/UComboBox.h"

#include <QEvent>
#include <QFocusEvent>
#include <QLineEdit>

#include "forms/UFixedHeightDelegate.h"

TComboBox::TComboBox(int itemHeight, QWidget* parent) : QComboBox(parent) {
  setEditable(true);
  // Typed texts are not added to the list.
  setInsertPolicy(QComboBox::NoInsert);
  // A typed text stays as typed: no completion from the list.
  setCompleter(nullptr);
  setItemDelegate(new TFixedHeightDelegate(itemHeight, this));
  lineEdit()->installEventFilter(this);
}

void TComboBox::showPopup() {
  emit DropDown();
  QComboBox::showPopup();
}

void TComboBox::focusOutEvent(QFocusEvent* event) {
  QComboBox::focusOutEvent(event);
  // Opening the own list moves the focus to it without leaving the box, and another window
  // taking the focus leaves the focus in the box for when the user comes back.
  if (event->reason() != Qt::PopupFocusReason && event->reason() != Qt::ActiveWindowFocusReason)
    emit Exit();
}

bool TComboBox::eventFilter(QObject* watched, QEvent* event) {
  if (watched == lineEdit() && event->type() == QEvent::MouseButtonDblClick) emit DoubleClick();
  return QComboBox::eventFilter(watched, event);
}
