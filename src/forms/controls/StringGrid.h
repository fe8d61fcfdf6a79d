#pragma once

#include <QTableWidget>
#include <string>
#include <vector>

// A grid of texts with one fixed heading row and column, lines between all cells and no
// scroll bars. It takes neither the focus nor a click and selects nothing, yet is drawn enabled,
// so that it stays readable, and shows each cell's tip under the pointer.
class StringGrid : public QTableWidget {
 public:
  // Widths and heights are those of the cells, without the lines between them.
  StringGrid(const std::vector<int>& columnWidths, const std::vector<int>& rowHeights,
             QWidget* parent);

  std::string Cell(int column, int row) const;
  void SetCell(int column, int row, const std::string& text);
  // Empty for none.
  void SetCellTip(int column, int row, const QString& tip);
  // The cell's text colour; an invalid colour takes the grid's own.
  QColor CellColor(int column, int row) const;
  void SetCellColor(int column, int row, const QColor& color);
  // A small triangle in the cell's top right corner, filled or as an outline; an invalid colour
  // draws none.
  void SetCellCorner(int column, int row, const QColor& color, bool filled);

 protected:
  bool viewportEvent(QEvent* event) override;
};
