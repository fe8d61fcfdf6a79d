#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <algorithm>
#include <string>

#include "ProgramStart.h"
#include "forms/WindowFont.h"
#include "forms/Windows.h"
#include "forms/controls/ListBox.h"
#include "forms/controls/StringGrid.h"
#include "forms/main/UFrmMain.h"

namespace {

const char* const kLibrary =
    "Name=Fonts\r\nDir.Magazine=magazine\\\r\nDefault.File.Dictionary=dic\\dictionary.txt\r\n"
    "File.Magazine=spring.pmg\r\nFile.Magazine=autumn.pmg\r\n";

// The program on a library of two magazines, in a language file of the program and with the
// settings' FontSize.
class WindowFont : public testing::Test {
 protected:
  void Start(const char* languageFile, const std::string& fontSize = "") {
    folder.dir.Write("PelorinWebBuilder.ini",
                     "[PelorinWebBuilder]\r\nLang=test.lng\r\nFontSize=" + fontSize + "\r\n");
    folder.dir.Write("test.lng", ReadBytes(std::string(PWB_APPDIR "/") + languageFile));
    folder.dir.Write("lib/library.plb", kLibrary);
    folder.dir.Write("lib/magazine/spring.pmg", "Name=Spring\r\n");
    folder.dir.Write("lib/magazine/autumn.pmg", "Name=Autumn\r\n");
    folder.WriteVersion("appliname=A\r\nversion=1\r\n");
    folder.Start({folder.dir.Path() + "lib/library.plb"});
    ASSERT_TRUE(folder.Show()) << testing::PrintToString(folder.ui.Messages());
    TranslateWaitingWindows();
  }

  ~WindowFont() override {
    folder.startup.reset();
    UseDesignFont();
  }

  ProgramStart folder;
};

// Where the glyph of "\" has ink: in its top left and its top right corner. A backslash has it
// only in the left, a yen sign in both.
struct Ink {
  bool topLeft;
  bool topRight;
};

// The text as a button shows it: "&N" as "N", "&&" as "&".
QString WithoutMnemonicMark(const QString& text) {
  QString shown;
  for (qsizetype i = 0; i < text.size(); ++i) {
    if (text[i] == QLatin1Char('&') && ++i >= text.size()) break;
    shown += text[i];
  }
  return shown;
}

Ink BackslashInk(const QFont& font) {
  const QFontMetrics metrics(font);
  const QChar backslash(0x5C);
  const QRect box = metrics.boundingRect(backslash);
  QImage picture(box.size(), QImage::Format_Grayscale8);
  picture.fill(Qt::white);
  QPainter painter(&picture);
  painter.setFont(font);
  painter.setPen(Qt::black);
  painter.drawText(-box.left(), -box.top(), QString(backslash));
  painter.end();
  auto inked = [&](int left, int right) {
    for (int y = 0; y < picture.height() / 4; ++y)
      for (int x = left; x < right; ++x)
        if (qGray(picture.pixel(x, y)) < 128) return true;
    return false;
  };
  const int third = picture.width() / 3;
  return {inked(0, third), inked(picture.width() - third, picture.width())};
}

// The size that a button needs for its caption: a push button the ink of its text (the style's
// least width of a push button is no caption's), any other button its size hint.
QSize CaptionNeeds(QAbstractButton* button) {
  if (!qobject_cast<QPushButton*>(button)) return button->sizeHint();
  const QFontMetrics metrics(button->font());
  const QString shown = WithoutMnemonicMark(button->text());
  return QSize(metrics.tightBoundingRect(shown).width(), metrics.height());
}

struct Language {
  const char* file;
  // Whether the interface's "\" is a backslash.
  bool backslash;
};

void PrintTo(const Language& c, std::ostream* out) { *out << c.file; }

class WindowFontLanguage : public WindowFont, public testing::WithParamInterface<Language> {};

// The grid shows paths in the interface's font: the English one draws "\" as a backslash, the
// Japanese one as a yen sign.
TEST_P(WindowFontLanguage, TheGridDrawsTheBackslashOfTheInterfacesFont) {
  ASSERT_NO_FATAL_FAILURE(Start(GetParam().file));
  StringGrid* grid = FrmMain->GdValidArguments;
  ASSERT_EQ(grid->Cell(5, 1), "dic\\dictionary.txt");
  const Ink ink = BackslashInk(grid->font());
  EXPECT_TRUE(ink.topLeft);
  EXPECT_EQ(ink.topRight, !GetParam().backslash) << grid->font().family().toStdString();
}

// At every font size from 9 to 20 pixels every caption of every window has its room, and the
// rows of the magazine list and of the grid are as high as the font.
TEST_P(WindowFontLanguage, NoCaptionIsCutAtAnyFontSize) {
  ASSERT_NO_FATAL_FAILURE(Start(GetParam().file));
  const QString family = QApplication::font().family();
  // The language's own font as started, then every size.
  for (int pixels = 8; pixels <= 20; ++pixels) {
    SCOPED_TRACE(pixels);
    if (pixels >= 9) UseWindowFont(family.toStdString(), "", std::to_string(pixels));
    const int size = QFontInfo(QApplication::font()).pixelSize();
    for (const WindowRow& row : Windows()) {
      QWidget* window = row.widget();
      for (QLabel* label : window->findChildren<QLabel*>()) {
        if (!label->isVisibleTo(window)) continue;
        // Glyphs are set at fractions of a pixel, which the hint may round down.
        const QSizeF text = QFontMetricsF(label->font()).size(Qt::TextShowMnemonic, label->text());
        EXPECT_GE(label->width(), std::max<double>(label->sizeHint().width(), text.width()))
            << row.name << " " << label->objectName().toStdString();
        EXPECT_GE(label->height(), label->sizeHint().height())
            << row.name << " " << label->objectName().toStdString();
      }
      for (QAbstractButton* button : window->findChildren<QAbstractButton*>()) {
        if (!button->isVisibleTo(window)) continue;
        const QSize needs = CaptionNeeds(button);
        EXPECT_GE(button->width(), needs.width())
            << row.name << " " << button->objectName().toStdString();
        EXPECT_GE(button->height(), needs.height())
            << row.name << " " << button->objectName().toStdString();
      }
    }
    ListBox* list = FrmMain->LsMagazine;
    EXPECT_GE(list->visualItemRect(list->item(0)).height(), size);
    EXPECT_GE(list->visualItemRect(list->item(1)).top(),
              list->visualItemRect(list->item(0)).bottom());
    StringGrid* grid = FrmMain->GdValidArguments;
    for (int r = 0; r < grid->rowCount(); ++r)
      EXPECT_GE(grid->rowHeight(r), QFontMetrics(grid->font()).height()) << r;
  }
}

INSTANTIATE_TEST_SUITE_P(Languages, WindowFontLanguage,
                         testing::Values(Language{"English.lng", true},
                                         Language{"Japanese.lng", false}),
                         [](const testing::TestParamInfo<Language>& test) {
                           return std::string(test.param.file).substr(0, 7);
                         });

// FontSize sets the windows' font size in pixels, "desktop" the desktop's font; empty leaves the
// language's own font, which for the Japanese interface is the design font.
TEST_F(WindowFont, FontSizeChoosesTheWindowsFont) {
  ASSERT_NO_FATAL_FAILURE(Start("Japanese.lng", "18"));
  EXPECT_EQ(QFontInfo(FrmMain->font()).pixelSize(), 18);
  EXPECT_EQ(FrmMain->font().family(), DesignFont().family());
  EXPECT_GT(FrmMain->centralWidget()->width(), 693);
  folder.startup.reset();
  ASSERT_NO_FATAL_FAILURE(Start("Japanese.lng", "desktop"));
  EXPECT_NE(QApplication::font(), DesignFont());
  folder.startup.reset();
  ASSERT_NO_FATAL_FAILURE(Start("Japanese.lng"));
  EXPECT_EQ(QApplication::font(), DesignFont());
  EXPECT_EQ(FrmMain->centralWidget()->size(), QSize(693, 483));
}

}  // namespace
