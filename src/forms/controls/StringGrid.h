#pragma once

#include <QTableWidget>
#include <string>
#include <vector>

// A grid of texts with one fixed heading row and column, lines between all cells and no
// scroll bars. It takes neither the focus nor the mouse and selects nothing, yet is drawn
// enabled, so that it stays readable.
class StringGrid : public QTableWidget {
 public:
  // Widths and heights are those of the cells, without the lines between them.
  StringGrid(const std::vector<int>& columnWidths, const std::vector<int>& rowHeights,
             QWidget* parent);

  std::string Cell(int column, int row) const;
  void SetCell(int column, int row, const std::string& text);
};
