#include "platform/Shell.h"

#include <errno.h>
#include <gio/gdesktopappinfo.h>

#include <QObject>
#include <QProcess>
#include <QStandardPaths>
#include <algorithm>
#include <memory>

#include "platform/CodePage.h"
#include "platform/Paths.h"
#include "platform/Process.h"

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

struct GObjectUnref {
  void operator()(void* object) const { g_object_unref(object); }
};
template <typename T>
using GObjectPtr = std::unique_ptr<T, GObjectUnref>;

// The desktop entry of the desktop's text editor, or none.
GObjectPtr<GDesktopAppInfo> TextEditorEntry() {
  if (FindProgram("xdg-mime").empty()) return nullptr;
  const ProcessRun run = RunProcess({"xdg-mime", "query", "default", "text/plain"}, "");
  if (run.outcome != ProcessRun::Outcome::Ended || run.exitCode != 0) return nullptr;
  const std::string id = run.output.substr(0, run.output.find_first_of("\r\n"));
  // The launcher looks the name up in the applications folders of the data folders alone.
  if (id.empty()) return nullptr;
  return GObjectPtr<GDesktopAppInfo>(g_desktop_app_info_new(id.c_str()));
}

}  // namespace

int OpenWithTextEditor(const std::string& path, ShellDone done, std::string& failure) {
  if (FileExists(path)) {
    if (const GObjectPtr<GDesktopAppInfo> entry = TextEditorEntry()) {
      const GObjectPtr<GFile> file(g_file_new_for_path(NativePath(ExpandFileName(path)).c_str()));
      GList files{file.get(), nullptr, nullptr};
      const GObjectPtr<GAppLaunchContext> context(g_app_launch_context_new());
      GAppInfo* app = G_APP_INFO(entry.get());
      GError* error = nullptr;
      if (g_app_info_launch(app, &files, context.get(), &error)) return kShellSucceeded;
      failure = FromUnicode(QString::fromUtf8(g_app_info_get_name(app)) + " (" +
                            QString::fromUtf8(g_app_info_get_id(app)) +
                            "): " + QString::fromUtf8(error != nullptr ? error->message : ""));
      if (error != nullptr) g_error_free(error);
      return kShellOpenerFailed;
    }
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
