#pragma once

#include <functional>
#include <string>

#include "platform/TextFile.h"

// Writes a document over the file it was read from, once that file is seen to be as it was read
// (`stamp`), so that no other program's change is lost unasked. When another program has changed
// the file since, the user chooses: overwrite it, or keep it; keeping it returns false, and the
// caller reads the file again, losing its own change as the question says. A file that has gone
// is written again and the user told so. `write` writes the file and returns its stamp, which
// `stamp` holds afterwards. The file is written through WriteDocumentFile.
bool SaveChecked(const std::string& path, platform::FileStamp& stamp,
                 const std::function<platform::FileStamp()>& write);

// Runs `write`, which writes the file at `path` that the user saves, once the folders of the path
// that are missing have been made. A file in a folder that takes no new file is left as it was,
// and the error then says why and what the user can do, in the user's language.
platform::FileStamp WriteDocumentFile(const std::string& path,
                                      const std::function<platform::FileStamp()>& write);
