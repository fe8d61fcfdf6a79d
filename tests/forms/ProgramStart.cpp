/*
 * Prepares a temporary program folder for form tests and starts the program in it. The constructor
 * writes the first settings and language files, the Write methods replace or add files in the code
 * page, and Start must run before Show.
 */
#include "ProgramStart.h"

#include <QString>

#include "platform/CodePage.h"

std::string Bytes(const char* utf8) { return platform::FromUnicode(QString::fromUtf8(utf8)); }

ProgramStart::ProgramStart() {
  dir.Write("PelorinWebBuilder.ini", "[PelorinWebBuilder]\r\nLang=test.lng\r\n");
  dir.Write("test.lng", "");
}

void ProgramStart::WriteLanguage(const std::string& utf8Captions) {
  dir.Write("test.lng", "[Caption]\r\n" + Bytes(utf8Captions.c_str()));
}

void ProgramStart::WriteVersion(const std::string& utf8) {
  dir.Write("version.txt", Bytes(utf8.c_str()));
}

void ProgramStart::Start(const std::vector<std::string>& arguments) {
  startup = std::make_unique<Startup>(CommandLine{dir.Path() + "PelorinWebBuilder", arguments});
}

bool ProgramStart::Show() { return startup->ShowMainWindow(); }
