/*
 * Builds a table whose size is fixed by the two vectors and whose every cell gets its item in the
 * constructor, so the later calls only look an item up and change its data. Text, tip, colours and
 * corner mark all live in that item; the delegate reads the corner's two roles back when the cell
 * is painted. Column comes first in this class's arguments, row first in Qt's. Pointer input is
 * turned away before the table can act on it.
 */
#include "forms/controls/StringGrid.h"

#include <QEvent>
#include <QHeaderView>
#include <QPainter>
#include <QPainterPath>
#include <QStyledItemDelegate>

#include "platform/CodePage.h"

namespace {

// Qt counts the line after a cell as part of the cell.
constexpr int kGridLineWidth = 1;
// The corner mark: its colour, whether it is filled, and the length of its two short sides.
constexpr int kCornerColorRole = Qt::UserRole;
constexpr int kCornerFilledRole = Qt::UserRole + 1;
constexpr int kCornerSize = 7;

void FixSections(QHeaderView* header, const std::vector<int>& sizes) {
  header->hide();
  header->setMinimumSectionSize(0);
  header->setSectionResizeMode(QHeaderView::Fixed);
  // A hidden header still rules its sections' sizes. A width of 40 becomes a section of 41, which
  // leaves 40 pixels for the cell.
  for (size_t i = 0; i < sizes.size(); ++i)
    header->resizeSection(static_cast<int>(i), sizes[i] + kGridLineWidth);
}

// Draws a cell as Qt does, then its corner mark.
class CornerDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;

  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override {
    QStyledItemDelegate::paint(painter, option, index);
    const QColor color = index.data(kCornerColorRole).value<QColor>();
    // A cell without a mark has no value in this role, which converts to an invalid colour.
    if (!color.isValid()) return;
    // Inside the cell, clear of the grid line at its right.
    const QPointF corner(option.rect.right() - kGridLineWidth + 0.5, option.rect.top() + 0.5);
    // For a rect 40 wide at (0, 0), right() is 39, so the corner lies at (38.5, 0.5) and the other
    // two points at (31.5, 0.5) and (38.5, 7.5).
    QPainterPath triangle(corner);
    triangle.lineTo(corner - QPointF(kCornerSize, 0));
    triangle.lineTo(corner + QPointF(0, kCornerSize));
    triangle.closeSubpath();
    // The view paints its other cells with the same painter, so pen, brush and hint must be put
    // back.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, false);
    painter->setPen(color);
    // A default QBrush paints nothing, which leaves the outline alone.
    painter->setBrush(index.data(kCornerFilledRole).toBool() ? QBrush(color) : QBrush());
    painter->drawPath(triangle);
    painter->restore();
  }
};

}  // namespace

StringGrid::StringGrid(const std::vector<int>& columnWidths, const std::vector<int>& rowHeights,
                       QWidget* parent)
    : QTableWidget(static_cast<int>(rowHeights.size()), static_cast<int>(columnWidths.size()),
                   parent) {
  FixSections(horizontalHeader(), columnWidths);
  FixSections(verticalHeader(), rowHeights);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setShowGrid(true);
  setWordWrap(false);
  // A text wider than its cell is cut at the cell's edge, never shortened to "…".
  setTextElideMode(Qt::ElideNone);
  setSelectionMode(QAbstractItemView::NoSelection);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setFocusPolicy(Qt::NoFocus);
  // A view does not own its delegate; the grid as parent deletes it.
  setItemDelegate(new CornerDelegate(this));
  // item() is null for a cell that was never set, and the setters skip null, so without this loop
  // they would do nothing.
  for (int row = 0; row < rowCount(); ++row) {
    for (int column = 0; column < columnCount(); ++column) {
      auto* cell = new QTableWidgetItem();
      cell->setFlags(Qt::ItemIsEnabled);
      // The headings are ordinary cells in the button colours, since the real headers are hidden;
      // row 0 and column 0 therefore count in the sizes and indexes.
      if (row == 0 || column == 0) {
        cell->setBackground(palette().button());
        cell->setForeground(palette().buttonText());
      }
      setItem(row, column, cell);
    }
  }
}

bool StringGrid::viewportEvent(QEvent* event) {
  switch (event->type()) {
    // Clicks, the wheel and the pointer's moves pass to the window below; only the tips stay.
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
    case QEvent::HoverEnter:
    case QEvent::HoverMove:
    case QEvent::HoverLeave:
      event->ignore();
      return false;
    // Tool tip events take this way, as do paint and resize, which the view needs to draw itself.
    default:
      return QTableWidget::viewportEvent(event);
  }
}

// Converts the shown text back; the bytes given to SetCell are not kept. A position outside the
// grid gives an empty string.
std::string StringGrid::Cell(int column, int row) const {
  const QTableWidgetItem* cell = item(row, column);
  return cell ? platform::FromUnicode(cell->text()) : std::string();
}

void StringGrid::SetCell(int column, int row, const std::string& text) {
  if (QTableWidgetItem* cell = item(row, column)) cell->setText(platform::ToShownUnicode(text));
}

void StringGrid::SetCellTip(int column, int row, const QString& tip) {
  if (QTableWidgetItem* cell = item(row, column)) cell->setToolTip(tip);
}

QColor StringGrid::CellColor(int column, int row) const {
  const QTableWidgetItem* cell = item(row, column);
  const QVariant brush = cell ? cell->data(Qt::ForegroundRole) : QVariant();
  return brush.isValid() ? brush.value<QBrush>().color() : QColor();
}

// An invalid colour removes the value, in a heading cell also the button text colour from the
// constructor; CellColor then returns an invalid colour.
void StringGrid::SetCellColor(int column, int row, const QColor& color) {
  if (QTableWidgetItem* cell = item(row, column))
    cell->setData(Qt::ForegroundRole, color.isValid() ? QVariant(QBrush(color)) : QVariant());
}

void StringGrid::SetCellCorner(int column, int row, const QColor& color, bool filled) {
  if (QTableWidgetItem* cell = item(row, column)) {
    cell->setData(kCornerColorRole, color.isValid() ? QVariant(color) : QVariant());
    cell->setData(kCornerFilledRole, filled);
  }
}
