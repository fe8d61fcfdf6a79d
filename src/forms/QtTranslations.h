#pragma once

#include <string>

// Qt's own texts (the buttons of questions, the open dialog) in the language of the program's
// language file, named by the file's key Language.QtLocale ("ja"); an empty or unknown name
// leaves them as Qt has them. Replaces what an earlier call installed.
void UseQtTranslations(const std::string& locale);
