#pragma once

#include <memory>

#include "forms/DialogForm.h"

class QLabel;
class QLineEdit;
class QPushButton;
class TMagazineReader;

// Asks for the file name of a magazine to add to the open library and hands back its document:
// the one already in the library's list, or a new one. It writes nothing.
class TFrmNewMagazine : public DialogForm {
 public:
  TFrmNewMagazine();
  void Translate();

  // The showing step: an empty name, not accepted, no magazine.
  void FormShow();
  // A magazine file in the magazine folder, by the file dialog.
  void newmag_bt_openClick();
  // Refuses a name that the library's list or the code page cannot hold, and asks before a file
  // that the list holds already becomes a second entry; each leaves the dialog open.
  void newmag_bt_okClick();
  void newmag_bt_cancelClick();

  // The path that a typed name stands for: library folder + magazine folder + name, with
  // ".pmg" when the name's last component has no extension.
  static std::string MagazinePath(const std::string& libraryDir, const std::string& magazineDir,
                                  const std::string& name);

  // Read by the caller once the dialog has closed.
  bool Accepted = false;
  std::shared_ptr<TMagazineReader> Magazine;

  QLabel* newmag_lb_direction;
  QLabel* newmag_lb_filename;
  QLineEdit* EdFileName;
  QPushButton* newmag_bt_open;
  QPushButton* newmag_bt_ok;
  QPushButton* newmag_bt_cancel;

 protected:
  void showEvent(QShowEvent* event) override;
};

extern TFrmNewMagazine* FrmNewMagazine;
