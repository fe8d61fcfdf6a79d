#include "forms/settings/SettingsForm.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <utility>

#include "documents/DocumentHost.h"
#include "documents/ULibraryReader.h"
#include "documents/ULocationReader.h"
#include "documents/UMagazineReader.h"
#include "external/UExecuter.h"
#include "forms/Colors.h"
#include "forms/EventHandler.h"
#include "forms/layout/UFrmEditLayout.h"
#include "forms/settings/Browse.h"
#include "platform/CodePage.h"
#include "platform/ErrorReport.h"
#include "platform/UiService.h"
#include "settings/UIniFileReader.h"

namespace {

// The columns of a row, in the dialog's coordinates, and the rows' spacing.
constexpr int kMargin = 8;
constexpr int kLabelLeft = 12;
constexpr int kEditLeft = 124;
constexpr int kButtonWidth = 46;
constexpr int kRowHeight = 24;
constexpr int kEditHeight = 20;
constexpr int kButtonHeight = 21;
// The group box's frame, and the space its title takes above the first row inside it.
constexpr int kGroupLeft = 4;
constexpr int kGroupTitle = 20;
constexpr int kOkWidth = 77;
constexpr int kOkHeight = 22;
// The most characters a value may have: what a line edit holds by default.
constexpr int kMostCharacters = 32767;

// The stored destination folder that a style sheet of the level lies in: the library's own, or
// what the level's step of the inheritance yields from empty slots. Its file name and the levels
// are not wanted: the file name is the edit's.
std::string DestinationFolder(TLibraryReader& library, InheritedSetting) {
  return library.GetDefaultDestinationDir();
}

template <typename Level>
std::string DestinationFolder(Level& level, InheritedSetting setting) {
  std::string folder;
  std::string file;
  TSettingLevel folderLevel = slNone;
  TSettingLevel fileLevel = slNone;
  level.Resolve(setting, folder, file, folderLevel, fileLevel);
  return folder;
}

}  // namespace

template <typename Document>
SettingsForm<Document>::SettingsForm(const char* name, QSize clientSize, std::vector<Field> fields,
                                     const char* groupBox, const char* okButton,
                                     const char* cancelButton)
    : DialogForm(name, clientSize, FormBorder::Dialog), fields_(std::move(fields)) {
  int top = kMargin;
  std::size_t row = 0;
  for (; row < fields_.size() && !fields_[row].setting; ++row, top += kRowHeight)
    AddRow(row, this, QPoint(0, 0), top);
  group_ = components_.Add(new QGroupBox(QString::fromLatin1(groupBox), this), groupBox);
  const QPoint origin(kGroupLeft, top);
  int inside = kGroupTitle;
  for (; row < fields_.size(); ++row, inside += kRowHeight)
    AddRow(row, group_, origin, top + inside);
  group_->setGeometry(origin.x(), origin.y(), clientSize.width() - 2 * kGroupLeft,
                      inside + kMargin / 2);
  rowsBottom_ = group_->geometry().bottom() + 1;

  const int buttonsTop = clientSize.height() - kMargin - kOkHeight;
  const int cancelLeft = clientSize.width() - kMargin - kOkWidth;
  auto* ok = components_.Add(new QPushButton(QString::fromLatin1(okButton), this), okButton);
  ok->setGeometry(cancelLeft - 7 - kOkWidth, buttonsTop, kOkWidth, kOkHeight);
  ok->setDefault(true);
  auto* cancel =
      components_.Add(new QPushButton(QString::fromLatin1(cancelButton), this), cancelButton);
  cancel->setGeometry(cancelLeft, buttonsTop, kOkWidth, kOkHeight);
  connect(ok, &QPushButton::clicked, this, EventHandler([this] { OkClick(); }));
  connect(cancel, &QPushButton::clicked, this, EventHandler([this] { CancelClick(); }));
}

template <typename Document>
void SettingsForm<Document>::AddRow(std::size_t row, QWidget* parent, QPoint origin, int top) {
  const Field& field = fields_[row];
  // Positions are the dialog's; a row in the group box is placed relative to it.
  auto place = [&](QWidget* control, int left, int y, int width, int height) {
    control->setGeometry(left - origin.x(), y - origin.y(), width, height);
  };
  auto* label = components_.Add(new QLabel(QString::fromLatin1(field.label), parent), field.label);
  place(label, kLabelLeft, top + 4, kEditLeft - kLabelLeft - 4, 13);
  labels_.push_back(label);

  const int right = width() - kMargin;
  const int openLeft = right - kButtonWidth;
  const int editButtonLeft = openLeft - 4 - kButtonWidth;
  const int editRight = field.editButton   ? editButtonLeft - 4
                        : field.openButton ? openLeft - 4
                                           : right;
  auto* edit = components_.Add(new QLineEdit(parent), field.edit);
  place(edit, kEditLeft, top, editRight - kEditLeft, kEditHeight);
  SetValueBackground(edit);
  // One more than a value may have, so that a paste that overflows the edit is cut to a text that
  // OK refuses, not to one that it saves.
  edit->setMaxLength(kMostCharacters + 1);
  edits_.push_back(edit);

  std::vector<QAbstractButton*> buttons;  // named by the row's label
  auto addButton = [&](const char* name, int left) {
    auto* button = components_.Add(new QPushButton(QString::fromLatin1(name), parent), name);
    buttons.push_back(button);
    place(button, left, top, kButtonWidth, kButtonHeight);
    // Not in the tab order: Tab goes from edit to edit.
    button->setFocusPolicy(Qt::ClickFocus);
    button->setAutoDefault(false);
    return button;
  };
  if (field.editButton) {
    connect(addButton(field.editButton, editButtonLeft), &QPushButton::clicked, this,
            EventHandler([this, row] { EditClick(row); }));
  }
  if (field.openButton) {
    QPushButton* open = addButton(field.openButton, openLeft);
    // Only a row that is written back has a value to browse for.
    open->setEnabled(field.setting && field.set);
    connect(open, &QPushButton::clicked, this, EventHandler([this, row] { OpenClick(row); }));
  }
  components_.AddRow(label, edit, std::move(buttons));
}

template <typename Document>
void SettingsForm<Document>::Translate() {
  TranslateForm();
}

template <typename Document>
void SettingsForm<Document>::showEvent(QShowEvent* event) {
  DialogForm::showEvent(event);
  platform::Guarded([this] { FormShow(); });
}

template <typename Document>
void SettingsForm<Document>::FormShow() {
  Document& document = Edited();
  shown_.assign(fields_.size(), std::string());
  filled_.assign(fields_.size(), QString());
  std::vector<std::pair<std::size_t, qsizetype>> tooLong;  // rows and their lengths
  for (std::size_t row = 0; row < fields_.size(); ++row) {
    shown_[row] = fields_[row].get(document);
    const QString text = platform::ToUnicode(shown_[row]);
    // A value longer than the edit holds is shown cut and kept whole: it cannot be changed here.
    const bool fits = text.size() <= kMostCharacters;
    if (!fits && fields_[row].set) tooLong.emplace_back(row, text.size());
    edits_[row]->setReadOnly(!fields_[row].set || !fits);
    edits_[row]->setText(text);
    edits_[row]->setCursorPosition(0);
    filled_[row] = edits_[row]->text();
  }
  ShowInherited();
  for (QLineEdit* edit : edits_) {
    if (edit->isReadOnly()) continue;
    edit->setFocus();
    edit->selectAll();
    break;
  }
  for (const auto& [row, length] : tooLong)
    platform::Ui().ShowMessage(IniReader->ReadMessage(
        "update_note_toolong",
        {platform::FromUnicode(WithoutMnemonic(labels_[row]->text())),
         static_cast<long long>(length), static_cast<long long>(kMostCharacters)}));
}

template <typename Document>
bool SettingsForm<Document>::Changed(std::size_t row) const {
  return edits_[row]->text() != filled_[row];
}

template <typename Document>
std::optional<std::string> SettingsForm<Document>::Text(std::size_t row) const {
  // A text shown cut, or with bytes that the code page cannot show, comes back whole.
  if (!Changed(row)) return shown_[row];
  const QString text = edits_[row]->text();
  const std::string label = platform::FromUnicode(WithoutMnemonic(labels_[row]->text()));
  std::string refusal;
  if (text.size() > kMostCharacters) {
    refusal = IniReader->ReadMessage("update_error_length",
                                     {label, static_cast<long long>(kMostCharacters)});
  } else if (text.contains(QLatin1Char('\r')) || text.contains(QLatin1Char('\n'))) {
    // In the file a line break would end the value and make the rest keys of their own.
    refusal = IniReader->ReadMessage("update_error_linebreak", {label});
  } else {
    if (std::optional<std::string> bytes = platform::FromUnicodeExact(text)) return bytes;
    // Written as the code page holds it, the value would silently be another one.
    refusal = IniReader->ReadMessage("update_error_codepage", {label, platform::CodePage()});
  }
  platform::Ui().ShowMessage(refusal);
  edits_[row]->setFocus();
  return std::nullopt;
}

template <typename Document>
std::optional<std::vector<std::string>> SettingsForm<Document>::Texts() const {
  std::vector<std::string> texts;
  for (std::size_t row = 0; row < fields_.size(); ++row) {
    std::optional<std::string> text = Text(row);
    if (!text) return std::nullopt;
    texts.push_back(std::move(*text));
  }
  return texts;
}

template <typename Document>
bool SettingsForm<Document>::Accepts(const std::vector<std::string>&) {
  return true;
}

template <typename Document>
void SettingsForm<Document>::OkClick() {
  std::optional<std::vector<std::string>> texts = Texts();
  if (!texts || !Accepts(*texts)) return;
  Document& document = Edited();
  // An edit left as it was filled is not written: the document holds its value byte for byte,
  // also one that no edit could give back (a CR of the file, a value longer than an edit holds).
  for (std::size_t row = 0; row < fields_.size(); ++row) {
    if (!fields_[row].set || !Changed(row)) continue;
    fields_[row].set(document, (*texts)[row]);
    // What the document holds now, should the save fail and the user change the edit back.
    shown_[row] = std::move((*texts)[row]);
    filled_[row] = edits_[row]->text();
  }
  // A save that fails leaves the dialog open with the user's texts, which the document holds.
  document.Save();
  accept();
}

template <typename Document>
void SettingsForm<Document>::CancelClick() {
  reject();
}

template <typename Document>
void SettingsForm<Document>::EditClick(std::size_t row) {
  if (edits_[row]->text().isEmpty()) return;
  std::optional<std::string> text = Text(row);
  if (!text) return;
  const InheritedSetting setting = *fields_[row].setting;
  std::string path = Host().OpenLibrary().Dir;
  // The style sheets lie in the destination folder as stored, not as typed in the dialog.
  if (SettingOf(setting).inDestinationFolder) path += DestinationFolder(Edited(), setting);
  path += *text;
  if (setting == InheritedSetting::LayoutCSS) {
    FrmEditLayout->LoadLayout(path);
    FrmEditLayout->exec();
  } else {
    Executer->EditFile(path);
  }
}

template <typename Document>
std::string SettingsForm<Document>::BaseFolder(std::size_t row) {
  const InheritedSetting setting = *fields_[row].setting;
  std::string base = Host().OpenLibrary().Dir;
  if (SettingOf(setting).inDestinationFolder) base += DestinationFolder(Edited(), setting);
  return base;
}

template <typename Document>
bool SettingsForm<Document>::FolderRow(std::size_t row) const {
  const std::optional<InheritedSetting>& setting = fields_[row].setting;
  return setting == InheritedSetting::Article || setting == InheritedSetting::Destination;
}

template <typename Document>
void SettingsForm<Document>::ShowInherited() {
  for (std::size_t row = 0; row < fields_.size(); ++row) {
    if (!fields_[row].setting) continue;
    std::string folder;
    std::string file;
    TSettingLevel folderLevel = slNone;
    TSettingLevel fileLevel = slNone;
    ResolveAbove(*fields_[row].setting, folder, file, folderLevel, fileLevel);
    const bool inFolder = FolderRow(row);
    const std::string& value = inFolder ? folder : file;
    const TSettingLevel level = inFolder ? folderLevel : fileLevel;
    std::string shown;
    if (!value.empty() && level == slLibrary)
      shown = IniReader->ReadMessage("update_from_library", {value});
    else if (!value.empty() && level == slLocation)
      shown =
          IniReader->ReadMessage("update_from_location", {value, Host().SelectedLocation()->Name});
    edits_[row]->setPlaceholderText(platform::ToShownUnicode(shown));
  }
}

template <typename Document>
void SettingsForm<Document>::OpenClick(std::size_t row) {
  std::optional<std::string> text = Text(row);
  if (!text) return;
  std::optional<std::string> picked =
      browse::Pick(BaseFolder(row), *text, FolderRow(row), "All files (*)|*",
                   platform::FromUnicode(labels_[row]->text()));
  if (picked) edits_[row]->setText(platform::ToUnicode(*picked));
}

template <typename Document>
QLineEdit* SettingsForm<Document>::Edit(const char* name) const {
  return findChild<QLineEdit*>(QString::fromLatin1(name));
}

template <typename Document>
QPushButton* SettingsForm<Document>::Button(const char* name) const {
  return findChild<QPushButton*>(QString::fromLatin1(name));
}

template class SettingsForm<TLibraryReader>;
template class SettingsForm<TLocationReader>;
template class SettingsForm<TMagazineReader>;
