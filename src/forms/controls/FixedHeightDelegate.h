#pragma once

#include <QStyledItemDelegate>

// Draws list entries at one fixed height, like a list whose item height is set, or at the font's
// pixel size when a larger font is chosen than the one that height was made for. The font's line
// is taller than such an entry, so the text is set on a baseline that keeps its glyphs whole
// instead of being centred and cut.
class FixedHeightDelegate : public QStyledItemDelegate {
 public:
  FixedHeightDelegate(int itemHeight, QObject* parent);

  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override;

 private:
  int itemHeight_;
};
