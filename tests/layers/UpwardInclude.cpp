// Compiled by the test upward_include_is_not_found with the include roots that the settings
// carry: their own headers and the platform's are found, the layer above them is not.
#include "settings/UIniFileReader.h"

// Not found:
#include "external/RunLog.h"
