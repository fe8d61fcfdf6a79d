#pragma once

#include <array>
#include <optional>
#include <string>

#include "documents/SettingKeys.h"
#include "documents/SettingLevel.h"

// What a column of the argument grid shows in the row of an inherited setting.
enum class GridContent {
  // The setting's heading, which the language file gives.
  Heading,
  // Whether the folder ("d") and the file name ("f") come from the column's level.
  Source,
  // The effective folder.
  Folder,
  // The effective file name.
  File,
};

// How a column's cells tell whether the setting's effective path is there.
enum class PathMark {
  None,
  // By the text's colour and the cell's tip.
  Colour,
  // The same, and by a triangle in the cell's corner, where the text rarely reaches.
  ColourAndCorner,
};

// One column of the argument grid.
struct GridColumn {
  GridContent content;
  // Without the line after it.
  int width;
  // The language key of its heading in row 0; nullptr for none.
  const char* headingKey;
  // A source column's level, and the language keys of the tips of its heading and of its marks
  // "d" and "f"; slNone and nullptr in the other columns.
  TSettingLevel level;
  const char* headingTip;
  const char* folderTip;
  const char* fileTip;
  PathMark pathMark;
};

// From left to right.
extern const std::array<GridColumn, 6> kGridColumns;

// The grid row of the selected location, which has no source marks, and the language key of its
// heading.
inline constexpr int kGridLocationRow = 6;
inline constexpr const char* kGridLocationHeadingKey = "main_cell_location";

// A setting as the current magazine resolves it: its effective folder and file name, and the
// level that supplied each.
struct ResolvedSetting {
  std::string folder;
  std::string file;
  TSettingLevel folderLevel = slNone;
  TSettingLevel fileLevel = slNone;
};

// The text of the column's cell in the setting's row; nullopt in the heading column, which keeps
// its heading.
std::optional<std::string> SettingCellText(const GridColumn& column, const SettingRow& setting,
                                           const ResolvedSetting& resolved);
// The same in the location's row.
std::optional<std::string> LocationCellText(const GridColumn& column, const std::string& name);
