#include "platform/Shell.h"

#include <errno.h>

#include <QObject>
#include <QProcess>
#include <QStandardPaths>
#include <algorithm>
#include <cstdlib>
#include <optional>
#include <vector>

#include "platform/CodePage.h"
#include "platform/DesktopFiles.h"
#include "platform/Errors.h"
#include "platform/Paths.h"
#include "platform/Process.h"
#include "platform/TextFile.h"
#include "platform/UserFolders.h"

namespace platform {
namespace {

constexpr int kShellOutOfMemory = 8;
// xdg-open's exit codes for a target that does not exist and for a program that it started but
// that failed; the others say that it found no program (or no tool it needs).
constexpr int kOpenerFileNotFound = 2;
constexpr int kOpenerProgramFailed = 4;

bool IsAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// "mailto:", "https:" and the like; a single letter before ":" is a drive, not a scheme.
bool IsAddress(const std::string& target) {
  size_t colon = target.find(':');
  if (colon == std::string::npos || colon < 2 || !IsAsciiLetter(target[0])) return false;
  return std::all_of(
      target.begin(), target.begin() + static_cast<std::ptrdiff_t>(colon), [](char c) {
        return IsAsciiLetter(c) || (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
      });
}

int ShellResultOfStartError(int error) {
  switch (error) {
    case 0:
      return kShellSucceeded;
    case ENOENT:
      return kShellFileNotFound;
    case ENOTDIR:
    case ELOOP:
    case ENAMETOOLONG:
      return kShellPathNotFound;
    case EACCES:
    case EPERM:
      return kShellAccessDenied;
    case ENOMEM:
    case EAGAIN:
    case E2BIG:
      return kShellOutOfMemory;
    case ENOEXEC:
      return kShellBadFormat;
    default:
      return kShellNoAssociation;
  }
}

// The folders that desktop entries are installed in, the user's first.
std::vector<std::string> ApplicationFolders() {
  std::vector<std::string> folders;
  try {
    folders.push_back(UserDataFolder() + "applications/");
  } catch (const EError&) {
    // Without a home folder there are the system's entries alone.
  }
  const char* dirs = std::getenv("XDG_DATA_DIRS");
  const std::string list = dirs != nullptr && dirs[0] != 0 ? dirs : "/usr/local/share:/usr/share";
  for (size_t start = 0; start <= list.size();) {
    size_t end = std::min(list.find(':', start), list.size());
    const std::string folder = list.substr(start, end - start);
    if (folder.starts_with('/')) folders.push_back(folder + "/applications/");
    start = end + 1;
  }
  return folders;
}

// The command of the desktop's text editor for the native file, or empty.
std::vector<std::string> TextEditorCommand(const std::string& native) {
  if (FindProgram("xdg-mime").empty()) return {};
  const ProcessRun run = RunProcess({"xdg-mime", "query", "default", "text/plain"}, "");
  if (run.outcome != ProcessRun::Outcome::Ended || run.exitCode != 0) return {};
  const std::string id = run.output.substr(0, run.output.find_first_of("\r\n"));
  // A name with a folder in it would reach outside the applications folders.
  if (!id.ends_with(".desktop") || id.find('/') != std::string::npos) return {};
  for (const std::string& folder : ApplicationFolders()) {
    const std::optional<std::string> path = FromNativePathExact(folder + id);
    std::string entry;
    try {
      if (!path || !ReadWholeFile(*path, entry)) continue;
    } catch (const EError&) {
      continue;  // an entry that cannot be read is as good as none: the next folder may have it
    }
    const std::optional<std::string> exec = DesktopEntryValue(entry, "Exec");
    return exec ? ExecCommand(*exec, native) : std::vector<std::string>{};
  }
  return {};
}

}  // namespace

int OpenWithTextEditor(const std::string& path, ShellDone done) {
  if (FileExists(path)) {
    const std::vector<std::string> command = TextEditorCommand(NativePath(ExpandFileName(path)));
    if (!command.empty() && StartDetached(command) == 0) return kShellSucceeded;
  }
  return OpenWithDefaultHandler(path, std::move(done));
}

int OpenWithDefaultHandler(const std::string& target, ShellDone done) {
  QString handed;
  if (FileExists(target) || DirectoryExists(target)) {
    // Absolute, so that no file name reaches xdg-open looking like an option.
    handed = QString::fromUtf8(NativePath(ExpandFileName(target)).c_str());
  } else if (IsAddress(target)) {
    handed = ToUnicode(target);
  } else {
    return kShellFileNotFound;
  }
  QString opener = QStandardPaths::findExecutable("xdg-open");
  if (opener.isEmpty()) return kShellNoAssociation;

  auto* process = new QProcess;
  process->setStandardInputFile(QProcess::nullDevice());
  process->setProcessChannelMode(QProcess::ForwardedChannels);
  QObject::connect(
      process, &QProcess::finished, [process, done](int exitCode, QProcess::ExitStatus status) {
        process->deleteLater();
        if (status == QProcess::NormalExit && exitCode == 0) {
          done(kShellSucceeded);
        } else if (status == QProcess::NormalExit && exitCode == kOpenerFileNotFound) {
          done(kShellFileNotFound);
        } else if (status == QProcess::NormalExit && exitCode == kOpenerProgramFailed) {
          done(kShellOpenerFailed);
        } else {
          done(kShellNoAssociation);
        }
      });
  QObject::connect(process, &QProcess::errorOccurred,
                   [process, done](QProcess::ProcessError error) {
                     // Other errors are followed by finished().
                     if (error != QProcess::FailedToStart) return;
                     process->deleteLater();
                     done(kShellNoAssociation);
                   });
  process->start(opener, {handed});
  return kShellSucceeded;
}

int StartProgram(const std::string& program, const std::string& path) {
  return ShellResultOfStartError(StartDetached({NativePath(program), NativePath(path)}));
}

}  // namespace platform
