/*
 * Creates the windows in the order of the Windows() table and destroys them in reverse.
 */
#include "forms/Startup.h"

#include <QApplication>

#include "forms/WindowFont.h"
#include "forms/Windows.h"
#include "forms/about/ProgramLogo.h"
#include "forms/main/UFrmMain.h"
#include "platform/UiService.h"
#include "settings/UIniFileReader.h"

Startup::Startup(const CommandLine& commandLine) {
  platform::SetApplicationTitle("PelorinWebBuilder4");
  // Set before the first window is made, so that its widgets start with this font.
  UseDesignFont();
  QApplication::setWindowIcon(ProgramIcon());
  for (const WindowRow& window : Windows()) window.create(commandLine);
}

Startup::~Startup() {
  // FrmMain, created first, goes last.
  for (auto window = Windows().rbegin(); window != Windows().rend(); ++window) window->destroy();
}

bool Startup::ShowMainWindow() {
  FrmMain->show();
  return IniReader != nullptr;
}
