#pragma once

#include <QString>
#include <string>

// Turns a filter of "description|pattern;pattern|..." pairs into Qt's name filters, one per
// line, whose patterns match their file names in any letter case, as the desktop this program
// comes from does.
QString QtFileFilter(const std::string& filter);
