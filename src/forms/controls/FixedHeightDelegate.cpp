#include "forms/controls/FixedHeightDelegate.h"

#include <QApplication>
#include <QFontInfo>
#include <QPainter>
#include <algorithm>

FixedHeightDelegate::FixedHeightDelegate(int itemHeight, QObject* parent)
    : QStyledItemDelegate(parent), itemHeight_(itemHeight) {}

QSize FixedHeightDelegate::sizeHint(const QStyleOptionViewItem& option,
                                    const QModelIndex& index) const {
  // A larger font than the design's makes the rows as high as its size, so that none overlaps.
  return QSize(QStyledItemDelegate::sizeHint(option, index).width(),
               std::max(itemHeight_, QFontInfo(option.font).pixelSize()));
}

void FixedHeightDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                const QModelIndex& index) const {
  QStyleOptionViewItem item = option;
  initStyleOption(&item, index);
  const QString text = item.text;
  item.text.clear();
  const QWidget* widget = item.widget;
  QStyle* style = widget ? widget->style() : QApplication::style();
  style->drawControl(QStyle::CE_ItemViewItem, &item, painter, widget);

  // The glyphs reach at most the font's descent below the baseline; a baseline that far above
  // the entry's bottom keeps descenders ("p", "g") inside it.
  const QRect textRect = style->subElementRect(QStyle::SE_ItemViewItemText, &item, widget);
  const int baseline = item.rect.bottom() + 1 - item.fontMetrics.descent();
  // The margin that the style keeps before an entry's text.
  const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, &item, widget) + 1;
  painter->save();
  painter->setFont(item.font);
  const bool selected = item.state & QStyle::State_Selected;
  const QPalette::ColorGroup group =
      item.state & QStyle::State_Enabled ? QPalette::Normal : QPalette::Disabled;
  painter->setPen(item.palette.color(group, selected ? QPalette::HighlightedText : QPalette::Text));
  painter->setClipRect(item.rect);
  painter->drawText(textRect.left() + margin, baseline, text);
  painter->restore();
}
