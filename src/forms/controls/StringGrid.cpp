#include "forms/controls/StringGrid.h"

#include <QHeaderView>

#include "platform/CodePage.h"

namespace {

// Qt counts the line after a cell as part of the cell.
constexpr int kGridLineWidth = 1;

void FixSections(QHeaderView* header, const std::vector<int>& sizes) {
  header->hide();
  header->setMinimumSectionSize(0);
  header->setSectionResizeMode(QHeaderView::Fixed);
  for (size_t i = 0; i < sizes.size(); ++i)
    header->resizeSection(static_cast<int>(i), sizes[i] + kGridLineWidth);
}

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
  setAttribute(Qt::WA_TransparentForMouseEvents);
  for (int row = 0; row < rowCount(); ++row) {
    for (int column = 0; column < columnCount(); ++column) {
      auto* cell = new QTableWidgetItem();
      cell->setFlags(Qt::ItemIsEnabled);
      if (row == 0 || column == 0) cell->setBackground(palette().button());
      setItem(row, column, cell);
    }
  }
}

std::string StringGrid::Cell(int column, int row) const {
  const QTableWidgetItem* cell = item(row, column);
  return cell ? platform::FromUnicode(cell->text()) : std::string();
}

void StringGrid::SetCell(int column, int row, const std::string& text) {
  if (QTableWidgetItem* cell = item(row, column)) cell->setText(platform::ToShownUnicode(text));
}
