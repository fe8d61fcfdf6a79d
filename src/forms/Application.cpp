#include "forms/Application.h"

#include <QApplication>
#include <QTimer>

#include "forms/QtUiService.h"
#include "forms/Startup.h"

int RunApplication(int argc, char** argv, const std::string& programFile,
                   const std::function<int()>& whenShown) {
  QApplication application(argc, argv);
  // The installed launcher, so that the desktop groups the windows under it.
  QGuiApplication::setDesktopFileName(PWB_DESKTOP_ID);
  QtUiService ui;
  // QApplication has taken its own options out of the arguments.
  CommandLine commandLine{programFile, {}};
  for (int i = 1; i < argc; ++i) commandLine.Arguments.push_back(argv[i]);
  Startup startup(commandLine);
  if (!startup.ShowMainWindow()) return 1;
  if (whenShown)
    QTimer::singleShot(0, &application, [whenShown] { QCoreApplication::exit(whenShown()); });
  return application.exec();
}
