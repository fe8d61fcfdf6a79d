#pragma once

#include <QString>
#include <string>
#include <vector>

#include "forms/DialogForm.h"
#include "platform/TextFile.h"

class QLineEdit;
class QPushButton;

// One value of the layout style sheet and its two edits, which show the same text.
struct TEditPair {
  QLineEdit* PictureEdit = nullptr;  // on the page picture; not owned
  QLineEdit* ColumnEdit = nullptr;   // in the column beside it; not owned
  std::string Name;                  // in the value block and in the placeholder "<Name>"
};

using TListOfEditPair = std::vector<TEditPair>;

// Edits the ten spacing values of a layout style sheet on a picture of the page. The style
// sheet is written whole from the skeleton beside the program, with every placeholder "<Name>"
// replaced by its value; the value block between the lines "**begin**" and "**end**" is all
// that is read back.
class TFrmEditLayout : public DialogForm {
 public:
  TFrmEditLayout();

  void Translate();
  // Sets up the pairs; the base folder follows once the code page of the settings is known.
  void FormCreate();

  // Makes the path the style sheet to edit and shows its values; callers then show the
  // editor modally. A missing file says so and leaves every value empty.
  void LoadLayout(const std::string& path);
  // Writes the style sheet at the path from the skeleton and the picture edits' values;
  // refuses, with a message, to write over the skeleton itself. A style sheet that another
  // program changed since it was shown is asked about; kept, it is shown again as it is now.
  void SaveLayout(const std::string& path);
  void ClearValues();
  void SetPair(int index, const std::string& name, QLineEdit* pictureEdit, QLineEdit* columnEdit);
  // A folder without its closing delimiter.
  void SetBaseFolder(const std::string& folder);

  // A value edit lost the focus: its partner takes its text.
  void EditExit(QObject* sender);
  void edlayout_bt_saveClick();
  void edlayout_bt_cancelClick();

  TListOfEditPair Pairs;
  std::string LayoutFile;
  std::string BaseFolder;
  std::string SkeltonFile;

  QLineEdit* EdFileName;
  QPushButton* edlayout_bt_save;
  QPushButton* edlayout_bt_cancel;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  // The cancel button, Esc and the close box ask before typed values are thrown away; No keeps
  // the editor open with them.
  void closeEvent(QCloseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void CreateControls();
  // What the edits show now is what the style sheet holds.
  void KeepShownValues();
  // Whether the user may close the editor: nothing was typed since, or the user lets it go.
  bool MayClose();

  // The style sheet as LoadLayout read it.
  platform::FileStamp layoutStamp_;
  // The values of the style sheet as loaded or saved, in the order of Pairs.
  std::vector<QString> keptValues_;
};

extern TFrmEditLayout* FrmEditLayout;
