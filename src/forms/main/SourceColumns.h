#pragma once

#include "documents/SettingLevel.h"

// The argument grid's source columns: the level that each stands for, and the language keys of
// the tips of its heading and of its marks "d" and "f".
struct SourceColumn {
  int column;
  TSettingLevel level;
  const char* headingTip;
  const char* folderTip;
  const char* fileTip;
};

inline constexpr SourceColumn kSourceColumns[] = {
    {1, slLibrary, "main_tip_library", "main_tip_d_library", "main_tip_f_library"},
    {2, slLocation, "main_tip_location", "main_tip_d_location", "main_tip_f_location"},
    {3, slMagazine, "main_tip_magazine", "main_tip_d_magazine", "main_tip_f_magazine"},
};
