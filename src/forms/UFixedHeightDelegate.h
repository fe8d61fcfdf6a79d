#pragma once

#include <QStyledItemDelegate>

// Draws list entries at one fixed height, like a list whose item height is set.
class TFixedHeightDelegate : public QStyledItemDelegate {
 public:
  TFixedHeightDelegate(int itemHeight, QObject* parent);

  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

 private:
  int itemHeight_;
};
