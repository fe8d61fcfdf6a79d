/*
 * Converts paths between the code page form and the file system's UTF-8, splits them at delimiters
 * and asks the file system about them. The existence checks, the file comparison and the expansion
 * pass their paths through NativePath, which turns backslashes into slashes before it converts the
 * text. Scans of non-ASCII text step over a lead byte together with the byte after it.
 */
#include "platform/Paths.h"

#include <filesystem>

#include <sys/stat.h>
#include <unistd.h>

#include <QByteArray>
#include <QDir>
#include <QFileInfo>
#include <algorithm>

#include "platform/CodePage.h"

namespace platform {

std::string NativePath(std::string_view path) {
  // ASCII is the same in every code page and in UTF-8: most paths need no conversion.
  if (IsAscii(path)) return ShownPath(path);
  QByteArray utf8 = ToUnicode(ShownPath(path)).toUtf8();
  return std::string(utf8.constData(), static_cast<size_t>(utf8.size()));
}

std::string FromNativePath(std::string_view native) {
  return FromUnicode(QString::fromUtf8(native.data(), static_cast<qsizetype>(native.size())));
}

std::optional<std::string> FromNativePathExact(std::string_view native) {
  const QString unicode = QString::fromUtf8(native.data(), static_cast<qsizetype>(native.size()));
  std::string text = FromUnicode(unicode);
  // The conversion to the code page can lose characters, so the text is converted back and
  // compared; any difference gives nullopt.
  if (ToUnicode(text) != unicode) return std::nullopt;
  return text;
}

std::string ShownPath(std::string_view path) {
  std::string shown(path);
  // Lead bytes are never ASCII: an ASCII path has every backslash as a delimiter.
  if (IsAscii(path)) {
    std::replace(shown.begin(), shown.end(), '\\', '/');
    return shown;
  }
  for (size_t i = 0; i < shown.size(); ++i) {
    // In code page 932 the bytes 83 5C are one character: without the skip, its 5C would be taken
    // for a backslash and replaced.
    if (IsLeadByte(static_cast<unsigned char>(shown[i])))
      ++i;
    else if (shown[i] == '\\')
      shown[i] = '/';
  }
  return shown;
}

size_t LastDelimiter(std::string_view path) {
  if (IsAscii(path)) return path.find_last_of("\\/:");
  size_t last = std::string_view::npos;
  for (size_t i = 0; i < path.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(path[i]);
    if (IsLeadByte(c)) {
      ++i;
    } else if (c == '\\' || c == '/' || c == ':') {
      last = i;
    }
  }
  return last;
}

// Folder and name joined give the path again: "C:\a\b.ini" splits into "C:\a\" and "b.ini",
// "C:b.ini" into "C:" and "b.ini".
std::string ExtractFileDir(std::string_view path) {
  size_t last = LastDelimiter(path);
  return last == std::string_view::npos ? std::string() : std::string(path.substr(0, last + 1));
}

std::string ExtractFileName(std::string_view path) {
  size_t last = LastDelimiter(path);
  return std::string(last == std::string_view::npos ? path : path.substr(last + 1));
}

namespace {
// stat follows links, so a link counts as its target and a dangling one as missing. The mode is
// set only on success, so callers test the result first.
bool StatMode(std::string_view path, mode_t& mode) {
  if (path.empty()) return false;
  struct stat st;
  if (stat(NativePath(path).c_str(), &st) != 0) return false;
  mode = st.st_mode;
  return true;
}
}  // namespace

bool FileExists(std::string_view path) {
  mode_t mode;
  return StatMode(path, mode) && !S_ISDIR(mode);
}

bool DirectoryExists(std::string_view path) {
  mode_t mode;
  return StatMode(path, mode) && S_ISDIR(mode);
}

bool SameFile(std::string_view a, std::string_view b) {
  if (a.empty() || b.empty()) return false;
  struct stat first, second;
  return stat(NativePath(a).c_str(), &first) == 0 && stat(NativePath(b).c_str(), &second) == 0 &&
         first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

std::string ExpandFileName(std::string_view path) {
  QString native = QString::fromUtf8(NativePath(path).c_str());
  QString expanded = QDir::cleanPath(QDir::current().absoluteFilePath(native));
  // A folder keeps its closing delimiter, since paths are joined by concatenation.
  if (native.endsWith('/') && !expanded.endsWith('/')) expanded += '/';
  return FromUnicode(expanded);
}

std::string NativeProgramFile() {
  std::string buffer(4096, '\0');
  ssize_t n = readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
  if (n <= 0) return std::string();
  // readlink writes no terminating zero but returns the length, so the buffer is cut to that.
  buffer.resize(static_cast<size_t>(n));
  return buffer;
}

std::optional<std::string> RelativeNativePath(std::string_view native, std::string_view folder) {
  // Without a closing "/", which would count as an empty last name.
  const auto normal = [](std::string_view text) {
    std::filesystem::path normalised = std::filesystem::path(text).lexically_normal();
    return normalised.has_filename() ? normalised : normalised.parent_path();
  };
  const std::filesystem::path path = normal(native);
  const std::filesystem::path base = normal(folder);
  if (!path.is_absolute() || !base.is_absolute()) return std::nullopt;
  const std::filesystem::path relative = path.lexically_relative(base);
  // Against "/a/b", the path "/a/b/c" gives "c", while "/a/x" gives "../x" and is refused. Whole
  // names are compared, so a file named "..x" inside the folder still passes.
  if (relative.empty() || *relative.begin() == "..") return std::nullopt;
  return relative.generic_string();
}

}  // namespace platform
