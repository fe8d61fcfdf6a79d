// The commands of the main window: the current magazine's files, the engine runs and the menus
// that open the program's own files and pages.
#include <QAction>
#include <QPushButton>
#include <algorithm>

#include "documents/ULibraryReader.h"
#include "documents/UMagazineReader.h"
#include "external/UExecuter.h"
#include "external/URegReader.h"
#include "forms/EventHandler.h"
#include "forms/about/UFrmVersion.h"
#include "forms/controls/ListBox.h"
#include "forms/layout/UFrmEditLayout.h"
#include "forms/main/UFrmMain.h"
#include "forms/runs/RunSession.h"
#include "forms/runs/UFrmRunLog.h"
#include "platform/Paths.h"
#include "platform/UiService.h"
#include "settings/UIniFileReader.h"

// Wires the main window's buttons, menu items and magazine list to their handlers and carries out
// the commands on the current magazine, the engine runs and the program's own files. Handlers
// connected through Command are refused during an engine run, while quitting and the run log go
// through EventHandler and stay available. Commands on a magazine get it from ListedMagazine or
// CommandMagazine, which rely on currentEntry_ pointing at its list entry. UpdateCommands
// refreshes that entry and the enabled states, so it must run after each change of the list or of
// CurrentMagazine.
void TFrmMain::ConnectCommands() {
  const std::pair<QPushButton*, void (TFrmMain::*)()> buttons[] = {
      {main_bt_edit_article, &TFrmMain::main_bt_edit_articleClick},
      {main_bt_edit_dictionary, &TFrmMain::main_bt_edit_dictionaryClick},
      {main_bt_display_destination, &TFrmMain::main_bt_display_destinationClick},
      {main_bt_edit_destination, &TFrmMain::main_bt_edit_destinationClick},
      {main_bt_edit_layoutcss, &TFrmMain::main_bt_edit_layoutcssClick},
      {main_bt_edit_designcss, &TFrmMain::main_bt_edit_designcssClick},
      {main_bt_execute_magazine, &TFrmMain::main_bt_execute_magazineClick},
      {main_bt_execute_library, &TFrmMain::main_bt_execute_libraryClick},
  };
  for (const auto& [button, action] : buttons) {
    auto handler = action;  // a structured binding cannot be captured by every compiler
    connect(button, &QPushButton::clicked, this, Command([this, handler] { (this->*handler)(); }));
  }
  const std::pair<QAction*, void (TFrmMain::*)()> items[] = {
      {main_pop_edit_article, &TFrmMain::main_bt_edit_articleClick},
      {main_menu_open_help, &TFrmMain::main_menu_open_helpClick},
      {main_menu_open_help_web, &TFrmMain::main_menu_open_help_webClick},
      {main_menu_official_page, &TFrmMain::main_menu_official_pageClick},
      {main_menu_email, &TFrmMain::main_menu_emailClick},
      {main_menu_b_setting, &TFrmMain::main_menu_b_settingClick},
      {main_menu_b_develop, &TFrmMain::main_menu_b_developClick},
      {main_menu_e_setting, &TFrmMain::main_menu_e_settingClick},
      {main_menu_e_develop, &TFrmMain::main_menu_e_developClick},
      {main_menu_e_version, &TFrmMain::main_menu_e_versionClick},
      {main_menu_b_version, &TFrmMain::main_menu_b_versionClick},
      {main_menu_registry, &TFrmMain::main_menu_registryClick},
      {main_menu_del_registry, &TFrmMain::main_menu_del_registryClick},
  };
  for (const auto& [item, action] : items) {
    auto handler = action;
    connect(item, &QAction::triggered, this, Command([this, handler] { (this->*handler)(); }));
  }
  // Also during a run: quitting asks whether to stop it, and the run log follows it.
  connect(main_menu_quit, &QAction::triggered, this,
          EventHandler([this] { main_menu_quitClick(); }));
  connect(main_menu_e_runlog, &QAction::triggered, this,
          EventHandler([this] { main_menu_e_runlogClick(); }));
  connect(LsMagazine, &ListBox::DoubleClick, this,
          Command([this] { main_bt_edit_articleClick(); }));

  // The list changes under the library's hands, and may lose the current magazine. The marks and
  // tips of the entries change no object, and leave the commands as they were.
  QAbstractItemModel* entries = LsMagazine->model();
  // These two signals share one signature, so one loop can take both; modelReset has another and
  // is connected separately below.
  for (auto change : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved})
    connect(entries, change, this, EventHandler([this] { UpdateCommands(); }));
  // The slot needs the changed roles, so it takes the signal's arguments itself and calls Guarded
  // inside instead of being wrapped by EventHandler.
  connect(entries, &QAbstractItemModel::dataChanged, this,
          [this](const QModelIndex&, const QModelIndex&, const QList<int>& roles) {
            if (ItemStrings::ObjectsChanged(roles)) platform::Guarded([this] { UpdateCommands(); });
          });
  connect(entries, &QAbstractItemModel::modelReset, this,
          EventHandler([this] { UpdateCommands(); }));
  // The connections above only react to later changes, so the first enabled states are set here.
  UpdateCommands();
}

// The range check comes first because an invalid persistent index reports row -1, which must not
// reach Object(). With no current magazine, an entry without an object could compare equal, so
// callers test CurrentMagazine before asking.
bool TFrmMain::HoldsCurrentMagazine(int row) const {
  return row >= 0 && row < magazineItems_->Count() &&
         magazineItems_->Object(row) == CurrentMagazine;
}

// Checks just the one remembered row, so it is cheap but can lag behind: after CurrentMagazine
// changes it gives nullptr until FindCurrentEntry has found the new entry. Comparing the object
// again also rejects a remembered row that now holds another magazine.
std::shared_ptr<TMagazineReader> TFrmMain::ListedMagazine() const {
  return CurrentMagazine && HoldsCurrentMagazine(currentEntry_.row()) ? CurrentMagazine : nullptr;
}

// Returns at once while the remembered entry still holds the current magazine. If no row matches,
// currentEntry_ keeps its old value, which does no harm because ListedMagazine compares the object
// and still answers nullptr.
void TFrmMain::FindCurrentEntry() {
  if (!CurrentMagazine || ListedMagazine()) return;
  // The selected entry, where the current magazine nearly always is, spares a search.
  const int selected = LsMagazine->currentRow();
  if (HoldsCurrentMagazine(selected)) {
    currentEntry_ = LsMagazine->model()->index(selected, 0);
    return;
  }
  // The first match wins. With the current magazine at row 4 and row 2 selected, row 2 is tried
  // above, then rows 0 to 4 here.
  for (int i = 0; i < magazineItems_->Count(); ++i)
    if (HoldsCurrentMagazine(i)) {
      currentEntry_ = LsMagazine->model()->index(i, 0);
      return;
    }
}

// CheckReadable raises for a file that could not be read, so the calling command ends before it
// asks for a path; the guard around the slot deals with the error. A nullptr result means there is
// nothing to act on.
std::shared_ptr<TMagazineReader> TFrmMain::CommandMagazine() const {
  std::shared_ptr<TMagazineReader> magazine = ListedMagazine();
  if (magazine) magazine->CheckReadable();
  return magazine;
}

void TFrmMain::UpdateCommands() {
  // Must come before ListedMagazine is asked, which would otherwise judge by an outdated entry and
  // disable the buttons of a magazine that is still listed.
  FindCurrentEntry();
  const bool magazine = ListedMagazine() != nullptr;
  for (QPushButton* button :
       {main_bt_edit_article, main_bt_edit_dictionary, main_bt_display_destination,
        main_bt_edit_destination, main_bt_edit_layoutcss, main_bt_edit_designcss,
        main_bt_execute_magazine, main_bt_edit_magazine})
    button->setEnabled(magazine);
  // Depends on the list alone: with three entries and no current magazine this button is enabled
  // while the eight above are disabled.
  main_bt_execute_library->setEnabled(LsMagazine->count() > 0);
  // Appending needs no entry, so that an empty library can get its first magazine.
  for (QAction* item : {main_pop_append, main_pop_append2}) item->setEnabled(LibraryShown());
}

bool TFrmMain::Running() const { return runs_->Running(); }

void TFrmMain::StopAndQuit() { runs_->StopAndQuit(); }

// The two parts are joined as they are, with no separator added: a Dir of "/a/" and a path of
// "b.txt" give "/a/b.txt".
void TFrmMain::EditInLibrary(const std::string& path) const {
  Executer->EditFile(Library->Dir + path);
}

void TFrmMain::OpenInLibrary(const std::string& path) const {
  Executer->OpenDocument(Library->Dir + path);
}

void TFrmMain::main_bt_edit_articleClick() {
  // The local shared pointer keeps the magazine alive until the call returns, even if the list
  // drops it meanwhile.
  if (auto magazine = CommandMagazine()) EditInLibrary(magazine->ArticlePath());
}

void TFrmMain::main_bt_edit_dictionaryClick() {
  if (auto magazine = CommandMagazine()) EditInLibrary(magazine->DictionaryPath());
}

void TFrmMain::main_bt_display_destinationClick() {
  if (auto magazine = CommandMagazine()) OpenInLibrary(magazine->DestinationPath());
}

void TFrmMain::main_bt_edit_destinationClick() {
  if (auto magazine = CommandMagazine()) EditInLibrary(magazine->DestinationPath());
}

void TFrmMain::main_bt_edit_designcssClick() {
  if (auto magazine = CommandMagazine()) EditInLibrary(magazine->DesignCSSPath());
}

void TFrmMain::main_bt_edit_layoutcssClick() {
  std::shared_ptr<TMagazineReader> magazine = CommandMagazine();
  if (!magazine) return;
  const std::string path = magazine->LayoutCSSPath();
  // Without a file name the path names the destination folder, which no editor can open.
  if (platform::ExtractFileName(path).empty()) {
    platform::Ui().ShowMessage(
        IniReader->ReadMessage("main_error_nolayoutcss", {magazine->GetDisplayName()}));
    return;
  }
  // The sheet is loaded before exec, which returns only when the window is closed. If loading
  // raises, the window is not shown.
  FrmEditLayout->LoadLayout(Library->Dir + path);
  FrmEditLayout->exec();
}

void TFrmMain::main_bt_execute_magazineClick() {
  // Takes ListedMagazine, not CommandMagazine, so readability is not checked here before the
  // magazine goes to the run session.
  if (std::shared_ptr<TMagazineReader> magazine = ListedMagazine()) runs_->Build(magazine);
}

// The argument chooses the scope: false builds every magazine, true only those whose inputs
// changed.
void TFrmMain::main_bt_execute_libraryClick() { runs_->BuildLibrary(false); }

void TFrmMain::main_menu_l_build_changedClick() { runs_->BuildLibrary(true); }

void TFrmMain::main_menu_open_helpClick() {
  Executer->OpenDocument(IniReader->ProgramFilePath(ProgramSetting::Document));
}

void TFrmMain::main_menu_open_help_webClick() {
  // The setting's value is opened as it stands, without ProgramFilePath, since it names a web page
  // and not a program file.
  Executer->OpenDocument(IniReader->ReadSetting(ProgramSetting::WebDocument));
}

void TFrmMain::main_menu_official_pageClick() {
  Executer->OpenDocument(IniReader->ReadVersionInfo("homepage"));
}

void TFrmMain::main_menu_emailClick() {
  // The mailto scheme makes the desktop hand the address to the mail program.
  Executer->OpenDocument("mailto:" + IniReader->ReadVersionInfo("email"));
}

void TFrmMain::main_menu_b_settingClick() {
  Executer->EditProgramSettings(IniReader->EditableSettingsFile());
}

void TFrmMain::main_menu_b_developClick() {
  Executer->OpenDocument(IniReader->ProgramFilePath(ProgramSetting::SrcPath));
}

void TFrmMain::main_menu_e_settingClick() {
  Executer->EditFile(IniReader->EditableEngineSettingsFile());
}

void TFrmMain::main_menu_e_developClick() {
  Executer->EditFile(IniReader->ProgramFilePath(ProgramSetting::Engine));
}

void TFrmMain::main_menu_e_versionClick() {
  std::string version;
  // The lambda writes to the local by reference, and the text is used right after the call. It
  // stays empty when the work did not run or gave no version, and then no message appears.
  runs_->WhileEngineRuns([&] { version = Executer->GetEngineVersion(); });
  if (!version.empty()) platform::Ui().ShowMessage(version);
}

void TFrmMain::main_menu_e_runlogClick() { FrmRunLog->ShowNewest(); }

void TFrmMain::main_menu_b_versionClick() { FrmVersion->exec(); }

// The desktop's databases are refreshed by child processes, waited for in an event loop: the
// window takes no command meanwhile.
void TFrmMain::main_menu_registryClick() {
  bool done = false;
  // The message needs both results: WhileEngineRuns must return true and Register must report
  // success. Starting done at false keeps work that never ran from counting as a success.
  if (runs_->WhileEngineRuns([&] { done = RegReader->Register(); }) && done)
    platform::Ui().ShowMessage(IniReader->ReadMessage("main_reg_register"));
}

void TFrmMain::main_menu_del_registryClick() {
  bool done = false;
  // As with registering, the removal is confirmed only when it ran and Unregister returned true.
  if (runs_->WhileEngineRuns([&] { done = RegReader->Unregister(); }) && done)
    platform::Ui().ShowMessage(IniReader->ReadMessage("main_reg_delete"));
}
