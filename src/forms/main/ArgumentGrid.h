#pragma once

#include <string>

#include "forms/main/GridColumns.h"

class QWidget;
class StringGrid;
struct EffectivePath;

// The main window's grid of the current magazine's effective settings, column by column as
// kGridColumns has them: the headings, each setting's folder and file name with the levels that
// supplied them, and whether its effective file is there.
class ArgumentGrid {
 public:
  // Makes the grid, a child of the parent that owns it, showing no location yet.
  explicit ArgumentGrid(QWidget* parent);

  StringGrid* Grid() const { return grid_; }
  // The headings and their tips, from the language file.
  void Translate();
  void ShowLocation(const std::string& name);
  // The texts of the setting's row at the grid row, and the tips of its marks.
  void ShowRow(int row, const ResolvedSetting& resolved);
  // Colours, corners and tips of the row's value cells after whether the effective file is there;
  // Clear takes them away.
  void ShowPath(const SettingRow& setting, const EffectivePath& effective);
  void ClearPath(const SettingRow& setting);

 private:
  StringGrid* grid_;
};
