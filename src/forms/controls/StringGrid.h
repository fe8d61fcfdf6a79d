#pragma once

#include <QTableWidget>
#include <string>
#include <vector>

// A grid of texts with one fixed heading row and column, lines between all cells and no
// scroll bars. It takes neither the focus nor a click and selects nothing, yet is drawn enabled,
// so that it stays readable, and shows each cell's tip under the pointer. The headings' texts
// are held by the hidden headers, through which assistive tools read them as headings, and drawn
// in the heading cells, which hold none.
class StringGrid : public QTableWidget {
 public:
  // Widths and heights are those of the cells, without the lines between them.
  StringGrid(const std::vector<int>& columnWidths, const std::vector<int>& rowHeights,
             QWidget* parent);

  // The cells at their sizes times the factor, the last column wider by the extra width.
  void ScaleCells(double factor, int extraWidth);

  std::string Cell(int column, int row) const;
  void SetCell(int column, int row, const std::string& text);
  // Empty for none. It is the cell's accessible description too, or its heading's.
  void SetCellTip(int column, int row, const QString& tip);
  // The cell's text colour; an invalid colour takes the grid's own.
  QColor CellColor(int column, int row) const;
  void SetCellColor(int column, int row, const QColor& color);
  // A small triangle in the cell's top right corner, filled or as an outline; an invalid colour
  // draws none.
  void SetCellCorner(int column, int row, const QColor& color, bool filled);
  // The header item that holds the text of a heading cell: row 0's column header, else the row's
  // header.
  QTableWidgetItem* HeaderOf(int column, int row) const;

 protected:
  bool viewportEvent(QEvent* event) override;

 private:
  // The item that holds the cell's text, or nullptr outside the grid.
  QTableWidgetItem* TextItem(int column, int row) const;

  std::vector<int> columnWidths_;
  std::vector<int> rowHeights_;
};
