#include "forms/Application.h"

#include <QApplication>
#include <QTimer>
#include <cstdio>
#include <cstdlib>

#include "forms/QtUiService.h"
#include "forms/Startup.h"
#include "forms/main/UFrmMain.h"
#include "platform/CodePage.h"
#include "platform/Console.h"
#include "platform/StopSignals.h"
#include "settings/UIniFileReader.h"

namespace {

// While the application is made: the program file, and the message handler that was there.
std::string startingProgram;
QtMessageHandler qtMessages = nullptr;

// Qt ends a program that reaches no display with an abort, as it would a broken installation,
// after its warnings have said what it tried: the window says why in the user's language, and the
// program ends with a usage error. Nothing is open yet that could lose data.
void SayNoDisplay(QtMsgType type, const QMessageLogContext& context, const QString& text) {
  if (type != QtFatalMsg) {
    qtMessages(type, context, text);
    return;
  }
  std::string said = platform::FromUnicode(text);
  try {
    said = TIniFileReader(startingProgram).ReadMessage("main_error_nodisplay", {});
  } catch (const std::exception&) {
    // Qt's words alone
  }
  platform::PrintLine(stderr, said);
  std::_Exit(2);
}

}  // namespace

int RunApplication(int argc, char** argv, const std::string& programFile,
                   const std::function<int()>& whenShown,
                   const std::function<void()>& beforeWindows) {
  startingProgram = programFile;
  qtMessages = qInstallMessageHandler(SayNoDisplay);
  QApplication application(argc, argv);
  qInstallMessageHandler(qtMessages);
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
