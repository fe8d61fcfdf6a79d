#pragma once

#include <QString>
#include <string>

// Turns a filter of "description|pattern;pattern|..." pairs into Qt's name filters, as a user
// reads them: "Library File (.plb)|*.PLB" becomes "Library File (*.plb)". The dialog matches
// them in any letter case.
QString QtFileFilter(const std::string& filter);
