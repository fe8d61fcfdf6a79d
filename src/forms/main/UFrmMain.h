#pragma once

#include <QList>
#include <QMainWindow>
#include <QPersistentModelIndex>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "documents/DocumentHost.h"
#include "documents/SettingLevel.h"
#include "forms/CommandLine.h"
#include "forms/DesignPlaces.h"
#include "forms/FormComponents.h"
#include "forms/main/ArgumentGrid.h"
#include "forms/main/ItemStrings.h"
#include "forms/runs/RunSession.h"

class QAction;
class QLabel;
class QLineEdit;
class QMenu;
class QMenuBar;
class QPushButton;
class QUrl;
class ComboBox;
class TExecuter;
class TRegReader;
class TIniFileReader;
class ListBox;
class TLocationReader;
class TMagazineReader;
class StringGrid;

// The main window: the open library, its locations and magazines, the effective settings of
// the selected magazine, and the commands. The documents reach its library and its selected
// location through it.
class TFrmMain : public QMainWindow, public DocumentHost {
 public:
  explicit TFrmMain(CommandLine commandLine);
  ~TFrmMain() override;

  TLibraryReader& OpenLibrary() override;
  TLocationReader* SelectedLocation() override;
  std::shared_ptr<TMagazineReader> SelectedMagazine() override;
  // Shows the library again after it was read again from its file.
  void LibraryReloaded() override;

  // The creation step, run by the constructor.
  void FormCreate();
  // The show step, run when the window is first shown.
  void FormShow();
  // The captions, grid headings and title from the language and version files.
  void Translate();

  // The library view.
  // Opens a library named by the command line or the open dialog, as the file system spells it.
  void OpenNativeLibrary(const std::string& native);
  // Loads the library file and shows it, also when reading it failed part way.
  void OpenLibraryFile(const std::string& path);
  void ShowLibrary();
  void ShowLibraryFields();
  // Remembers the location for the library's next opening, unless it is the one a library shows
  // by itself.
  void SelectLocation(const std::string& name, bool remember = true);
  void ShowLocation(TLocationReader& location);
  // An index without an entry selects and shows nothing.
  void SelectMagazineAt(int index);
  // Empties the magazine edit and the setting rows.
  void ClearMagazine();
  void ClearSettingRows();
  // nullptr shows nothing.
  void ShowMagazine(std::shared_ptr<TMagazineReader> magazine);
  void ShowSettingRow(int row, const std::string& folder, const std::string& file,
                      TSettingLevel folderLevel, TSettingLevel fileLevel);

  void main_menu_open_libraryClick();
  // Asks for a new library file, writes a library to start from there and shows it.
  void main_menu_new_libraryClick();
  // Asks, No being the default, then removes the selected location and its settings and saves the
  // library; never the built-in location.
  void main_menu_l_delete_locationClick();
  void LsMagazineClick();
  void LsMagazineMouseDown(Qt::MouseButton button, const QPoint& point);
  void LsMagazineMenuKey();
  // The list's menu at the point of the list's client area: the entry's, or the empty list's
  // for no entry (index -1).
  void PopUpListMenu(int index, const QPoint& point);
  void CbLocationDropDown();
  // A keystroke after the list was opened makes a listed name current at once.
  void CbLocationChange();
  // Leaving the box makes a listed name current and asks whether to create one that is not
  // listed, unless a click on a location command takes the name to that command.
  void CbLocationExit(Qt::FocusReason reason);

  // The magazine list's commands, each saving the library at once. All but append need a
  // selected entry; append needs a library shown.
  void main_pop_appendClick();
  void main_pop_insertClick();
  void main_pop_deleteClick();
  void main_pop_upClick();
  void main_pop_downClick();
  // Shows the position chooser over the selected entry.
  void main_pop_gotoClick();
  void CbListMagazineChange();

  // The commands on the current magazine; without one they do nothing.
  void main_bt_edit_articleClick();
  void main_bt_edit_dictionaryClick();
  void main_bt_display_destinationClick();
  void main_bt_edit_destinationClick();
  void main_bt_edit_designcssClick();
  // The layout editor on the effective layout style sheet, also an inherited one.
  void main_bt_edit_layoutcssClick();
  void main_bt_execute_magazineClick();
  // Runs every magazine of the list; without magazines it does nothing.
  void main_bt_execute_libraryClick();
  // The program's own files, manuals and pages.
  void main_menu_open_helpClick();
  void main_menu_open_help_webClick();
  void main_menu_official_pageClick();
  void main_menu_emailClick();
  void main_menu_b_settingClick();
  void main_menu_b_developClick();
  void main_menu_e_settingClick();
  void main_menu_e_developClick();
  void main_menu_e_versionClick();
  // The run log; also during a run.
  void main_menu_e_runlogClick();
  // Builds only the magazines whose inputs changed since their last build.
  void main_menu_l_build_changedClick();
  // The version window, modally.
  void main_menu_b_versionClick();
  // The file types with the desktop: registered, then the completion message; removed, then
  // the completion message.
  void main_menu_registryClick();
  void main_menu_del_registryClick();
  void main_menu_quitClick();

  // The settings dialogs. The library's and the new location's need a library shown; editing a
  // location never runs on the built-in one, editing a magazine needs a current magazine.
  void main_bt_edit_libraryClick();
  void main_bt_new_locationClick();
  // Also the double click of CbLocation.
  void main_bt_edit_locationClick();
  // Also main_pop_edit, and the magazine list after adding a magazine.
  void main_bt_edit_magazineClick();

  // Whether an engine run is in progress; the window then takes no command.
  bool Running() const;
  // Quits without asking, as a stop signal asks: a run in progress is stopped at once and the
  // window closes when it has ended.
  void StopAndQuit();

  // The library document, owned for the window's whole life; opening a library reloads it.
  std::unique_ptr<TLibraryReader> Library;
  // The library's one location object once a library is shown; not owned.
  TLocationReader* CurrentLocation = nullptr;
  // An entry of the library's magazine list, shared with it.
  std::shared_ptr<TMagazineReader> CurrentMagazine;

  QLineEdit* EdLibraryName;
  QLineEdit* EdLibraryDescription;
  QLabel* main_lb_valid_argument;
  StringGrid* GdValidArguments;
  QLabel* main_lb_ls_magazine;
  ListBox* LsMagazine;
  QLabel* main_lb_basepath;
  QLineEdit* EdBasePath;
  QLabel* main_lb_library;
  QLineEdit* EdLibrary;
  QPushButton* main_bt_edit_library;
  QLabel* main_lb_location;
  ComboBox* CbLocation;
  QPushButton* main_bt_new_location;
  QPushButton* main_bt_edit_location;
  QLabel* main_lb_magazine;
  QLineEdit* EdMagazine;
  QPushButton* main_bt_edit_magazine;
  QPushButton* main_bt_edit_article;
  QPushButton* main_bt_edit_dictionary;
  QPushButton* main_bt_display_destination;
  QPushButton* main_bt_edit_destination;
  QPushButton* main_bt_edit_layoutcss;
  QPushButton* main_bt_edit_designcss;
  QPushButton* main_bt_execute_magazine;
  QPushButton* main_bt_execute_library;
  ComboBox* CbListMagazine;

  QMenuBar* MainMenu1;
  QMenu* main_menu_file;
  QAction* main_menu_new_library;
  QAction* main_menu_open_library;
  // The libraries opened lately, filled as the File menu opens.
  QMenu* main_menu_recent;
  QAction* main_menu_quit;
  // The commands of the buttons and popup items, each enabled as its button is.
  QMenu* main_menu_library;
  QAction* main_menu_l_library;
  QAction* main_menu_l_new_location;
  QAction* main_menu_l_edit_location;
  QAction* main_menu_l_delete_location;
  QAction* main_menu_l_magazine;
  QAction* main_menu_l_layout;
  QAction* main_menu_l_build_magazine;
  QAction* main_menu_l_build_all;
  QAction* main_menu_l_build_changed;
  QAction* main_menu_l_show_page;
  QMenu* main_menu_builder;
  QAction* main_menu_b_version;
  QAction* main_menu_b_setting;
  QAction* main_menu_b_develop;
  QAction* main_menu_registry;
  QAction* main_menu_del_registry;
  QMenu* main_menu_engine;
  QAction* main_menu_e_version;
  QAction* main_menu_e_setting;
  QAction* main_menu_e_develop;
  QAction* main_menu_e_runlog;
  QMenu* main_menu_help;
  QAction* main_menu_open_help;
  QAction* main_menu_open_help_web;
  QAction* main_menu_official_page;
  QAction* main_menu_email;

  QMenu* PopLsMagazine;
  QAction* main_pop_edit_article;
  QAction* main_pop_edit;
  QAction* main_pop_insert;
  QAction* main_pop_append;
  QAction* main_pop_delete;
  QAction* main_pop_up;
  QAction* main_pop_down;
  QAction* main_pop_goto;
  QMenu* PopLsMagazine2;
  QAction* main_pop_append2;

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  // Coming back to the window shows again whether the current magazine's files are there.
  void changeEvent(QEvent* event) override;
  // A library file dropped on the window opens as the open command opens it.
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  void CreateControls(QWidget* client);
  void CreateMenus();
  QLineEdit* AddEdit(const char* name, QWidget* client, const QRect& place);
  QPushButton* AddButton(const char* name, QWidget* client, const QRect& place);
  QMenu* AddMenu(const char* name, QWidget* parent);
  QAction* AddMenuItem(const char* name, QMenu* menu);
  void ConnectView();
  void ConnectCommands();
  void ConnectSettings();
  void ConnectList();
  void ConnectOpen();
  void ConnectLibraryMenu();
  // The grid and the magazine list take the room of an enlarged window, the rows below the grid
  // move down with it.
  void FollowRoom(QWidget* client);
  // The program's name and version, after the open library's file name.
  void ShowTitle();
  // The items of the Library menu that stand for a button, each with its button.
  std::vector<std::pair<QAction*, QPushButton*>> ButtonItems() const;
  // The path of the code page for a path as the file system spells it; nullopt, after saying so,
  // when the code page cannot hold it: such a path would name another file.
  std::optional<std::string> LibraryPathOf(const std::string& native) const;
  // Where the open dialog starts, native: the folder of the library shown, else of the library
  // opened last, else where the dialog starts by itself.
  std::string OpenDialogFolder() const;
  // The recent libraries' submenu, disabled when none is left.
  void FillRecentMenu();
  // Records a library just opened, a path of the code page, when it is a file.
  void RememberLibrary(const std::string& path);
  // The location chosen last in the library at the path (of the code page), or empty text; and
  // keeping the name as that of the library shown. A store that fails is reported.
  std::string RememberedLocation(const std::string& path) const;
  void KeepLocation(const std::string& name);
  // One library file opens; anything else is refused with one message.
  void OpenDroppedFiles(const QList<QUrl>& urls);
  // The index of the magazine list's selected entry, or -1.
  int SelectedMagazineIndex() const;
  // Asks for a magazine and then for its settings, and puts it in the list at the index once OK
  // has saved them.
  void AddMagazineAt(int index);
  // Runs a change of the magazine list made on the entry at `before`, and then makes the entry at
  // `after` current (none when there is no such entry), so that the highlight is always the
  // magazine that the grid and the commands act on. A change that failed was taken back: the
  // entry at `before` is current again and the failure is raised on. False when the library was
  // read again meanwhile and shows its own current magazine.
  bool ChangeMagazineList(const std::function<void()>& change, int before, int after);
  // Whether a library has been shown, whose lists the commands change.
  bool LibraryShown() const;
  // The name that the new-location command proposes; nullopt for a typed one that the code page
  // cannot hold.
  std::optional<std::string> ProposedLocationName() const;
  // Tells the user, appends the name to the library's locations and makes it the current one.
  void CreateLocation(const std::string& name);
  // Whether the user wants the name, which is not listed, created: a name that cannot be a
  // location's, or that the code page cannot hold (nullopt), is refused, otherwise the question of
  // that language key asks. A refusal or No puts the box back to the current location.
  bool ConfirmNewLocation(const std::optional<std::string>& name, const char* question);
  // The box shows the current location again, in place of what was typed.
  void ShowCurrentLocationText();
  // The slot of a command: guarded, and refused while an engine run is in progress.
  std::function<void()> Command(std::function<void()> handler);
  // The current magazine while it is an entry of the list, else nullptr.
  std::shared_ptr<TMagazineReader> ListedMagazine() const;
  // Whether the entry of that row holds the current magazine.
  bool HoldsCurrentMagazine(int row) const;
  // Looks for the entry of the current magazine when the one known no longer holds it.
  void FindCurrentEntry();
  // The same for a command on its files: one whose file could not be read raises the error
  // that says so.
  std::shared_ptr<TMagazineReader> CommandMagazine() const;
  // Enables the commands that need a current magazine, or magazines, when there are; called on
  // every change of the list or of the current magazine, it keeps currentEntry_ up to date.
  void UpdateCommands();
  // The text of the location box, with the exact bytes of the entry it shows; nullopt for a typed
  // text that the code page cannot hold.
  std::optional<std::string> LocationText() const;
  // Library.Dir + the path, to the editor or the default handler.
  void EditInLibrary(const std::string& path) const;
  void OpenInLibrary(const std::string& path) const;

  FormComponents components_;
  // The client area's components for the font, and the room of an enlarged window.
  std::optional<DesignPlaces> places_;
  // Fills and marks GdValidArguments.
  std::optional<ArgumentGrid> grid_;
  // The items of CbLocation and LsMagazine, handed to the library.
  std::optional<ItemStrings> locationItems_;
  std::optional<ItemStrings> magazineItems_;
  // The entry of LsMagazine last found holding CurrentMagazine, so that ListedMagazine() needs no
  // search of the list; it follows the entry's moves and is invalid once the entry is gone.
  QPersistentModelIndex currentEntry_;
  // The engine runs and the marks of their results on LsMagazine.
  std::optional<RunSession> runs_;
  CommandLine commandLine_;
  bool shown_ = false;
  // Counts the showings of a library, so that a change of the list knows when the library was
  // read again under it.
  unsigned libraryShows_ = 0;
  std::unique_ptr<TIniFileReader> iniReader_;
  std::unique_ptr<TExecuter> executer_;
  std::unique_ptr<TRegReader> regReader_;
};

extern TFrmMain* FrmMain;
