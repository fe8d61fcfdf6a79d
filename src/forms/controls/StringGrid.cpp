#include "forms/controls/StringGrid.h"

#include <QEvent>
#include <QHeaderView>
#include <QPainter>
#include <QPainterPath>
#include <QStyledItemDelegate>
#include <cmath>

#include "platform/CodePage.h"

namespace {

// Qt counts the line after a cell as part of the cell.
constexpr int kGridLineWidth = 1;
// The corner mark: its colour, whether it is filled, and the length of its two short sides.
constexpr int kCornerColorRole = Qt::UserRole;
constexpr int kCornerFilledRole = Qt::UserRole + 1;
constexpr int kCornerSize = 7;

void FixSections(QHeaderView* header) {
  header->hide();
  header->setMinimumSectionSize(0);
  header->setSectionResizeMode(QHeaderView::Fixed);
}

void SizeSections(QHeaderView* header, const std::vector<int>& sizes, double factor, int extra) {
  for (size_t i = 0; i < sizes.size(); ++i) {
    const int size = static_cast<int>(std::lround(sizes[i] * factor));
    header->resizeSection(static_cast<int>(i),
                          size + kGridLineWidth + (i + 1 == sizes.size() ? extra : 0));
  }
}

bool IsHeading(int column, int row) { return row == 0 || column == 0; }

// Draws a cell as Qt does, a heading cell with its header's text, then the cell's corner mark.
class CornerDelegate : public QStyledItemDelegate {
 public:
  explicit CornerDelegate(StringGrid* grid) : QStyledItemDelegate(grid), grid_(*grid) {}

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

 protected:
  void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
    QStyledItemDelegate::initStyleOption(option, index);
    if (!IsHeading(index.column(), index.row())) return;
    option->text = grid_.HeaderOf(index.column(), index.row())->text();
    option->features |= QStyleOptionViewItem::HasDisplay;
  }

 private:
  const StringGrid& grid_;
};

}  // namespace

StringGrid::StringGrid(const std::vector<int>& columnWidths, const std::vector<int>& rowHeights,
                       QWidget* parent)
    : QTableWidget(static_cast<int>(rowHeights.size()), static_cast<int>(columnWidths.size()),
                   parent),
      columnWidths_(columnWidths),
      rowHeights_(rowHeights) {
  FixSections(horizontalHeader());
  FixSections(verticalHeader());
  ScaleCells(1, 0);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setShowGrid(true);
  setWordWrap(false);
  // A text wider than its cell is cut at the cell's edge, never shortened to "…".
  setTextElideMode(Qt::ElideNone);
  setSelectionMode(QAbstractItemView::NoSelection);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setFocusPolicy(Qt::NoFocus);
  setItemDelegate(new CornerDelegate(this));
  // Hidden, the headers still name the columns and rows to assistive tools, which would read
  // Qt's numbers without a text.
  for (int column = 0; column < columnCount(); ++column)
    setHorizontalHeaderItem(column, new QTableWidgetItem());
  for (int row = 0; row < rowCount(); ++row) setVerticalHeaderItem(row, new QTableWidgetItem());
  for (int row = 0; row < rowCount(); ++row) {
    for (int column = 0; column < columnCount(); ++column) {
      auto* cell = new QTableWidgetItem();
      cell->setFlags(Qt::ItemIsEnabled);
      if (IsHeading(column, row)) {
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

QTableWidgetItem* StringGrid::HeaderOf(int column, int row) const {
  return row == 0 ? horizontalHeaderItem(column) : verticalHeaderItem(row);
}

QTableWidgetItem* StringGrid::TextItem(int column, int row) const {
  if (column < 0 || row < 0 || column >= columnCount() || row >= rowCount()) return nullptr;
  return IsHeading(column, row) ? HeaderOf(column, row) : item(row, column);
}

void StringGrid::ScaleCells(double factor, int extraWidth) {
  SizeSections(horizontalHeader(), columnWidths_, factor, extraWidth);
  SizeSections(verticalHeader(), rowHeights_, factor, 0);
}

std::string StringGrid::Cell(int column, int row) const {
  const QTableWidgetItem* cell = TextItem(column, row);
  return cell ? platform::FromUnicode(cell->text()) : std::string();
}

void StringGrid::SetCell(int column, int row, const std::string& text) {
  if (QTableWidgetItem* cell = TextItem(column, row)) cell->setText(platform::ToShownUnicode(text));
}

void StringGrid::SetCellTip(int column, int row, const QString& tip) {
  QTableWidgetItem* cell = item(row, column);
  if (!cell) return;
  cell->setToolTip(tip);
  // What the tip says under the pointer is read out with the cell, or with its heading, to those
  // who do not see its colour.
  (IsHeading(column, row) ? HeaderOf(column, row) : cell)
      ->setData(Qt::AccessibleDescriptionRole, tip);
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
