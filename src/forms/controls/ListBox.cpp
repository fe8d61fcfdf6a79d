/*
 * Turns mouse and keyboard input on a single-selection list into Click, DoubleClick, MouseDown and
 * MenuKey. The base class handles an event first where it may move the current row, so slots see
 * the new row. The press and release handlers share rowAfterPress_ to notice a drag to another
 * entry.
 */
#include "forms/controls/ListBox.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMouseEvent>

#include "forms/controls/FixedHeightDelegate.h"

ListBox::ListBox(int itemHeight, QWidget* parent) : QListWidget(parent) {
  setSelectionMode(QAbstractItemView::SingleSelection);
  setUniformItemSizes(true);
  setItemDelegate(new FixedHeightDelegate(itemHeight, this));
  // Qt emits clicked only when press and release hit the same entry; mouseReleaseEvent covers the
  // drag.
  connect(this, &QAbstractItemView::clicked, this, [this] { Q_EMIT Click(); });
}

int ListBox::ItemAt(const QPoint& point) const {
  QListWidgetItem* entry = itemAt(point);
  return entry ? row(entry) : -1;
}

void ListBox::mousePressEvent(QMouseEvent* event) {
  // A press below the last entry takes the focus but keeps the selection: the window goes on
  // acting on the selected entry.
  if (event->button() == Qt::LeftButton) {
    if (ItemAt(event->position().toPoint()) >= 0)
      QListWidget::mousePressEvent(event);
    else
      setFocus(Qt::MouseFocusReason);
  }
  rowAfterPress_ = currentRow();
  Q_EMIT MouseDown(event->button(), event->modifiers(), event->position().toPoint());
}

void ListBox::mouseReleaseEvent(QMouseEvent* event) {
  QListWidget::mouseReleaseEvent(event);
  // Pressing on row 2 and releasing on row 4 gives no clicked signal, but 4 differs from the
  // stored 2, so Click is emitted here.
  if (event->button() == Qt::LeftButton && currentRow() != rowAfterPress_) {
    rowAfterPress_ = currentRow();
    Q_EMIT Click();
  }
}

QItemSelectionModel::SelectionFlags ListBox::selectionCommand(const QModelIndex& index,
                                                              const QEvent* event) const {
  QItemSelectionModel::SelectionFlags flags = QListWidget::selectionCommand(index, event);
  // Ctrl with a click on the selected entry would deselect it; selecting it again instead keeps
  // the list from losing its selection.
  if (index.isValid() && (flags & (QItemSelectionModel::Deselect | QItemSelectionModel::Toggle)))
    return QItemSelectionModel::ClearAndSelect;
  return flags;
}

void ListBox::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) {
    // Qt sends the second of two quick presses as a double click, so for other buttons it is
    // reported as a normal press.
    mousePressEvent(event);
    return;
  }
  if (ItemAt(event->position().toPoint()) >= 0) QListWidget::mouseDoubleClickEvent(event);
  Q_EMIT DoubleClick();
}

void ListBox::keyPressEvent(QKeyEvent* event) {
  const bool menuKey = event->key() == Qt::Key_Menu ||
                       (event->key() == Qt::Key_F10 && event->modifiers() == Qt::ShiftModifier);
  if (menuKey) {
    event->accept();
    Q_EMIT MenuKey();
    return;
  }
  const int before = currentRow();
  QListWidget::keyPressEvent(event);
  // A key that leaves the row alone, such as Up on row 0, emits no Click.
  if (currentRow() != before) Q_EMIT Click();
}

void ListBox::contextMenuEvent(QContextMenuEvent* event) {
  // The menu key's press opens the menu already; the right button's press does for the mouse.
  event->accept();
}
