/*
 * Fills a temporary program folder with a settings file that names test.lng, adds the language and
 * version files in the code page, and starts the program there. Show dereferences the pointer that
 * Start fills, so Start must come first.
 */
#include "ProgramFolder.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QString>
#include <QThread>

#include "platform/CodePage.h"

std::string Bytes(const char* utf8) { return platform::FromUnicode(QString::fromUtf8(utf8)); }

TProgramFolder::TProgramFolder() {
  dir.Write("PelorinWebBuilder.ini", "[PelorinWebBuilder]\r\nLang=test.lng\r\n");
}

void TProgramFolder::WriteLanguage(const std::string& utf8Captions) {
  dir.Write("test.lng", "[Caption]\r\n" + Bytes(utf8Captions.c_str()));
}

void TProgramFolder::WriteVersion(const std::string& utf8) {
  dir.Write("version.txt", Bytes(utf8.c_str()));
}

void TProgramFolder::Start(const std::vector<std::string>& arguments) {
  startup = std::make_unique<Startup>(CommandLine{dir.Path() + "PelorinWebBuilder", arguments});
}

bool TProgramFolder::Show() { return startup->ShowMainWindow(); }
