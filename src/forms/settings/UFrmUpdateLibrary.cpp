/*
 * Supplies the table that ties each row of the library settings dialog to a getter and setter of
 * the library; the base form builds the rows, fills them on showing, and on OK writes the changed
 * ones and saves. Only the list box below the group box is laid out here. The library is fetched
 * from the host on every call, so the form keeps no pointer to it.
 */
#include "forms/settings/UFrmUpdateLibrary.h"

#include <QLabel>
#include <QLineEdit>
#include <QMenu>

#include "documents/DocumentHost.h"
#include "documents/ULibraryReader.h"
#include "forms/Colors.h"
#include "forms/controls/ListBox.h"

TFrmUpdateLibrary* FrmUpdateLibrary = nullptr;

namespace {

constexpr int kItemHeight = 12;

// Rows without a setting must come first: the base form puts everything from the first row with
// one into the group box. OK calls the setters in this order too.
std::vector<SettingsField<TLibraryReader>> LibraryFields() {
  using L = TLibraryReader;
  using S = InheritedSetting;
  // The file name has no setter, which makes its edit read-only and disables its open button.
  return {
      {"uplib_lb_filename", "EdFileName", &L::FileName, nullptr, nullptr, "uplib_bt_open_file", {}},
      {"uplib_lb_name", "EdName", &L::GetName, &L::SetName, nullptr, nullptr, {}},
      {"uplib_lb_description",
       "EdDescription",
       &L::GetDescription,
       &L::SetDescription,
       nullptr,
       nullptr,
       {}},
      {"uplib_lb_magazinedir",
       "EdMagazineDir",
       &L::GetDirMagazine,
       &L::SetDirMagazine,
       nullptr,
       nullptr,
       {}},
      {"uplib_lb_skeltondir",
       "EdSkeltonDir",
       &L::GetDirSkelton,
       &L::SetDirSkelton,
       nullptr,
       nullptr,
       {}},
      {"uplib_lb_dictionary", "EdDictionary", &L::GetDefaultDictionary, &L::SetDefaultDictionary,
       "uplib_bt_edit_dictionary", "uplib_bt_open_dictionary", S::Dictionary},
      {"uplib_lb_cover", "EdCover", &L::GetDefaultCover, &L::SetDefaultCover, "uplib_bt_edit_cover",
       "uplib_bt_open_cover", S::Cover},
      {"uplib_lb_page", "EdPage", &L::GetDefaultPage, &L::SetDefaultPage, "uplib_bt_edit_page",
       "uplib_bt_open_page", S::Page},
      {"uplib_lb_article", "EdArticleDir", &L::GetDefaultArticleDir, &L::SetDefaultArticleDir,
       nullptr, "uplib_bt_open_articledir", S::Article},
      {"uplib_lb_destination", "EdDestinationDir", &L::GetDefaultDestinationDir,
       &L::SetDefaultDestinationDir, nullptr, "uplib_bt_open_destinationdir", S::Destination},
      {"uplib_lb_layoutcss", "EdLayoutCSS", &L::GetDefaultLayoutCSS, &L::SetDefaultLayoutCSS,
       "uplib_bt_edit_layoutcss", "uplib_bt_open_layoutcss", S::LayoutCSS},
      {"uplib_lb_designcss", "EdDesignCSS", &L::GetDefaultDesignCSS, &L::SetDefaultDesignCSS,
       "uplib_bt_edit_designcss", "uplib_bt_open_designcss", S::DesignCSS},
  };
}

}  // namespace

TFrmUpdateLibrary::TFrmUpdateLibrary()
    : SettingsForm("FrmUpdateLibrary", QSize(397, 534), LibraryFields(), "uplib_gb_default",
                   "uplib_bt_ok", "uplib_bt_cancel") {
  uplib_lb_skelton = components_.AddLabel("uplib_lb_skelton", this, QPoint(12, RowsBottom() + 8));
  LsSkelton = components_.Add(new ListBox(kItemHeight, this), "LsSkelton");
  const int top = RowsBottom() + 24;
  // With RowsBottom() at 320 the list runs from 344 to 496 in a form 534 high, 8 above the buttons
  // at 504.
  LsSkelton->setGeometry(4, top, width() - 8, height() - 38 - top);
  SetValueBackground(LsSkelton);
  components_.AddRow(uplib_lb_skelton, LsSkelton);
  // The base constructor has already made OK and Cancel, so by creation order the list would come
  // after them.
  setTabOrder(Edit("EdDesignCSS"), LsSkelton);
  PopLsSkelton = components_.Add(new QMenu(this), "PopLsSkelton");
}

TLibraryReader& TFrmUpdateLibrary::Edited() { return Host().OpenLibrary(); }
