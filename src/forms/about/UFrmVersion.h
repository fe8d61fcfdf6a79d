#pragma once

#include "forms/DialogForm.h"

class QLabel;
class QLineEdit;
class Image;

// Shows the program's name, version, home page, e-mail address and copyright line from the
// version file, beside the logo. The edits can be selected and copied from.
class TFrmVersion : public DialogForm {
 public:
  TFrmVersion();
  void Translate();
  // Fills the edits and the copyright line from the version file, once at start-up.
  void FillVersionInfo();

  Image* LogoImage;
  QLabel* ver_appliname;
  QLineEdit* EdAppliName;
  QLabel* ver_version;
  QLineEdit* EdVersion;
  QLabel* ver_homepage;
  QLineEdit* EdHomepage;
  QLabel* ver_email;
  QLineEdit* EdEmail;
  QLabel* ver_copyright;
};

extern TFrmVersion* FrmVersion;
