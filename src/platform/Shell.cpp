#include "platform/Shell.h"

#include <errno.h>

#include <QObject>
#include <QProcess>
#include <QStandardPaths>
#include <algorithm>

#include "platform/CodePage.h"
#include "platform/Paths.h"
#include "platform/Process.h"

namespace platform {
namespace {

constexpr int kShellOutOfMemory = 8;
// xdg-open's exit code for a target that does not exist.
constexpr int kOpenerFileNotFound = 2;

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

}  // namespace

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
  QObject::connect(process, &QProcess::finished,
                   [process, done](int exitCode, QProcess::ExitStatus status) {
                     process->deleteLater();
                     if (status == QProcess::NormalExit && exitCode == 0) {
                       done(kShellSucceeded);
                     } else if (status == QProcess::NormalExit && exitCode == kOpenerFileNotFound) {
                       done(kShellFileNotFound);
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
