#pragma once

#include <QSize>
#include <QString>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "documents/SettingKeys.h"
#include "forms/DialogForm.h"

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

// One row of a settings dialog: a label, an edit, and maybe an edit button and an open button.
template <typename Document>
struct SettingsField {
  const char* label;
  const char* edit;
  // The edit shows the value when the dialog is shown; OK writes it back when it was changed, rows
  // in table order.
  // A row without a setter is read-only and never read back.
  std::function<std::string(Document&)> get;
  std::function<void(Document&, const std::string&)> set;
  const char* editButton;  // nullptr: none
  // nullptr: none. It browses for the file (the folder, for the two folder settings), and only
  // on rows that hold an inherited setting and may be written.
  const char* openButton;
  // The inherited setting that the row holds: such rows sit in the group box, and the setting says
  // which file the edit button opens.
  std::optional<InheritedSetting> setting;
};

// A dialog that edits the settings of one document, made from its table of rows: the rows
// without an inherited setting on top, the others in the group box below them, OK (Enter) and
// Cancel (Esc) at the bottom right. Nothing is written before OK; OK writes every changed row and
// saves the document. Instantiated for the library, the location and the magazine.
template <typename Document>
class SettingsForm : public DialogForm {
 public:
  using Field = SettingsField<Document>;

  void Translate();

  // The showing step: every edit from its document. A value longer than an edit can hold is shown
  // cut in a read-only edit, and the user is told.
  virtual void FormShow();
  // Checks the edits, writes the changed ones in table order and saves the document, then closes.
  // A refused or failed OK says why and leaves the dialog open. Refused: a text that the code page
  // cannot hold, with a line break, or longer than a value may be.
  void OkClick();
  void CancelClick();
  // A row's edit button. An empty edit does nothing; otherwise the library folder, the stored
  // destination folder for a style sheet, and the edit's text, to the editor (the layout style
  // sheet to the layout style sheet editor).
  void EditClick(std::size_t row);
  // A row's open button: a file dialog (a folder dialog for a folder row) that starts where the
  // edit's path points, or in the base folder; the pick goes into the edit relative to the base
  // (the library folder, and the stored destination folder for a style sheet) with "\"
  // between folders. A pick outside the base is refused, with a message that says why.
  void OpenClick(std::size_t row);

  // The edit, edit button or open button of that component name, or nullptr.
  QLineEdit* Edit(const char* name) const;
  QPushButton* Button(const char* name) const;

 protected:
  SettingsForm(const char* name, QSize clientSize, std::vector<Field> fields, const char* groupBox,
               const char* okButton, const char* cancelButton);

  void showEvent(QShowEvent* event) override;

  // The document of this showing.
  virtual Document& Edited() = 0;
  // Whether the texts (in the code page, one per row) may be written; a refusal tells the user.
  virtual bool Accepts(const std::vector<std::string>& texts);
  // The levels above the document, for the placeholders of its empty inherited rows: fill the
  // empty slots as the grid's chain does. The library has nothing above it.
  virtual void ResolveAbove(InheritedSetting, std::string&, std::string&, TSettingLevel&,
                            TSettingLevel&) {}

  // The bottom of the group box, for what a dialog puts below it.
  int RowsBottom() const { return rowsBottom_; }

 private:
  void AddRow(std::size_t row, QWidget* parent, QPoint origin, int top);
  // Whether the edit holds another text than it was filled with.
  bool Changed(std::size_t row) const;
  // The text of a row's edit in the code page, or nullopt after telling the user why it cannot be
  // a value. An edit left as it was shown gives back the exact bytes it was filled from. Texts:
  // every row's, or nullopt at the first that fails.
  std::optional<std::string> Text(std::size_t row) const;
  std::optional<std::vector<std::string>> Texts() const;
  // Whether the row holds the folder part of its setting, not the file.
  bool FolderRow(std::size_t row) const;
  // Each inherited row's edit shows, while empty, the value it inherits and from which level.
  void ShowInherited();
  // The folder that a row's path is relative to, as stored.
  std::string BaseFolder(std::size_t row);

  std::vector<Field> fields_;
  std::vector<QLabel*> labels_;
  std::vector<QLineEdit*> edits_;
  // What each edit was filled from, and the text it took of it.
  std::vector<std::string> shown_;
  std::vector<QString> filled_;
  QGroupBox* group_ = nullptr;
  int rowsBottom_ = 0;
};

class TLibraryReader;
class TLocationReader;
class TMagazineReader;
extern template class SettingsForm<TLibraryReader>;
extern template class SettingsForm<TLocationReader>;
extern template class SettingsForm<TMagazineReader>;
