#pragma once

#include <string>

// The application title: the caption of plain message boxes and Qt's application name.
void SetProgramTitle(const std::string& title);
