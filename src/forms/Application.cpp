#include "forms/Application.h"

#include <QApplication>
#include <QTimer>

#include "forms/QtUiService.h"
#include "forms/Startup.h"
#include "forms/main/UFrmMain.h"
#include "platform/StopSignals.h"

int RunApplication(int argc, char** argv, const std::string& programFile,
                   const std::function<int()>& whenShown,
                   const std::function<void()>& beforeWindows) {
  QApplication application(argc, argv);
  // The installed launcher, so that the desktop groups the windows under it.
  QGuiApplication::setDesktopFileName(PWB_DESKTOP_ID);
  QtUiService ui;
  // A stop signal quits as the user's quit does, without asking and with nobody to answer: the
  // engines of a run are stopped first, so that none is left running without the program.
  platform::StopSignals stopSignals([&ui](int) {
    ui.EndUnattended();
    if (FrmMain != nullptr) FrmMain->StopAndQuit();
  });
  // QApplication has taken its own options out of the arguments.
  CommandLine commandLine{programFile, {}};
  for (int i = 1; i < argc; ++i) commandLine.Arguments.push_back(argv[i]);
  if (beforeWindows) beforeWindows();
  Startup startup(commandLine);
  if (!startup.ShowMainWindow()) return platform::StopSignals::ExitStatus(1);
  // A quit before the event loop runs would be lost.
  if (platform::StopSignals::Caught() != 0) return platform::StopSignals::ExitStatus(0);
  if (whenShown)
    QTimer::singleShot(0, &application, [whenShown] { QCoreApplication::exit(whenShown()); });
  return platform::StopSignals::ExitStatus(application.exec());
}
