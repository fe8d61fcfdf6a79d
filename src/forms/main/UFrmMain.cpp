/*
 * Builds the main window, its controls, menus and keys, starts the program's services when the
 * window is first shown, and handles its closing. The constructor makes the controls first, then
 * the helpers that refer to them, and connects the handlers after that. Settings, executer and
 * registry reader wait for showEvent, whose FormShow creates them, translates the windows and
 * opens a library named on the command line. A handler wrapped by Command does nothing during a
 * run, and closeEvent then keeps the window open and asks about stopping.
 */
#include "forms/main/UFrmMain.h"

#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QKeySequence>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <utility>

#include "documents/ULibraryReader.h"
#include "external/UExecuter.h"
#include "external/URegReader.h"
#include "forms/Colors.h"
#include "forms/EventHandler.h"
#include "forms/QtTranslations.h"
#include "forms/WindowFont.h"
#include "forms/Windows.h"
#include "forms/about/UFrmVersion.h"
#include "forms/controls/ComboBox.h"
#include "forms/controls/ListBox.h"
#include "forms/controls/StringGrid.h"
#include "forms/layout/UFrmEditLayout.h"
#include "platform/CodePage.h"
#include "platform/ErrorReport.h"
#include "platform/Paths.h"
#include "platform/UiService.h"
#include "settings/UIniFileReader.h"

// The constructor does not set this pointer, so code that runs during construction must not rely
// on it.
TFrmMain* FrmMain = nullptr;

namespace {

constexpr int kItemHeight = 12;

}  // namespace

// The order of the steps matters. CreateControls fills the pointers that the item lists, the runs
// and FollowRoom dereference, and CreateMenus needs the run buttons and the magazine list for
// their keys. FormCreate makes the library before any handler is connected that could ask for it.
// The window offers itself as document host last, when it is complete.
TFrmMain::TFrmMain(CommandLine commandLine)
    : components_(this), commandLine_(std::move(commandLine)) {
  setObjectName(QStringLiteral("FrmMain"));
  setWindowTitle(objectName());
  // CustomizeWindowHint switches off the default title bar set, so only the hints listed here
  // apply; the maximize button is not among them.
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                 Qt::WindowCloseButtonHint);
  auto* client = new QWidget(this);
  const QSize design(693, 483);
  client->resize(design);
  setCentralWidget(client);
  CreateControls(client);
  CreateMenus();
  // Each list keeps a reference to its control's model. Giving the control another model later
  // would leave the list working on the old one.
  locationItems_.emplace(*CbLocation->model());
  magazineItems_.emplace(*LsMagazine->model());
  runs_.emplace(*this, *LsMagazine, *this);
  // The window may be enlarged, never made smaller than its client area at its font.
  places_.emplace(*client, design, false);
  FollowRoom(client);
  layout()->setSizeConstraint(QLayout::SetMinimumSize);
  move(161, 86);
  FormCreate();
  ConnectView();
  ConnectCommands();
  ConnectSettings();
  ConnectList();
  ConnectOpen();
  ConnectLibraryMenu();
  SetDocumentHost(this);
}

TFrmMain::~TFrmMain() {
  // The controls die after the fields that their handlers use, and signal while they do.
  for (QObject* child : findChildren<QObject*>()) child->disconnect(this);
  // Each global is cleared only if it still points to this window's own object, so a replacement
  // set by other code stays. This has to happen here: the members die right after this body, and
  // the globals would then dangle.
  if (HasDocumentHost() && &Host() == this) SetDocumentHost(nullptr);
  if (RegReader == regReader_.get()) RegReader = nullptr;
  if (Executer == executer_.get()) Executer = nullptr;
  if (IniReader == iniReader_.get()) IniReader = nullptr;
}

// The name serves both as the component's name and as the text shown until a real value arrives.
// The field is read-only but takes the focus on a click, so its text can be selected and copied,
// while Tab passes it by.
QLineEdit* TFrmMain::AddEdit(const char* name, QWidget* client, const QRect& place) {
  auto* edit = components_.Add(new QLineEdit(QString::fromLatin1(name), client), name);
  edit->setGeometry(place);
  edit->setReadOnly(true);
  edit->setFocusPolicy(Qt::ClickFocus);
  SetValueBackground(edit);
  return edit;
}

// Buttons made here are left out of the Tab order by ClickFocus; CreateControls gives the command
// buttons StrongFocus afterwards.
QPushButton* TFrmMain::AddButton(const char* name, QWidget* client, const QRect& place) {
  auto* button = components_.Add(new QPushButton(QString::fromLatin1(name), client), name);
  button->setGeometry(place);
  button->setFocusPolicy(Qt::ClickFocus);
  return button;
}

void TFrmMain::CreateControls(QWidget* client) {
  EdLibraryName = AddEdit("EdLibraryName", client, QRect(16, 4, 221, 20));
  EdLibraryDescription = AddEdit("EdLibraryDescription", client, QRect(240, 4, 437, 20));
  main_lb_valid_argument = components_.AddLabel("main_lb_valid_argument", client, QPoint(16, 36),
                                                "main_lb_valud_argument");
  // The grid is a child of the client area, which deletes it; grid_ only wraps it and
  // GdValidArguments points to the same widget.
  grid_.emplace(client);
  GdValidArguments = components_.Add(grid_->Grid(), "GdValidArguments");
  GdValidArguments->setGeometry(16, 52, 513, 229);
  SetValueBackground(GdValidArguments);
  main_lb_ls_magazine = components_.AddLabel("main_lb_ls_magazine", client, QPoint(540, 36));
  LsMagazine = components_.Add(new ListBox(kItemHeight, client), "LsMagazine");
  LsMagazine->setGeometry(536, 52, 141, 425);
  SetValueBackground(LsMagazine);
  main_lb_basepath = components_.AddLabel("main_lb_basepath", client, QPoint(16, 288));
  EdBasePath = AddEdit("EdBasePath", client, QRect(16, 304, 349, 20));
  main_lb_library = components_.AddLabel("main_lb_library", client, QPoint(16, 336));
  EdLibrary = AddEdit("EdLibrary", client, QRect(16, 352, 301, 20));
  main_bt_edit_library = AddButton("main_bt_edit_library", client, QRect(324, 352, 41, 21));
  main_lb_location = components_.AddLabel("main_lb_location", client, QPoint(16, 384));
  CbLocation = components_.Add(new ComboBox(kItemHeight, client), "CbLocation");
  CbLocation->setGeometry(16, 400, 253, 20);
  CbLocation->setFocusPolicy(Qt::ClickFocus);
  CbLocation->addItems({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
  CbLocation->setEditText(QStringLiteral("CbLocation"));
  SetValueBackground(CbLocation);
  main_bt_new_location = AddButton("main_bt_new_location", client, QRect(276, 400, 41, 21));
  main_bt_edit_location = AddButton("main_bt_edit_location", client, QRect(324, 400, 41, 21));
  main_lb_magazine = components_.AddLabel("main_lb_magazine", client, QPoint(16, 432));
  EdMagazine = AddEdit("EdMagazine", client, QRect(16, 448, 301, 20));
  main_bt_edit_magazine = AddButton("main_bt_edit_magazine", client, QRect(324, 448, 41, 21));
  components_.AddRow(main_lb_valid_argument, GdValidArguments);
  components_.AddRow(main_lb_ls_magazine, LsMagazine);
  components_.AddRow(main_lb_basepath, EdBasePath);
  components_.AddRow(main_lb_library, EdLibrary, {main_bt_edit_library});
  components_.AddRow(main_lb_location, CbLocation, {main_bt_new_location, main_bt_edit_location});
  components_.AddRow(main_lb_magazine, EdMagazine, {main_bt_edit_magazine});

  // The command buttons, the only controls besides the magazine list that the Tab key visits.
  const std::pair<QPushButton**, const char*> commands[] = {
      {&main_bt_edit_article, "main_bt_edit_article"},
      {&main_bt_edit_dictionary, "main_bt_edit_dictionary"},
      {&main_bt_display_destination, "main_bt_display_destination"},
      {&main_bt_edit_destination, "main_bt_edit_destination"},
      {&main_bt_edit_layoutcss, "main_bt_edit_layoutcss"},
      {&main_bt_edit_designcss, "main_bt_edit_designcss"},
      {&main_bt_execute_magazine, "main_bt_execute_magazine"},
      {&main_bt_execute_library, "main_bt_execute_library"}};
  QWidget* previous = nullptr;
  int top = 288;
  // The eight buttons stand 24 apart from 288 to 456, so the last one ends at 456 + 21 = 477,
  // level with the magazine list (52 + 425). The table holds the addresses of the fields, so each
  // pass also sets the member itself. Each button is chained behind the previous one, which makes
  // the table's order the Tab order.
  for (auto [field, name] : commands) {
    QPushButton* button = AddButton(name, client, QRect(392, top, 137, 21));
    button->setFocusPolicy(Qt::StrongFocus);
    if (previous) setTabOrder(previous, button);
    previous = *field = button;
    top += 24;
  }
  LsMagazine->setFocusPolicy(Qt::StrongFocus);
  // After the loop, previous is the last command button, so the list comes next for the Tab key.
  setTabOrder(previous, LsMagazine);

  // This is the list's position chooser. It starts as a child of the client area and is moved into
  // the list by FormCreate.
  CbListMagazine = components_.Add(new ComboBox(kItemHeight, client), "CbListMagazine");
  CbListMagazine->setGeometry(540, 208, 133, 20);
  CbListMagazine->setFocusPolicy(Qt::ClickFocus);
  SetValueBackground(CbListMagazine);
}

void TFrmMain::FollowRoom(QWidget* client) {
  places_->SetFollow(EdLibraryDescription, {.width = true});
  places_->SetFollow(GdValidArguments, {.width = true, .height = true});
  places_->SetFollow(main_lb_ls_magazine, {.left = true});
  places_->SetFollow(LsMagazine, {.left = true, .height = true});
  // QRect::bottom() is the last row inside the rectangle, in the design 52 + 229 - 1 = 280. The
  // controls from 288 down therefore follow with their top, making way for the grid as it grows in
  // height, while those above keep their top. The chooser, still a direct child of the client area
  // here, lies at 208 and is passed over too.
  const int gridBottom = GdValidArguments->geometry().bottom();
  for (QWidget* component : client->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
    if (component->y() > gridBottom && component != LsMagazine)
      places_->SetFollow(component, {.top = true});
  // Following resizes only the grid's frame. Its rows and columns are no widgets with a follow
  // rule of their own, so they are given the scale and the width of the room here.
  places_->placed = [this](double scale, QSize room) {
    GdValidArguments->ScaleCells(scale, room.width());
  };
}

// The parent decides where the menu appears: in the menu bar, or as a submenu of another menu.
// With any other parent, as with the two pop-up menus made for the window, it is owned but
// attached nowhere and has to be opened by code.
QMenu* TFrmMain::AddMenu(const char* name, QWidget* parent) {
  auto* menu = components_.Add(new QMenu(QString::fromLatin1(name), parent), name);
  if (auto* bar = qobject_cast<QMenuBar*>(parent)) bar->addMenu(menu);
  if (auto* above = qobject_cast<QMenu*>(parent)) above->addMenu(menu);
  return menu;
}

// The window owns the action, because QMenu::addAction(QAction*) does not take ownership. The same
// action can thus be added to another widget as well, as main_pop_edit is.
QAction* TFrmMain::AddMenuItem(const char* name, QMenu* menu) {
  auto* item = components_.Add(new QAction(QString::fromLatin1(name), this), name);
  menu->addAction(item);
  return item;
}

void TFrmMain::CreateMenus() {
  // QMainWindow creates its menu bar on the first call of menuBar().
  MainMenu1 = components_.Add(menuBar(), "MainMenu1");
  main_menu_file = AddMenu("main_menu_file", MainMenu1);
  main_menu_new_library = AddMenuItem("main_menu_new_library", main_menu_file);
  main_menu_open_library = AddMenuItem("main_menu_open_library", main_menu_file);
  main_menu_recent = AddMenu("main_menu_recent", main_menu_file);
  main_menu_quit = AddMenuItem("main_menu_quit", main_menu_file);
  main_menu_library = AddMenu("main_menu_library", MainMenu1);
  main_menu_l_library = AddMenuItem("main_menu_l_library", main_menu_library);
  main_menu_l_new_location = AddMenuItem("main_menu_l_new_location", main_menu_library);
  main_menu_l_edit_location = AddMenuItem("main_menu_l_edit_location", main_menu_library);
  main_menu_l_delete_location = AddMenuItem("main_menu_l_delete_location", main_menu_library);
  main_menu_library->addSeparator();
  main_menu_l_magazine = AddMenuItem("main_menu_l_magazine", main_menu_library);
  main_menu_l_layout = AddMenuItem("main_menu_l_layout", main_menu_library);
  main_menu_l_build_magazine = AddMenuItem("main_menu_l_build_magazine", main_menu_library);
  main_menu_l_build_all = AddMenuItem("main_menu_l_build_all", main_menu_library);
  main_menu_l_build_changed = AddMenuItem("main_menu_l_build_changed", main_menu_library);
  main_menu_l_show_page = AddMenuItem("main_menu_l_show_page", main_menu_library);
  main_menu_builder = AddMenu("main_menu_builder", MainMenu1);
  main_menu_b_version = AddMenuItem("main_menu_b_version", main_menu_builder);
  main_menu_b_setting = AddMenuItem("main_menu_b_setting", main_menu_builder);
  main_menu_b_develop = AddMenuItem("main_menu_b_develop", main_menu_builder);
  main_menu_registry = AddMenuItem("main_menu_registry", main_menu_builder);
  main_menu_del_registry = AddMenuItem("main_menu_del_registry", main_menu_builder);
  main_menu_engine = AddMenu("main_menu_engine", MainMenu1);
  main_menu_e_version = AddMenuItem("main_menu_e_version", main_menu_engine);
  main_menu_e_setting = AddMenuItem("main_menu_e_setting", main_menu_engine);
  main_menu_e_develop = AddMenuItem("main_menu_e_develop", main_menu_engine);
  main_menu_e_runlog = AddMenuItem("main_menu_e_runlog", main_menu_engine);
  main_menu_help = AddMenu("main_menu_help", MainMenu1);
  main_menu_open_help = AddMenuItem("main_menu_open_help", main_menu_help);
  main_menu_open_help_web = AddMenuItem("main_menu_open_help_web", main_menu_help);
  main_menu_official_page = AddMenuItem("main_menu_official_page", main_menu_help);
  main_menu_email = AddMenuItem("main_menu_email", main_menu_help);

  PopLsMagazine = AddMenu("PopLsMagazine", this);
  main_pop_edit_article = AddMenuItem("main_pop_edit_article", PopLsMagazine);
  main_pop_edit = AddMenuItem("main_pop_edit", PopLsMagazine);
  main_pop_insert = AddMenuItem("main_pop_insert", PopLsMagazine);
  main_pop_append = AddMenuItem("main_pop_append", PopLsMagazine);
  main_pop_delete = AddMenuItem("main_pop_delete", PopLsMagazine);
  main_pop_up = AddMenuItem("main_pop_up", PopLsMagazine);
  main_pop_down = AddMenuItem("main_pop_down", PopLsMagazine);
  main_pop_goto = AddMenuItem("main_pop_goto", PopLsMagazine);
  PopLsMagazine2 = AddMenu("PopLsMagazine2", this);
  main_pop_append2 = AddMenuItem("main_pop_append2", PopLsMagazine2);

  // The menus show the keys beside their items.
  const std::pair<QAction*, QKeySequence> keys[] = {
      {main_menu_new_library, QKeySequence(Qt::CTRL | Qt::Key_N)},
      {main_menu_open_library, QKeySequence(Qt::CTRL | Qt::Key_O)},
      {main_menu_quit, QKeySequence(Qt::CTRL | Qt::Key_Q)},
      {main_menu_open_help, QKeySequence(Qt::Key_F1)},
  };
  for (const auto& [item, key] : keys) item->setShortcut(key);
  // Enter on the list's entry opens its settings; only the list hears it.
  main_pop_edit->setShortcuts({QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)});
  main_pop_edit->setShortcutContext(Qt::WidgetShortcut);
  // A widget shortcut fires only while a widget that holds the action has the focus, so being in
  // the pop-up menu is not enough; the list itself must hold it.
  LsMagazine->addAction(main_pop_edit);
  // The run buttons' keys work anywhere in the window, as the buttons do when they are enabled.
  const std::pair<QPushButton*, QKeySequence> buttonKeys[] = {
      {main_bt_execute_magazine, QKeySequence(Qt::Key_F5)},
      {main_bt_execute_library, QKeySequence(Qt::SHIFT | Qt::Key_F5)},
  };
  for (const auto& [button, key] : buttonKeys) {
    // These actions stand in no menu, so they are added to the window: an action that no widget
    // holds never fires its shortcut. Going through click() means that a disabled button ignores
    // its key too, with no second check to keep in step.
    auto* action = new QAction(this);
    action->setShortcut(key);
    addAction(action);
    connect(action, &QAction::triggered, button, &QPushButton::click);
  }
}

void TFrmMain::FormCreate() {
  Library = std::make_unique<TLibraryReader>();
  // setParent puts the widget at the viewport's corner and hides it, so the position given in
  // CreateControls no longer counts and the chooser must be placed anew before it is shown. As a
  // child of the viewport it takes coordinates relative to the list's visible area.
  CbListMagazine->setParent(LsMagazine->viewport());
  CbListMagazine->hide();
}

void TFrmMain::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  // Qt sends a show event each time the window is shown, but start-up must run once. The flag is
  // set before FormShow, so neither a show event arriving during start-up nor an error in it leads
  // to a second run.
  if (shown_) return;
  shown_ = true;
  platform::Guarded([this] { FormShow(); });
}

void TFrmMain::FormShow() {
  // IniReader comes first because the locale, the font and the captions below are read through it.
  // An error that is not guarded on its own leaves FormShow at that point and skips the rest,
  // including the opening of the library.
  iniReader_ = std::make_unique<TIniFileReader>(commandLine_.ProgramFile);
  IniReader = iniReader_.get();
  executer_ = std::make_unique<TExecuter>();
  Executer = executer_.get();
  regReader_ = std::make_unique<TRegReader>();
  RegReader = regReader_.get();
  UseQtTranslations(IniReader->LanguageFile->ReadString("Language", "QtLocale", ""));
  // The font is set ahead of the translation because Translate fits the controls to their places,
  // and that should happen with the final font.
  UseWindowFont(IniReader->LanguageFile->ReadString("Language", "FontFamily", ""),
                IniReader->LanguageFile->ReadString("Language", "FontPixels", ""),
                IniReader->ReadSetting(ProgramSetting::FontSize));
  for (const WindowRow& window : Windows()) TranslateWindow(window);
  // An error while the version window is filled is reported, and start-up goes on.
  platform::Guarded([] { FrmVersion->FillVersionInfo(); });
  // The program folder is a text of the code page only once the settings have named it.
  const std::string appDir = IniReader->ProgramFolder();
  // Cutting at the last delimiter gives the form that SetBaseFolder asks for: a program folder of
  // "C:\App\" has it at index 6, so the first six characters, "C:\App", remain.
  FrmEditLayout->SetBaseFolder(appDir.substr(0, platform::LastDelimiter(appDir)));
  // The first argument names a library to open, relative to the current folder; further
  // arguments are ignored.
  if (!commandLine_.Arguments.empty()) OpenNativeLibrary(commandLine_.Arguments.front());
}

// TranslateForm must run first: the chooser's accessible name is taken from the translated text of
// main_pop_goto, and the places are fitted once the new texts are in. IniReader has to exist, so
// this cannot be called before FormShow has made it.
void TFrmMain::Translate() {
  IniReader->TranslateForm(components_);
  grid_->Translate();
  // The fields without a label of their own are named as the library dialog labels them, the
  // list's position chooser as the menu item that opens it.
  const std::pair<QWidget*, const char*> unlabelled[] = {
      {EdLibraryName, "uplib_lb_name"}, {EdLibraryDescription, "uplib_lb_description"}};
  for (const auto& [field, key] : unlabelled)
    field->setAccessibleName(
        WithoutMnemonic(platform::ToUnicode(IniReader->ReadCaption(key, key))));
  CbListMagazine->setAccessibleName(WithoutMnemonic(main_pop_goto->text()));
  places_->Fit();
  ShowTitle();
}

// With the name "Maker", version "2.1" and an open file "news.lib", the application title is
// "Maker v2.1" and the window title "news.lib – Maker v2.1"; without a file name both are the
// same. It reads the open library's file name, so it has to be called again when that changes.
void TFrmMain::ShowTitle() {
  const std::string title =
      IniReader->ReadVersionInfo("appliname") + " v" + IniReader->ReadVersionInfo("version");
  platform::SetApplicationTitle(title);
  // Two windows on two libraries are told apart by the file's name.
  const QString file = platform::ToUnicode(Library->FileName);
  setWindowTitle(file.isEmpty() ? platform::ToUnicode(title)
                                : file + QStringLiteral(" – ") + platform::ToUnicode(title));
}

// Opens nothing: it hands out the library that is open now. FormCreate makes Library in the
// constructor, so there is an object to refer to even before a file is opened.
TLibraryReader& TFrmMain::OpenLibrary() { return *Library; }

// The plain pointer gives the caller no hold on the location, unlike SelectedMagazine, whose
// shared pointer keeps the magazine alive for as long as the caller holds it.
TLocationReader* TFrmMain::SelectedLocation() { return CurrentLocation; }

std::shared_ptr<TMagazineReader> TFrmMain::SelectedMagazine() { return CurrentMagazine; }

void TFrmMain::LibraryReloaded() { ShowLibrary(); }

// The test for a run is made each time the handler is called, not when it is wrapped. A command
// that comes during a run is dropped silently, not queued for later. The closure holds this
// window's pointer, so it must not be called after the window is gone.
std::function<void()> TFrmMain::Command(std::function<void()> handler) {
  return EventHandler([this, handler = std::move(handler)] {
    if (!runs_->Running()) handler();
  });
}

// Quitting goes through close(), so closeEvent and its test for a run apply here as they do to the
// close box.
void TFrmMain::main_menu_quitClick() { close(); }

void TFrmMain::closeEvent(QCloseEvent* event) {
  if (runs_->Running()) {
    // The event is refused before the question is put, so the window stays open at first whatever
    // the answer, and also if asking fails with an error.
    event->ignore();
    platform::Guarded([this] { runs_->AskToStopAndQuit(); });
    return;
  }
  event->accept();
  // Closing the main window ends the program, whatever other window is open.
  QCoreApplication::quit();
}
