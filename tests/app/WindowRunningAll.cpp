// The program's window, started as the program starts it, that runs every magazine once it is
// shown, by a click on the button as a user gives it: so a test can signal the window during a
// run.
#include <QPushButton>
#include <QTest>

#include "forms/Application.h"
#include "forms/main/UFrmMain.h"
#include "platform/Paths.h"

int main(int argc, char** argv) {
  return RunApplication(argc, argv, platform::NativeProgramFile(), [] {
    QTest::mouseClick(FrmMain->main_bt_execute_library, Qt::LeftButton);
    return 0;
  });
}
