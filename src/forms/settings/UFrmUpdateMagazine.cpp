/*
 * Edits one magazine through the row table that it hands to SettingsForm, which fills, checks and
 * saves the edits. Each showing first settles which magazine is meant, and Edited then gives that
 * same one to the base class. EditToAdd puts a magazine in place of the selected one for a single
 * modal run. Empty inherited rows get their placeholders from the selected location or, without
 * one, from the library.
 */
#include "forms/settings/UFrmUpdateMagazine.h"

#include <utility>

#include "documents/DocumentHost.h"
#include "documents/ULibraryReader.h"
#include "documents/ULocationReader.h"
#include "documents/UMagazineReader.h"
#include "platform/Errors.h"

TFrmUpdateMagazine* FrmUpdateMagazine = nullptr;

namespace {

std::vector<SettingsField<TMagazineReader>> MagazineFields() {
  using M = TMagazineReader;
  using S = InheritedSetting;
  // Table order is also the order in which OK writes. The file name has no setter, so it is only
  // shown; rows with {} stay above the group box.
  return {
      {"upmag_lb_filename", "EdFileName", &M::FileName, nullptr, nullptr, "upmag_bt_open_file", {}},
      {"upmag_lb_name", "EdName", &M::GetName, &M::SetName, nullptr, nullptr, {}},
      {"upmag_lb_article", "EdArticle", &M::GetArticle, &M::SetArticle, nullptr, nullptr, {}},
      {"upmag_lb_destination",
       "EdDestination",
       &M::GetDestination,
       &M::SetDestination,
       nullptr,
       nullptr,
       {}},
      {"upmag_lb_dictionary", "EdDictionary", &M::GetDictionary, &M::SetDictionary,
       "upmag_bt_edit_dictionary", "upmag_bt_open_dictionary", S::Dictionary},
      {"upmag_lb_cover", "EdCover", &M::GetCover, &M::SetCover, "upmag_bt_edit_cover",
       "upmag_bt_open_cover", S::Cover},
      {"upmag_lb_page", "EdPage", &M::GetPage, &M::SetPage, "upmag_bt_edit_page",
       "upmag_bt_open_page", S::Page},
      {"upmag_lb_articledir", "EdDirArticle", &M::GetArticleDir, &M::SetArticleDir, nullptr,
       "upmag_bt_open_article", S::Article},
      {"upmag_lb_destinationdir", "EdDirDestination", &M::GetDestinationDir, &M::SetDestinationDir,
       nullptr, "upmag_bt_open_destination", S::Destination},
      {"upmag_lb_layoutcss", "EdLayoutCSS", &M::GetLayoutCSS, &M::SetLayoutCSS,
       "upmag_bt_edit_layoutcss", "upmag_bt_open_layoutcss", S::LayoutCSS},
      {"upmag_lb_designcss", "EdDesignCSS", &M::GetDesignCSS, &M::SetDesignCSS,
       "upmag_bt_edit_designcss", "upmag_bt_open_designcss", S::DesignCSS},
  };
}

}  // namespace

TFrmUpdateMagazine::TFrmUpdateMagazine()
    : SettingsForm("FrmUpdateMagazine", QSize(397, 333), MagazineFields(), "upmag_gb_option",
                   "upmag_bt_ok", "upmag_bt_cancel") {}

void TFrmUpdateMagazine::FormShow() {
  // This comes before the base call, which fills the edits from Edited() and would otherwise get
  // the previous showing's magazine, or an exception at the first.
  magazine_ = toAdd_ ? toAdd_ : Host().SelectedMagazine();
  SettingsForm::FormShow();
}

bool TFrmUpdateMagazine::EditToAdd(std::shared_ptr<TMagazineReader> magazine) {
  toAdd_ = std::move(magazine);
  const int result = exec();
  // Left set, it would also replace the selected magazine at the next ordinary showing.
  toAdd_ = nullptr;
  return result == QDialog::Accepted;
}

void TFrmUpdateMagazine::ResolveAbove(InheritedSetting setting, std::string& folder,
                                      std::string& file, TSettingLevel& folderLevel,
                                      TSettingLevel& fileLevel) {
  // A magazine still to be added is resolved against the selected location too.
  if (TLocationReader* location = Host().SelectedLocation())
    location->Resolve(setting, folder, file, folderLevel, fileLevel);
  else
    Host().OpenLibrary().Resolve(setting, folder, file, folderLevel, fileLevel);
}

TMagazineReader& TFrmUpdateMagazine::Edited() {
  // With nothing selected and nothing to add, magazine_ is null after FormShow.
  if (!magazine_) throw platform::EError("No magazine is current");
  return *magazine_;
}
