/*
 * Takes a pick through two forms of path: it is compared with the base as a native path with "/",
 * and only the relative rest is converted to the code page and then given its "\" separators.
 */
#include "forms/settings/Browse.h"

#include <algorithm>

#include "platform/CodePage.h"
#include "platform/Paths.h"
#include "platform/UiService.h"
#include "settings/UIniFileReader.h"

namespace browse {

std::optional<std::string> Pick(const std::string& base, const std::string& typed, bool folder,
                                const std::string& filter, const std::string& label) {
  const std::string nativeBase = platform::NativePath(base);
  std::string start = nativeBase;
  if (!typed.empty()) {
    const std::string path = platform::NativePath(base + typed);
    // For a file only the folder part counts: "/m/img/a.png" gives "/m/img/", so a file that does
    // not exist yet still leads to its folder.
    const std::string typedFolder = folder ? path : path.substr(0, path.rfind('/') + 1);
    if (platform::DirectoryExists(platform::FromNativePath(typedFolder))) start = typedFolder;
  }
  const std::optional<std::string> chosen =
      folder ? platform::Ui().ChooseFolder(start) : platform::Ui().ChooseFileToOpen(filter, start);
  if (!chosen) return std::nullopt;
  const std::optional<std::string> relative = platform::RelativeNativePath(*chosen, nativeBase);
  // "." is the base itself, which can be stored as a folder but not as a file.
  if (!relative || (!folder && *relative == ".")) {
    platform::Ui().ShowMessage(IniReader->ReadMessage(
        "update_error_outside",
        {platform::FromNativePath(*chosen), platform::FromNativePath(nativeBase)}));
    return std::nullopt;
  }
  std::optional<std::string> stored = platform::FromNativePathExact(*relative);
  if (!stored) {
    platform::Ui().ShowMessage(
        IniReader->ReadMessage("update_error_codepage", {label, platform::CodePage()}));
    return std::nullopt;
  }
  // "/" is never the second byte of a double-byte character.
  std::replace(stored->begin(), stored->end(), '/', '\\');
  // "img\sub" becomes "img\sub\", and the base itself becomes ".\".
  if (folder) *stored = *stored == "." ? ".\\" : *stored + "\\";
  return stored;
}

}  // namespace browse
