#pragma once

#include "forms/settings/SettingsForm.h"

class ListBox;
class QLabel;
class QMenu;
class TLibraryReader;

// The library settings dialog: the open library's name, description, folders and the seven
// defaults that locations and magazines inherit. OK saves the library file.
class TFrmUpdateLibrary : public SettingsForm<TLibraryReader> {
 public:
  TFrmUpdateLibrary();

  QLabel* uplib_lb_skelton;
  // Nothing fills the list of skeletons, and its popup menu has no items.
  ListBox* LsSkelton;
  QMenu* PopLsSkelton;

 protected:
  TLibraryReader& Edited() override;
};

extern TFrmUpdateLibrary* FrmUpdateLibrary;
