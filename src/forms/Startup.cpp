#include "forms/Startup.h"

#include <QApplication>
#include <QFont>
#include <QFontInfo>

#include "forms/Windows.h"
#include "forms/about/ProgramLogo.h"
#include "forms/main/UFrmMain.h"
#include "platform/UiService.h"
#include "settings/UIniFileReader.h"

namespace {

// The windows are designed in this font; IPAPGothic is drawn to the same metrics.
void UseDesignFont() {
  const QString family = QStringLiteral("ＭＳ Ｐゴシック");
  QFont::insertSubstitution(family, QStringLiteral("IPAPGothic"));
  QFont font(family);
  font.setPixelSize(12);
  // The family that the substitution resolves to is looked up once, not by every widget.
  QFont resolved(QFontInfo(font).family());
  resolved.setPixelSize(12);
  QApplication::setFont(resolved);
}

}  // namespace

Startup::Startup(const CommandLine& commandLine) {
  platform::SetApplicationTitle("PelorinWebBuilder4");
  UseDesignFont();
  QApplication::setWindowIcon(ProgramIcon());
  for (const WindowRow& window : Windows()) window.create(commandLine);
}

Startup::~Startup() {
  for (auto window = Windows().rbegin(); window != Windows().rend(); ++window) window->destroy();
}

bool Startup::ShowMainWindow() {
  FrmMain->show();
  return IniReader != nullptr;
}
