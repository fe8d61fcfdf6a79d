#include "forms/Application.h"

#include <QApplication>
#include <QTimer>

#include "forms/QtUiService.h"
#include "forms/Screenshots.h"
#include "forms/Startup.h"
#include "platform/ErrorReport.h"
#include "platform/Paths.h"

namespace {

CommandLine CommandLineOf(int argc, char** argv) {
  CommandLine commandLine{platform::NativeProgramFile(), {}};
  for (int i = 1; i < argc; ++i) commandLine.Arguments.push_back(argv[i]);
  return commandLine;
}

}  // namespace

int RunApplication(int argc, char** argv) {
  QApplication application(argc, argv);
  QtUiService ui;
  // QApplication has taken its own options out of the arguments.
  Startup startup(CommandLineOf(argc, argv));
  if (!startup.ShowMainWindow()) return 1;
  // PWB_SCREENSHOTS=<folder>: picture every window once started, then end.
  const QString screenshots = qEnvironmentVariable("PWB_SCREENSHOTS");
  if (!screenshots.isEmpty()) {
    QTimer::singleShot(0, &application, [screenshots] {
      bool written = false;
      platform::Guarded([&] { written = WriteScreenshots(screenshots); });
      QCoreApplication::exit(written ? 0 : 1);
    });
  }
  return application.exec();
}
