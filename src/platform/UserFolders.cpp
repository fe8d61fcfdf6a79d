/*
 * Finds the user's configuration, data and state folders from the environment at each call, and
 * creates folders and files below them. An absolute XDG variable decides by itself; otherwise the
 * path is built on the home folder, whose absence raises EError. WriteWithFolders first has
 * ForceDirectories make the parent folders, then passes the path through CodePagePath to the file
 * writer.
 */
#include "platform/UserFolders.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "platform/CodePage.h"
#include "platform/Errors.h"
#include "platform/Paths.h"
#include "platform/TextFile.h"

namespace platform {

namespace {

std::string WithSlash(std::string folder) {
  if (folder.empty() || folder.back() != '/') folder += '/';
  return folder;
}

std::string HomeFolder() {
  const char* home = std::getenv("HOME");
  if (home != nullptr && home[0] == '/') return WithSlash(home);
  // The account database steps in when HOME is unset, empty or relative.
  if (const passwd* entry = ::getpwuid(::getuid()); entry != nullptr && entry->pw_dir != nullptr)
    if (entry->pw_dir[0] == '/') return WithSlash(entry->pw_dir);
  throw EError("The home folder is not known: HOME is not set to an absolute path");
}

std::string BaseFolder(const char* variable, const char* belowHome) {
  const char* value = std::getenv(variable);
  if (value != nullptr && value[0] == '/') return WithSlash(value);
  return HomeFolder() + belowHome;
}

// The user's base folders and what lies in them are for the user alone; other folders take what
// the umask leaves.
mode_t NewFolderMode(const std::string& native) {
  try {
    // Both sides end in "/", so a base of /home/u/.config/ covers /home/u/.config itself but not
    // /home/u/.configs.
    for (const std::string& base : {UserConfigFolder(), UserDataFolder(), UserStateFolder()})
      if (WithSlash(native).starts_with(base)) return 0700;
  } catch (const EError&) {
    // Without a home folder no base folder is known, so this is none.
  }
  return 0777;
}

}  // namespace

std::string UserConfigFolder() { return BaseFolder("XDG_CONFIG_HOME", ".config/"); }

std::string ProgramConfigFolder() { return UserConfigFolder() + "PelorinWebBuilder/"; }

std::string UserDataFolder() { return BaseFolder("XDG_DATA_HOME", ".local/share/"); }

std::string UserStateFolder() { return BaseFolder("XDG_STATE_HOME", ".local/state/"); }

std::string ProgramStateFolder() { return UserStateFolder() + "PelorinWebBuilder/"; }

void ForceDirectories(const std::string& native) {
  const mode_t mode = NewFolderMode(native);
  // Starting at 1 skips the root's slash: /a/b/ tries /a, then /a/b. A folder already there keeps
  // its mode.
  for (size_t end = native.find('/', 1); end != std::string::npos;
       end = native.find('/', end + 1)) {
    const std::string folder = native.substr(0, end);
    if (::mkdir(folder.c_str(), mode) == 0 || errno == EEXIST) continue;
    throw EInOutError(FromNativePath(folder), errno);
  }
  // A path without a closing slash has its last folder left over from the loop.
  if (!native.empty() && native.back() != '/' && ::mkdir(native.c_str(), mode) != 0 &&
      errno != EEXIST)
    throw EInOutError(FromNativePath(native), errno);
  // EEXIST is also what mkdir reports for a plain file, so only this check proves that the path is
  // a folder; an empty path fails here too.
  struct stat st;
  if (::stat(native.c_str(), &st) != 0) throw EInOutError(FromNativePath(native), errno);
  if (!S_ISDIR(st.st_mode)) throw EInOutError(FromNativePath(native), ENOTDIR);
}

void WriteWithFolders(const std::string& native, std::string_view bytes) {
  // The slash is kept, so the file's own name is never made a folder.
  ForceDirectories(native.substr(0, native.rfind('/') + 1));
  WriteWholeFile(CodePagePath(native), bytes);
}

std::string CodePagePath(const std::string& native) {
  if (std::optional<std::string> text = FromNativePathExact(native)) return *text;
  throw EError("The path " + FromNativePath(native) + " has characters that the code page " +
               CodePage() + " cannot hold");
}

}  // namespace platform
