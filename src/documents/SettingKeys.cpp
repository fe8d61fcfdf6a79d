/*
 * Maps each setting to its document keys at the three levels, in one table that the lookups index
 * directly.
 */
#include "documents/SettingKeys.h"

using namespace setting_keys;

// Rows must also follow the order of InheritedSetting, because SettingOf uses the enumerator's
// value as the index: Article is 3 and must stay the fourth row.
const std::array<SettingRow, 7> kInheritedSettings = {{
    {InheritedSetting::Dictionary,
     "dictionary",
     {},
     {kDefaultDictionary, kDictionary, kDictionary},
     false,
     PathUse::RequiredFile,
     1,
     "main_cell_dictionary"},
    {InheritedSetting::Cover,
     "cover",
     {},
     {kDefaultCover, kCover, kCover},
     false,
     PathUse::RequiredFile,
     2,
     "main_cell_cover"},
    {InheritedSetting::Page,
     "page",
     {},
     {kDefaultPage, kPage, kPage},
     false,
     PathUse::RequiredFile,
     3,
     "main_cell_page"},
    {InheritedSetting::Article,
     "article",
     {kDefaultArticleDir, kArticleDir, kArticleDir},
     {nullptr, nullptr, kArticle},
     false,
     PathUse::RequiredFile,
     4,
     "main_cell_article"},
    {InheritedSetting::Destination,
     "destination",
     {kDefaultDestinationDir, kDestinationDir, kDestinationDir},
     {nullptr, nullptr, kDestination},
     false,
     PathUse::WrittenFile,
     5,
     "main_cell_destination"},
    {InheritedSetting::LayoutCSS,
     "layout style sheet",
     {},
     {kDefaultLayoutCss, kLayoutCss, kLayoutCss},
     true,
     PathUse::OptionalFile,
     7,
     "main_cell_layoutcss"},
    {InheritedSetting::DesignCSS,
     "design style sheet",
     {},
     {kDefaultDesignCss, kDesignCss, kDesignCss},
     true,
     PathUse::OptionalFile,
     8,
     "main_cell_designcss"},
}};

const SettingRow& SettingOf(InheritedSetting setting) {
  return kInheritedSettings[static_cast<std::size_t>(setting)];
}

// The level must be below slNone, whose value 3 lies past the three keys. A style sheet takes the
// destination's key, so LayoutCSS at slMagazine gives "Dir.Destination"; the destination row has
// the flag false, which ends the recursion after one step.
const char* SettingRow::FolderKey(TSettingLevel level) const {
  if (inDestinationFolder) return SettingOf(InheritedSetting::Destination).FolderKey(level);
  return folderKeys[level];
}

const char* SettingRow::FileKey(TSettingLevel level) const { return fileKeys[level]; }
