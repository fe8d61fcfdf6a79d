/*
 * Keeps the width that Qt works out for an entry and replaces only its height with the fixed one.
 */
#include "forms/UFixedHeightDelegate.h"

TFixedHeightDelegate::TFixedHeightDelegate(int itemHeight, QObject* parent)
    : QStyledItemDelegate(parent), itemHeight_(itemHeight) {}

QSize TFixedHeightDelegate::sizeHint(const QStyleOptionViewItem& option,
                                     const QModelIndex& index) const {
  return QSize(QStyledItemDelegate::sizeHint(option, index).width(), itemHeight_);
}
