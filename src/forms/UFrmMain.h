#pragma once

#include <QMainWindow>
#include <memory>

#include "forms/CommandLine.h"
#include "forms/UFormComponents.h"

class QAction;
class QLabel;
class QLineEdit;
class QMenu;
class QMenuBar;
class QPushButton;
class TComboBox;
class TExecuter;
class TIniFileReader;
class TLibraryReader;
class TListBox;
class TStringGrid;

// The main window: the open library, its locations and magazines, the effective settings of
// the selected magazine, and the commands.
class TFrmMain : public QMainWindow {
 public:
  explicit TFrmMain(TCommandLine commandLine);
  ~TFrmMain() override;

  // The creation step, run by the constructor.
  void FormCreate();
  // The show step, run when the window is first shown.
  void FormShow();
  // The captions, grid headings and title from the language and version files.
  void Translate();

  void main_menu_quitClick();

  // The library document, owned for the window's whole life; opening a library reloads it.
  std::unique_ptr<TLibraryReader> Library;

  QLineEdit* EdLibraryName;
  QLineEdit* EdLibraryDescription;
  QLabel* main_lb_valid_argument;
  TStringGrid* GdValidArguments;
  QLabel* main_lb_ls_magazine;
  TListBox* LsMagazine;
  QLabel* main_lb_basepath;
  QLineEdit* EdBasePath;
  QLabel* main_lb_library;
  QLineEdit* EdLibrary;
  QPushButton* main_bt_edit_library;
  QLabel* main_lb_location;
  TComboBox* CbLocation;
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
  TComboBox* CbListMagazine;

  QMenuBar* MainMenu1;
  QMenu* main_menu_file;
  QAction* main_menu_open_library;
  QAction* main_menu_quit;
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

 private:
  void CreateControls(QWidget* client);
  void CreateMenus();
  QLineEdit* AddEdit(const char* name, QWidget* client, const QRect& place);
  QLabel* AddLabel(const char* name, const char* caption, QWidget* client, QPoint place);
  QPushButton* AddButton(const char* name, QWidget* client, const QRect& place);
  QMenu* AddMenu(const char* name, QWidget* parent);
  QAction* AddMenuItem(const char* name, QMenu* menu);

  TFormComponents Components;
  TCommandLine commandLine_;
  bool shown_ = false;
  std::unique_ptr<TIniFileReader> iniReader_;
  std::unique_ptr<TExecuter> executer_;
};

extern TFrmMain* FrmMain;
