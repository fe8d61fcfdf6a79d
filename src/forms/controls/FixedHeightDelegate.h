#pragma once

#include <QStyledItemDelegate>

// Draws list entries at one fixed height, like a list whose item height is set.
class FixedHeightDelegate : public QStyledItemDelegate {
 public:
  FixedHeightDelegate(int itemHeight, QObject* parent);

  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

 private:
  int itemHeight_;
};
