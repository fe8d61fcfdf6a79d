/*
 * Shows a single-selection list with entries of one height and reports mouse presses through
 * MouseDown.
 */
#include "forms/UListBox.h"

#include <QMouseEvent>

#include "forms/UFixedHeightDelegate.h"

TListBox::TListBox(int itemHeight, QWidget* parent) : QListWidget(parent) {
  setSelectionMode(QAbstractItemView::SingleSelection);
  setUniformItemSizes(true);
  setItemDelegate(new TFixedHeightDelegate(itemHeight, this));
}

int TListBox::ItemAt(const QPoint& point) const {
  QListWidgetItem* entry = itemAt(point);
  return entry ? row(entry) : -1;
}

void TListBox::mousePressEvent(QMouseEvent* event) {
  // The base class moves the selection before the signal goes out, so a slot already sees the new
  // entry.
  if (event->button() == Qt::LeftButton) QListWidget::mousePressEvent(event);
  emit MouseDown(event->button(), event->modifiers(), event->position().toPoint());
}
