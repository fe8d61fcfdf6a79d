/*
 * Drives the program's windows with keys alone, or nearly so, and checks where the focus goes,
 * which window or menu opens and what gets built. The Keyboard fixture writes a library, a
 * language file and a shell script as engine into a folder, and each test calls Start itself,
 * after preparing whatever the program must find at start-up. Builds are seen through runs.txt, to
 * which the script appends. The parameterised fixtures repeat tests for two languages, two menu
 * keys and three palettes; the last of these also checks the contrast of texts.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QStyle>
#include <QTableWidget>
#include <QTest>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "ProgramStart.h"
#include "WhileModal.h"
#include "forms/Colors.h"
#include "forms/FormComponents.h"
#include "forms/Windows.h"
#include "forms/controls/ComboBox.h"
#include "forms/controls/ListBox.h"
#include "forms/controls/StringGrid.h"
#include "forms/main/UFrmMain.h"
#include "forms/settings/UFrmUpdateLibrary.h"
#include "forms/settings/UFrmUpdateMagazine.h"

namespace {

// Records the article it builds in the library folder.
const char* const kEngine = "printf '%s\\n' \"$4\" >> runs.txt\n";

// The order of the two File.Magazine lines matters: the tests count on Spring at index 0 of the
// list and Autumn at index 1.
const char* const kLibrary =
    "Name=Keys\r\nDir.Magazine=magazine\\\r\nDefault.Dir.Article=article\\\r\n"
    "Default.Dir.Destination=public\\\r\nDefault.File.Dictionary=dictionary.txt\r\n"
    "Default.File.Cover=cover.html\r\nDefault.File.Page=page.html\r\n"
    "File.Magazine=spring.pmg\r\nFile.Magazine=autumn.pmg\r\n";

// The program on a library of two magazines, in the language of a language file of the program.
class Keyboard : public testing::Test {
 protected:
  // A fatal assertion leaves only this function, so callers wrap the call in
  // ASSERT_NO_FATAL_FAILURE; otherwise they would go on with windows that may not be there.
  void Start(const char* languageFile = "English.lng") {
    // PerlPath names the shell, so engine.sh runs as a shell script. Lang always names test.lng,
    // and the language is chosen by what is copied into that file below.
    folder.dir.Write("PelorinWebBuilder.ini",
                     "[PelorinWebBuilder]\r\nLang=test.lng\r\nPerlPath=/bin/sh\r\n"
                     "Engine=engine.sh\r\n");
    folder.dir.Write("test.lng", ReadBytes(std::string(PWB_APPDIR "/") + languageFile));
    folder.dir.Write("engine.sh", kEngine);
    folder.dir.Write("lib/library.plb", kLibrary);
    folder.dir.Write("lib/magazine/spring.pmg", "Name=Spring\r\nFile.Article=spring.txt\r\n");
    folder.dir.Write("lib/magazine/autumn.pmg", "Name=Autumn\r\nFile.Article=autumn.txt\r\n");
    folder.WriteVersion("appliname=A\r\nversion=1\r\n");
    folder.Start({folder.dir.Path() + "lib/library.plb"});
    ASSERT_TRUE(folder.Show()) << testing::PrintToString(folder.ui.Messages());
    // Qt reports a focus widget only in the active window, so the tests of focus need this wait.
    FrmMain->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(FrmMain));
  }

  // One line for each build, in the order they ran; empty when the engine has not run yet.
  std::string Runs() {
    const std::string path = folder.dir.Path() + "lib/runs.txt";
    return std::filesystem::exists(path) ? ReadBytes(path) : "";
  }

  ProgramStart folder;
};

// The program's own components that a user acts on: Qt's parts inside them have no name.
bool IsControl(QWidget* widget) {
  const QString name = widget->objectName();
  // Qt does name some inner parts, such as the line edit of a spin box, with the prefix qt_; they
  // are passed over like the unnamed ones.
  if (name.isEmpty() || name.startsWith(QStringLiteral("qt_"))) return false;
  return qobject_cast<QAbstractButton*>(widget) || qobject_cast<QLineEdit*>(widget) ||
         qobject_cast<QComboBox*>(widget) || qobject_cast<QAbstractItemView*>(widget) ||
         qobject_cast<QPlainTextEdit*>(widget) || qobject_cast<QAbstractSpinBox*>(widget);
}

// Asks the interface that a screen reader would ask, so a name that Qt takes from a label's buddy
// counts as well as one set on the widget. A widget without an interface gives an empty name,
// which the test reports.
QString AccessibleName(QWidget* widget) {
  QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(widget);
  return accessible ? accessible->text(QAccessible::Name) : QString();
}

std::vector<QWidget*> Controls(QWidget* window) {
  std::vector<QWidget*> controls;
  for (QWidget* widget : window->findChildren<QWidget*>())
    if (IsControl(widget)) controls.push_back(widget);
  return controls;
}

struct Language {
  const char* file;
  // A row's button as a screen reader announces it, in that language.
  const char* dictionaryEditButton;
};

// GoogleTest finds this by overload and prints the file name for a parameter; without it a failure
// would show the bytes of the struct.
void PrintTo(const Language& c, std::ostream* out) { *out << c.file; }

class KeyboardLanguage : public Keyboard, public testing::WithParamInterface<Language> {};

TEST_P(KeyboardLanguage, EveryControlOfEveryWindowHasAName) {
  ASSERT_NO_FATAL_FAILURE(Start(GetParam().file));
  TranslateWaitingWindows();
  for (const WindowRow& row : Windows()) {
    // Made anew for each window: two buttons may share a name only if they are in different
    // windows.
    std::map<QString, QString> buttons;  // name -> component
    for (QWidget* control : Controls(row.widget())) {
      const QString name = AccessibleName(control);
      EXPECT_FALSE(name.trimmed().isEmpty())
          << row.name << " " << control->objectName().toStdString();
      // An ampersand here would be a mnemonic mark that was not taken out of the caption.
      EXPECT_FALSE(name.contains(QLatin1Char('&'))) << name.toStdString();
      // Fields and lists need only a name; buttons must also be told apart by it.
      if (!qobject_cast<QAbstractButton*>(control)) continue;
      // When the name is taken, emplace changes nothing and returns the earlier entry, so the
      // message can name both components.
      auto [at, added] = buttons.emplace(name, control->objectName());
      EXPECT_TRUE(added) << row.name << ": " << control->objectName().toStdString() << " and "
                         << at->second.toStdString() << " are both \"" << name.toStdString()
                         << "\"";
    }
  }
  EXPECT_EQ(AccessibleName(FrmUpdateLibrary->Button("uplib_bt_edit_dictionary")),
            QString::fromUtf8(GetParam().dictionaryEditButton));
}

// Every label that names a control marks a mnemonic, and one key of a window leads to one place:
// only buttons of the same caption share one, and Alt+key visits them in turn.
TEST_P(KeyboardLanguage, EveryLabelOfAControlHasAMnemonicOfItsOwn) {
  ASSERT_NO_FATAL_FAILURE(Start(GetParam().file));
  TranslateWaitingWindows();
  for (const WindowRow& row : Windows()) {
    // Holds the first caption that claimed each key. Two buttons "&Edit" both claim Alt+E with the
    // caption "Edit" and pass; an "&Exit" beside them would claim the same key with another
    // caption and fail.
    std::map<QKeySequence, QString> captions;
    auto claim = [&](const QString& caption, const QString& component) {
      const QKeySequence key = QKeySequence::mnemonic(caption);
      // A caption without a mnemonic takes no key. For labels that is already reported before the
      // claim; buttons and menus may go without one.
      if (key.isEmpty()) return;
      auto [at, added] = captions.emplace(key, WithoutMnemonic(caption));
      EXPECT_TRUE(added || at->second == WithoutMnemonic(caption))
          << row.name << ": " << key.toString().toStdString() << " is " << at->second.toStdString()
          << " and " << component.toStdString();
    };
    QWidget* window = row.widget();
    for (QLabel* label : window->findChildren<QLabel*>()) {
      // A label without a buddy leads nowhere, and a buddy that takes no focus cannot be reached
      // by a key, so neither needs a mnemonic.
      if (!label->buddy() || label->buddy()->focusPolicy() == Qt::NoFocus) continue;
      EXPECT_FALSE(QKeySequence::mnemonic(label->text()).isEmpty())
          << row.name << " " << label->objectName().toStdString();
      claim(label->text(), label->objectName());
    }
    for (QAbstractButton* button : window->findChildren<QAbstractButton*>())
      claim(button->text(), button->objectName());
    // The titles on the menu bar answer to Alt+key in the same window, so they compete with its
    // labels and buttons. The items inside the menus are not claimed.
    if (auto* main = qobject_cast<QMainWindow*>(window))
      for (QAction* menu : main->menuBar()->actions()) claim(menu->text(), menu->text());
  }
}

INSTANTIATE_TEST_SUITE_P(Languages, KeyboardLanguage,
                         testing::Values(Language{"English.lng", "Edit: Dictionary file"},
                                         Language{"Japanese.lng", "編集: 辞書ファイル"}),
                         [](const testing::TestParamInfo<Language>& test) {
                           // GoogleTest allows only letters, digits and underscores in these
                           // names, so the cut must fall before the dot: "English.lng" gives
                           // "English" and "Japanese.lng" gives "Japanes".
                           return std::string(test.param.file).substr(0, 7);
                         });

TEST_F(Keyboard, AltAndALabelsMnemonicMoveTheFocusToItsControl) {
  ASSERT_NO_FATAL_FAILURE(Start());
  // Counted so that the test cannot pass by finding no labels to try.
  int labels = 0;
  for (QLabel* label : FrmMain->findChildren<QLabel*>()) {
    // The grid takes no focus: it is read with the mouse's tips.
    if (!label->buddy() || label->buddy()->focusPolicy() == Qt::NoFocus) continue;
    ++labels;
    // Each round starts from the same button, so that the focus has to be moved by this label's
    // key and is not left over from the round before.
    FrmMain->main_bt_edit_article->setFocus();
    const QKeySequence key = QKeySequence::mnemonic(label->text());
    ASSERT_FALSE(key.isEmpty()) << label->objectName().toStdString();
    QTest::keyClick(FrmMain, key[0].key(), key[0].keyboardModifiers());
    EXPECT_EQ(QApplication::focusWidget(), label->buddy()) << label->objectName().toStdString();
  }
  EXPECT_GE(labels, 5);
  // The location is chosen from its box by the arrow keys.
  ASSERT_EQ(QApplication::focusWidget(), FrmMain->findChild<QLabel*>("main_lb_magazine")->buddy());
  // This compares with the box itself and not with the label's buddy, so a label tied to the wrong
  // control fails here though it passes the loop.
  const QKeySequence location = QKeySequence::mnemonic(FrmMain->main_lb_location->text());
  ASSERT_FALSE(location.isEmpty());
  QTest::keyClick(FrmMain, location[0].key(), location[0].keyboardModifiers());
  EXPECT_EQ(QApplication::focusWidget(), static_cast<QWidget*>(FrmMain->CbLocation));
}

// The rows' equal buttons share a mnemonic: each press moves the focus to the next of them
// without pressing it, and Space presses the one that has the focus.
TEST_F(Keyboard, TheRowsEditButtonsTakeTheirMnemonicInTurnAndSpacePressesOne) {
  ASSERT_NO_FATAL_FAILURE(Start());
  const QKeySequence key = QKeySequence::mnemonic(FrmMain->main_bt_edit_library->text());
  ASSERT_FALSE(key.isEmpty());
  std::set<QWidget*> visited;
  // One press more than there are enabled buttons, so the focus must come round again. The set
  // drops the repeat, and any other control reached on the way would show up as an extra member.
  for (int press = 0; press < 3; ++press) {
    QTest::keyClick(FrmMain, key[0].key(), key[0].keyboardModifiers());
    visited.insert(QApplication::focusWidget());
  }
  // The location's button is disabled on the location Default.
  EXPECT_EQ(visited,
            (std::set<QWidget*>{FrmMain->main_bt_edit_library, FrmMain->main_bt_edit_magazine}));
  // A key that pressed a button instead of moving to it would have opened a settings window.
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  FrmMain->main_bt_edit_library->setFocus();
  QString shown;
  // The first function opens the window and the second reads its field while it is open. "Keys" is
  // the Name in the library file, so the library's own settings were shown.
  WhileModal(
      FrmUpdateLibrary, [] { QTest::keyClick(FrmMain->main_bt_edit_library, Qt::Key_Space); },
      [&] { shown = FrmUpdateLibrary->Edit("EdName")->text(); });
  EXPECT_EQ(shown, "Keys");
}

TEST_F(Keyboard, FromStartUpTabHomeDownAndF5BuildTheSecondMagazine) {
  ASSERT_NO_FATAL_FAILURE(Start());
  // The limit of 20 turns a broken tab order into a failed assertion below instead of an endless
  // loop. When nothing has the focus yet, the key goes to the main window.
  int tabs = 0;
  while (QApplication::focusWidget() != FrmMain->LsMagazine && tabs++ < 20)
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : FrmMain,
                    Qt::Key_Tab);
  ASSERT_EQ(QApplication::focusWidget(), FrmMain->LsMagazine);
  // Home makes the result independent of the entry that was current at the start; Down then
  // reaches the second one.
  QTest::keyClick(FrmMain->LsMagazine, Qt::Key_Home);
  QTest::keyClick(FrmMain->LsMagazine, Qt::Key_Down);
  EXPECT_EQ(FrmMain->EdMagazine->text(), "Autumn");
  QTest::keyClick(FrmMain->LsMagazine, Qt::Key_F5);
  EXPECT_EQ(Runs(), "article/autumn.txt\n");
  // Shift+F5 builds the whole list in its order, so spring and autumn follow the autumn line that
  // F5 alone had written.
  QTest::keyClick(FrmMain->LsMagazine, Qt::Key_F5, Qt::ShiftModifier);
  EXPECT_EQ(Runs(), "article/autumn.txt\narticle/spring.txt\narticle/autumn.txt\n");
}

TEST_F(Keyboard, EnterOnTheListOpensTheCurrentMagazinesSettings) {
  ASSERT_NO_FATAL_FAILURE(Start());
  FrmMain->SelectMagazineAt(1);
  // Key_Return is the main Enter key and Key_Enter the one on the number pad; Qt reports them as
  // different keys.
  for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter}) {
    // The second round begins after a dialog has closed, so the main window must become active
    // again before the list can have the focus.
    FrmMain->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(FrmMain));
    FrmMain->LsMagazine->setFocus();
    QString shown;
    WhileModal(
        FrmUpdateMagazine, [&] { QTest::keyClick(FrmMain->LsMagazine, key); },
        [&] { shown = FrmUpdateMagazine->Edit("EdName")->text(); });
    EXPECT_EQ(shown, "Autumn") << key;
  }
}

TEST_F(Keyboard, TheMenusKeysTriggerTheirItems) {
  // The manual goes to a desktop's opener that does nothing.
  const std::string opener = folder.dir.Write("bin/xdg-open", "#!/bin/sh\n");
  // A file that is not executable would be passed over in the search along PATH.
  std::filesystem::permissions(opener, std::filesystem::perms::owner_all);
  // The old value is copied into a string because setenv may invalidate the pointer that getenv
  // returned. The new folder goes in front, so its xdg-open is found before an installed one.
  const std::string path = getenv("PATH");
  setenv("PATH", (folder.dir.Path() + "bin:" + path).c_str(), 1);
  // The new library's and the open dialog are cancelled.
  folder.ui.files = {std::nullopt, std::nullopt};
  ASSERT_NO_FATAL_FAILURE(Start());
  struct Case {
    QAction* item;
    QKeySequence key;
  };
  // Quitting last: it closes the window.
  const Case cases[] = {{FrmMain->main_menu_new_library, QKeySequence(Qt::CTRL | Qt::Key_N)},
                        {FrmMain->main_menu_open_library, QKeySequence(Qt::CTRL | Qt::Key_O)},
                        {FrmMain->main_menu_open_help, QKeySequence(Qt::Key_F1)},
                        {FrmMain->main_menu_quit, QKeySequence(Qt::CTRL | Qt::Key_Q)}};
  for (const Case& c : cases) {
    // Watches the action itself and starts from zero in each round, so a key that triggers a
    // different item, or the same one twice, fails.
    QSignalSpy triggered(c.item, &QAction::triggered);
    // The list handles keys of its own, so the shortcuts are tried from there to show that it lets
    // them through.
    FrmMain->LsMagazine->setFocus();
    QTest::keyClick(FrmMain->LsMagazine, c.key[0].key(), c.key[0].keyboardModifiers());
    EXPECT_EQ(triggered.count(), 1) << c.key.toString().toStdString();
  }
  // The environment belongs to the whole process, so later tests would otherwise inherit the
  // changed PATH.
  setenv("PATH", path.c_str(), 1);
}

TEST_F(Keyboard, AMessageNamesARowAsItsLabelReadsWithoutTheMnemonic) {
  ASSERT_NO_FATAL_FAILURE(Start());
  WhileModal(
      FrmUpdateLibrary, [] { QTest::mouseClick(FrmMain->main_bt_edit_library, Qt::LeftButton); },
      [] {
        // The line break in the file name is what brings up the message.
        Type(FrmUpdateLibrary->Edit("EdDictionary"), QStringLiteral("a\nb"));
        QTest::keyClick(FrmUpdateLibrary->Edit("EdDictionary"), Qt::Key_Return);
      });
  ASSERT_EQ(folder.ui.Messages().size(), 1u);
  // The quotes are part of the search: a mnemonic mark left in the label would come between them
  // and the text would not be found.
  EXPECT_NE(folder.ui.Messages()[0].find("\"Dictionary file\""), std::string::npos)
      << folder.ui.Messages()[0];
}

struct MenuKey {
  const char* name;
  Qt::Key key;
  Qt::KeyboardModifiers modifiers;
};

void PrintTo(const MenuKey& c, std::ostream* out) { *out << c.name; }

class ListMenuKey : public Keyboard, public testing::WithParamInterface<MenuKey> {};

TEST_P(ListMenuKey, OpensTheListsMenuAtTheCurrentEntryOrTheEmptyListsMenu) {
  ASSERT_NO_FATAL_FAILURE(Start());
  // Far enough left that the menu fits on the screen to the right of the entry.
  FrmMain->move(-200, 0);
  ListBox* list = FrmMain->LsMagazine;
  list->setFocus();
  // The second entry is chosen so that a menu opened at the top of the list, or for the first
  // entry, does not pass.
  FrmMain->SelectMagazineAt(1);
  QTest::keyClick(list, GetParam().key, GetParam().modifiers);
  ASSERT_TRUE(FrmMain->PopLsMagazine->isVisible());
  EXPECT_FALSE(FrmMain->PopLsMagazine2->isVisible());
  EXPECT_EQ(list->currentRow(), 1);
  const QRect entry = list->visualItemRect(list->item(1));
  // The entry's rectangle is in viewport coordinates and the menu's position in screen
  // coordinates, hence the mapping. The extra pixel of height accepts a menu placed directly below
  // the entry: one 20 high at y 100 covers 100 to 119, and the menu may start at 120.
  EXPECT_TRUE(QRect(list->viewport()->mapToGlobal(entry.topLeft()), entry.size() + QSize(0, 1))
                  .contains(FrmMain->PopLsMagazine->pos()))
      << FrmMain->PopLsMagazine->pos().x() << "," << FrmMain->PopLsMagazine->pos().y();
  // Closed before the next key, so that the checks below tell only what that key opened.
  FrmMain->PopLsMagazine->close();

  list->clear();
  QTest::keyClick(list, GetParam().key, GetParam().modifiers);
  EXPECT_FALSE(FrmMain->PopLsMagazine->isVisible());
  EXPECT_TRUE(FrmMain->PopLsMagazine2->isVisible());
  FrmMain->PopLsMagazine2->close();
}

INSTANTIATE_TEST_SUITE_P(Keys, ListMenuKey,
                         testing::Values(MenuKey{"Menu", Qt::Key_Menu, Qt::NoModifier},
                                         MenuKey{"ShiftF10", Qt::Key_F10, Qt::ShiftModifier}),
                         [](const testing::TestParamInfo<MenuKey>& test) {
                           return std::string(test.param.name);
                         });

// The desktop's palettes: Qt's own light one, a dark one and a high-contrast one.
struct DesktopPalette {
  const char* name;
  // A function and not a finished palette, so that the light one is asked of the application's
  // style in SetUp and not while the list of parameters is being built.
  QPalette (*palette)();
};

QPalette HighContrast() {
  // The order is window text, button, light, dark, mid, text, bright text, base and window: yellow
  // text on a black base, white window text on a black window. The constructor has no arguments
  // for the selection and the placeholder, so they are set one by one.
  QPalette palette(Qt::white, Qt::black, Qt::white, Qt::white, Qt::white, Qt::yellow, Qt::white,
                   Qt::black, Qt::black);
  palette.setColor(QPalette::Highlight, QColor(26, 235, 255));
  palette.setColor(QPalette::HighlightedText, Qt::black);
  palette.setColor(QPalette::PlaceholderText, QColor(200, 200, 200));
  return palette;
}

void PrintTo(const DesktopPalette& c, std::ostream* out) { *out << c.name; }

class UnderPalette : public Keyboard, public testing::WithParamInterface<DesktopPalette> {
 protected:
  // Runs before the test body calls Start, so the windows are created with this palette already in
  // force.
  void SetUp() override {
    saved_ = QApplication::palette();
    QApplication::setPalette(GetParam().palette());
  }
  // GoogleTest calls this even after a fatal failure in the test, so the palette of the whole
  // application does not leak into the next one.
  void TearDown() override { QApplication::setPalette(saved_); }

 private:
  QPalette saved_;
};

// Wherever the program sets a background, its texts read on it: at least 4.5:1.
TEST_P(UnderPalette, TextsReadOnEveryBackgroundThatTheProgramSets) {
  ASSERT_NO_FATAL_FAILURE(Start());
  const double kLeast = 4.5;
  int backgrounds = 0;
  for (const WindowRow& row : Windows()) {
    for (QWidget* widget : row.widget()->findChildren<QWidget*>()) {
      // A disabled widget would give the dimmed colours of its disabled group, which are not held
      // to this contrast.
      if (!widget->isEnabled()) continue;
      const QPalette palette = widget->palette();
      // The palette that the application gives to widgets of this class. A colour that differs
      // from it was set on the widget or handed down by a parent; colours that agree are the
      // desktop's own and are not measured.
      const QPalette desktop = QApplication::palette(widget);
      const std::string name = std::string(row.name) + " " + widget->objectName().toStdString();
      if (palette.color(QPalette::Base) != desktop.color(QPalette::Base)) {
        ++backgrounds;
        const QColor base = palette.color(QPalette::Base);
        EXPECT_GE(Contrast(palette.color(QPalette::Text), base), kLeast) << name;
        EXPECT_GE(Contrast(palette.color(QPalette::PlaceholderText), base), kLeast) << name;
        // Selected text is drawn on the highlight colour and not on the base, so this pair is
        // checked by itself.
        EXPECT_GE(
            Contrast(palette.color(QPalette::HighlightedText), palette.color(QPalette::Highlight)),
            kLeast)
            << name;
      }
      // The shapes under the labels hold no text of their own.
      if (palette.color(QPalette::Window) != desktop.color(QPalette::Window) &&
          widget->autoFillBackground() && qobject_cast<QLabel*>(widget)) {
        ++backgrounds;
        // A label paints its Window colour only when it fills its background; otherwise the colour
        // is set but not seen, and the condition above leaves it out.
        EXPECT_GE(Contrast(palette.color(QPalette::WindowText), palette.color(QPalette::Window)),
                  kLeast)
            << name;
      }
    }
  }
  // Keeps the test from passing because the comparisons found few or no backgrounds. The count
  // covers both kinds, over all windows.
  EXPECT_GE(backgrounds, 30);
  // The grid's heading cells lie on the buttons' colour.
  auto* grid = static_cast<QTableWidget*>(FrmMain->GdValidArguments);
  for (int column = 0; column < grid->columnCount(); ++column) {
    // Row 0 holds the headings. Their colours are stored in the items and not in a widget's
    // palette, so the loop over the widgets does not see them.
    QTableWidgetItem* cell = grid->item(0, column);
    EXPECT_GE(Contrast(cell->foreground().color(), cell->background().color()), kLeast) << column;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Palettes, UnderPalette,
    testing::Values(DesktopPalette{"Light",
                                   [] { return QApplication::style()->standardPalette(); }},
                    DesktopPalette{"Dark", DarkPalette},
                    DesktopPalette{"HighContrast", HighContrast}),
    [](const testing::TestParamInfo<DesktopPalette>& test) {
      return std::string(test.param.name);
    });

}  // namespace
