/*
 * Sets one title in two places, converted to Unicode for Qt.
 */
#include "forms/ProgramTitle.h"

#include <QCoreApplication>

#include "platform/CodePage.h"
#include "platform/UiService.h"

void SetProgramTitle(const std::string& title) {
  platform::SetApplicationTitle(title);
  QCoreApplication::setApplicationName(platform::ToUnicode(title));
}
