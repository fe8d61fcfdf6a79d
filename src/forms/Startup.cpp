#include "forms/Startup.h"

#include <QApplication>
#include <QFont>

#include "forms/ProgramLogo.h"
#include "forms/UFrmEditLayout.h"
#include "forms/UFrmMain.h"
#include "forms/UFrmNewMagazine.h"
#include "forms/UFrmProgress.h"
#include "forms/UFrmRunLog.h"
#include "forms/UFrmUpdateLibrary.h"
#include "forms/UFrmUpdateLocation.h"
#include "forms/UFrmUpdateMagazine.h"
#include "forms/UFrmVersion.h"
#include "platform/UiService.h"
#include "settings/UIniFileReader.h"

namespace {

// The windows are designed in this font; IPAPGothic is drawn to the same metrics.
void UseDesignFont() {
  const QString family = QStringLiteral("ＭＳ Ｐゴシック");
  QFont::insertSubstitution(family, QStringLiteral("IPAPGothic"));
  QFont font(family);
  font.setPixelSize(12);
  QApplication::setFont(font);
}

template <typename T>
void Destroy(T*& window) {
  delete window;
  window = nullptr;
}

}  // namespace

Startup::Startup(const CommandLine& commandLine) {
  platform::SetApplicationTitle("PelorinWebBuilder4");
  UseDesignFont();
  QApplication::setWindowIcon(ProgramIcon());
  FrmMain = new TFrmMain(commandLine);
  FrmUpdateLibrary = new TFrmUpdateLibrary();
  FrmUpdateLocation = new TFrmUpdateLocation();
  FrmUpdateMagazine = new TFrmUpdateMagazine();
  FrmProgress = new TFrmProgress();
  FrmNewMagazine = new TFrmNewMagazine();
  FrmEditLayout = new TFrmEditLayout();
  FrmVersion = new TFrmVersion();
  FrmRunLog = new TFrmRunLog();
}

Startup::~Startup() {
  Destroy(FrmRunLog);
  Destroy(FrmVersion);
  Destroy(FrmEditLayout);
  Destroy(FrmNewMagazine);
  Destroy(FrmProgress);
  Destroy(FrmUpdateMagazine);
  Destroy(FrmUpdateLocation);
  Destroy(FrmUpdateLibrary);
  Destroy(FrmMain);
}

bool Startup::ShowMainWindow() {
  FrmMain->show();
  return IniReader != nullptr;
}
