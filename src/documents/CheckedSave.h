#pragma once

#include <functional>
#include <string>

#include "platform/TextFile.h"

// Writes a document over the file it was read from, once that file is seen to be as it was read
// (`stamp`), so that no other program's change is lost unasked. When another program has changed
// the file since, the user chooses: overwrite it, or keep it; keeping it returns false, and the
// caller reads the file again, losing its own change as the question says. A file that has gone
// is written again and the user told so. `write` writes the file and returns its stamp, which
// `stamp` holds afterwards.
bool SaveChecked(const std::string& path, platform::FileStamp& stamp,
                 const std::function<platform::FileStamp()>& write);
