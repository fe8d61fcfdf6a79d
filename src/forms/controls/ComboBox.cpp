#include "forms/controls/ComboBox.h"

#include <QAbstractItemView>
#include <QEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QWheelEvent>

#include "forms/controls/FixedHeightDelegate.h"

ComboBox::ComboBox(int itemHeight, QWidget* parent) : QComboBox(parent) {
  setEditable(true);
  // Typed texts are not added to the list.
  setInsertPolicy(QComboBox::NoInsert);
  // A typed text stays as typed: no completion from the list.
  setCompleter(nullptr);
  setItemDelegate(new FixedHeightDelegate(itemHeight, this));
  lineEdit()->installEventFilter(this);
  // Opening the list finishes the edit of the text field, and Qt then selects the entry that
  // the text names: that is no pick.
  connect(this, &QComboBox::activated, this, [this] {
    if (!opening_) Q_EMIT Pick();
  });
}

void ComboBox::showPopup() {
  Q_EMIT DropDown();
  opening_ = true;
  QComboBox::showPopup();
  opening_ = false;
}

void ComboBox::focusOutEvent(QFocusEvent* event) {
  QComboBox::focusOutEvent(event);
  // Opening the own list moves the focus to it without leaving the box (Qt reports that more
  // than once, not always as a popup reason), and another window taking the focus leaves the
  // focus in the box for when the user comes back.
  if (view()->isVisible()) return;
  if (event->reason() != Qt::PopupFocusReason && event->reason() != Qt::ActiveWindowFocusReason)
    Q_EMIT Exit(event->reason());
}

bool ComboBox::eventFilter(QObject* watched, QEvent* event) {
  if (watched == lineEdit() && event->type() == QEvent::MouseButtonDblClick) Q_EMIT DoubleClick();
  return QComboBox::eventFilter(watched, event);
}

template <typename Step>
void ComboBox::StepAsPick(Step&& step) {
  const int before = currentIndex();
  {
    const QSignalBlocker blocker(this);
    step();
  }
  if (currentIndex() == before) return;
  // The signals blocked above, in their order; the text field shows the new entry.
  Q_EMIT currentIndexChanged(currentIndex());
  Q_EMIT currentTextChanged(currentText());
  Q_EMIT DropDown();
  Q_EMIT activated(currentIndex());
}

void ComboBox::wheelEvent(QWheelEvent* event) {
  if (!hasFocus()) {
    event->ignore();
    return;
  }
  StepAsPick([&] { QComboBox::wheelEvent(event); });
}

void ComboBox::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
      if (!(event->modifiers() & Qt::AltModifier)) {
        StepAsPick([&] { QComboBox::keyPressEvent(event); });
        return;
      }
      break;
    default:
      break;
  }
  QComboBox::keyPressEvent(event);
}
