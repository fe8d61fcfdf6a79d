/*
 * Holds the argument grid's column table and turns a resolved setting or a location name into the
 * text of one cell. ArgumentGrid walks the table and passes each column, with the row's data, to
 * one of the two functions. A returned text, even an empty one, is written to the cell; nullopt
 * leaves the cell alone, which is how the headings written by Translate survive.
 */
#include "forms/main/GridColumns.h"

const std::array<GridColumn, 6> kGridColumns = {{
    {GridContent::Heading, 86, nullptr, slNone, nullptr, nullptr, nullptr, PathMark::None},
    {GridContent::Source, 23, "main_cell_f_library", slLibrary, "main_tip_library",
     "main_tip_d_library", "main_tip_f_library", PathMark::None},
    {GridContent::Source, 21, "main_cell_f_location", slLocation, "main_tip_location",
     "main_tip_d_location", "main_tip_f_location", PathMark::None},
    {GridContent::Source, 22, "main_cell_f_magazine", slMagazine, "main_tip_magazine",
     "main_tip_d_magazine", "main_tip_f_magazine", PathMark::None},
    {GridContent::Folder, 111, "main_cell_directory", slNone, nullptr, nullptr, nullptr,
     PathMark::Colour},
    {GridContent::File, 239, "main_cell_filename", slNone, nullptr, nullptr, nullptr,
     PathMark::ColourAndCorner},
}};

std::optional<std::string> SettingCellText(const GridColumn& column, const SettingRow& setting,
                                           const ResolvedSetting& resolved) {
  switch (column.content) {
    case GridContent::Heading:
      return std::nullopt;
    case GridContent::Source: {
      const bool folder = resolved.folderLevel == column.level;
      const bool file = resolved.fileLevel == column.level;
      // With the folder from the library and the file name from the magazine, the three source
      // columns read "d", "" and "f"; one level supplying both reads "d,f". The empty text
      // matters: it wipes a mark left by the magazine shown before.
      return folder && file ? "d,f" : folder ? "d" : file ? "f" : "";
    }
    case GridContent::Folder:
      // A folder that is not the setting's own is shown in parentheses.
      if (setting.inDestinationFolder && !resolved.folder.empty())
        return "(" + resolved.folder + ")";
      return resolved.folder;
    case GridContent::File:
      return resolved.file;
  }
  return std::nullopt;
}

std::optional<std::string> LocationCellText(const GridColumn& column, const std::string& name) {
  switch (column.content) {
    case GridContent::Heading:
      return std::nullopt;
    case GridContent::File:
      return name;
    case GridContent::Source:
    case GridContent::Folder:
      return "-";
  }
  return std::nullopt;
}
