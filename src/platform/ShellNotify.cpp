#include "platform/ShellNotify.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QByteArray>
#include <cerrno>
#include <cstring>
#include <set>
#include <unordered_map>
#include <vector>

#include "platform/CodePage.h"
#include "platform/DesktopFiles.h"
#include "platform/Paths.h"
#include "platform/Process.h"
#include "platform/Registry.h"
#include "platform/TextFile.h"
#include "platform/UserFolders.h"

namespace platform {

namespace {

struct Verb {
  std::string id;                    // as an action's name
  std::string name;                  // shown, UTF-8
  std::vector<std::string> command;  // the code page
};

struct FileClass {
  std::string key;
  std::string description;
  std::vector<std::string> globs;  // UTF-8
  std::vector<Verb> verbs;         // the default verb first
  bool text = false;               // an extension of it is perceived as text
};

// Registry texts are in the code page, while the package and the desktop entry hold UTF-8.
std::string Utf8(const std::string& text) {
  const QByteArray utf8 = ToUnicode(text).toUtf8();
  return std::string(utf8.constData(), static_cast<size_t>(utf8.size()));
}

// An extension that a glob can hold as it is.
bool IsExtensionKey(const std::string& name) {
  // A lone "." is refused here. Further dots are allowed, so ".tar.gz" passes.
  if (name.size() < 2 || name.front() != '.') return false;
  for (char c : name.substr(1))
    if (static_cast<unsigned char>(c) < 0x20 || std::strchr("*?[]/\\", c) != nullptr) return false;
  return true;
}

// The default value of the key, or empty when the key is missing or the value is no string. It
// leaves the registry on another open key, which callers must allow for.
std::string StringValue(TRegistry& registry, const std::string& key) {
  if (!registry.OpenKey(key, false) || registry.GetDataType("") != TRegDataType::rdString)
    return "";
  return registry.ReadString("");
}

// The verbs of the class that have a command with a program, the default one first.
std::vector<Verb> VerbsOf(TRegistry& registry, const std::string& classKey) {
  std::vector<Verb> verbs;
  const std::string shell = classKey + "\\shell";
  if (!registry.OpenKey(shell, false)) return verbs;
  const std::string defaultVerb = StringValue(registry, shell);
  registry.OpenKey(shell, false);
  // GetKeyNames is called once, while shell is the open key; the StringValue calls in the body
  // then open other keys.
  for (const std::string& name : registry.GetKeyNames()) {
    std::vector<std::string> command =
        SplitCommand(StringValue(registry, shell + "\\" + name + "\\command"));
    // Exec and Entry take command.front() unchecked and rely on this.
    if (command.empty() || command.front().empty()) continue;
    const std::string shown = StringValue(registry, shell + "\\" + name);
    std::string id = SafeName(name);
    for (char& c : id)
      if (c == '_') c = '-';
    Verb verb{id, Utf8(shown.empty() ? name : shown), std::move(command)};
    // With no default named and the keys edit, open and print, the result is open, edit, print.
    // When no name matches, the first verb that has a command stays in front and serves as the
    // default.
    const bool first = defaultVerb.empty() ? SameText(name, "open") : SameText(name, defaultVerb);
    verbs.insert(first ? verbs.begin() : verbs.end(), std::move(verb));
  }
  return verbs;
}

std::vector<FileClass> ClassesOf(const std::string& storePath) {
  // Read once: a store of many extensions would otherwise be read once for each of them.
  TRegistry registry(storePath, TStoreReading::Once);
  std::vector<FileClass> classes;
  std::unordered_map<std::string, size_t> classAt;  // by folded key
  for (const std::string& extension : registry.GetKeyNames()) {
    if (!IsExtensionKey(extension)) continue;
    const std::string classKey = StringValue(registry, extension);
    if (classKey.empty()) continue;
    try {
      if (!registry.KeyExists(classKey)) continue;
    } catch (const ERegistryException&) {
      continue;  // no key can have that name
    }
    const auto [place, added] = classAt.emplace(FoldCase(classKey), classes.size());
    if (added) {
      const std::string description = StringValue(registry, classKey);
      classes.push_back({classKey,
                         Utf8(description.empty() ? classKey : description),
                         {},
                         VerbsOf(registry, classKey)});
    }
    classes[place->second].globs.push_back(std::string("*").append(Utf8(extension)));
    if (registry.OpenKey(extension, false) &&
        registry.GetDataType("PerceivedType") == TRegDataType::rdString)
      classes[place->second].text |= SameText(registry.ReadString("PerceivedType"), "text");
    registry.CloseKey();
  }
  return classes;
}

// The package, the entry's MimeType line and the default in mimeapps.list must all carry this same
// text, or the entry is not tied to the type.
std::string MimeType(const FileClass& fileClass) {
  return "application/x-" + SafeName(fileClass.key);
}

std::string Package(const FileClass& fileClass) {
  std::string xml =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
      "  <mime-type type=\"" +
      MimeType(fileClass) + "\">\n    <comment>" + XmlText(fileClass.description) + "</comment>\n";
  // The desktop then offers its text editors for the type, and opens it in its default one when
  // no entry of the type's own does.
  if (fileClass.text) xml += "    <sub-class-of type=\"text/plain\"/>\n";
  for (const std::string& glob : fileClass.globs)
    xml += "    <glob pattern=\"" + XmlText(glob) + "\"/>\n";
  return xml + "  </mime-type>\n</mime-info>\n";
}

// The Exec value of a command; "%1" is the file. Raises for a program that a desktop entry
// cannot name.
std::string Exec(const std::vector<std::string>& command) {
  const std::string program = NativePath(command.front());
  // The desktop entry format reads an "=" in the program as an assignment.
  if (program.find('=') != std::string::npos)
    throw ERegistryException("The program " + ShownPath(command.front()) +
                             " has an \"=\" in its path, which a desktop entry cannot start");
  std::string exec = ExecArgument(program);
  // Only an argument that is exactly "%1" becomes the field code %f; {"/opt/run", "-e", "%1"} ends
  // in -e and %f. Other arguments go through ExecArgument as plain text.
  for (size_t i = 1; i < command.size(); ++i)
    exec.append(" ").append(command[i] == "%1" ? std::string("%f")
                                               : ExecArgument(Utf8(command[i])));
  return exec;
}

std::string Entry(const FileClass& fileClass, const DesktopIdentity& identity) {
  const Verb& main = fileClass.verbs.front();
  const std::string program = NativePath(main.command.front());
  std::string text = "[Desktop Entry]\nType=Application\nVersion=1.4\nName=" +
                     DesktopString(program.substr(program.rfind('/') + 1)) +
                     "\nComment=" + DesktopString(fileClass.description) +
                     "\nExec=" + Exec(main.command) +
                     // A program that is gone hides the entry rather than failing when it starts.
                     "\nTryExec=" + DesktopString(program) + "\n";
  if (main.command.front() == identity.program && !identity.icon.empty())
    text += "Icon=" + DesktopString(NativePath(identity.icon)) + "\n";
  text += "MimeType=" + MimeType(fileClass) + ";\nNoDisplay=true\n";
  if (fileClass.verbs.size() > 1) {
    text += "Actions=";
    for (size_t i = 1; i < fileClass.verbs.size(); ++i) text += fileClass.verbs[i].id + ";";
    text += "\n";
  }
  for (size_t i = 1; i < fileClass.verbs.size(); ++i) {
    const Verb& verb = fileClass.verbs[i];
    text += "\n[Desktop Action " + verb.id + "]\nName=" + DesktopString(verb.name) +
            "\nExec=" + Exec(verb.command) + "\n";
  }
  return text;
}

bool IsFolder(const std::string& native) {
  struct stat st;
  return ::stat(native.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The names in the folder that begin with the prefix and end with the suffix.
std::vector<std::string> FilesOf(const std::string& folder, const std::string& prefix,
                                 const std::string& suffix) {
  // A folder that is missing or cannot be opened gives no names, so a first run has nothing to
  // remove.
  std::vector<std::string> names;
  DIR* dir = ::opendir(folder.c_str());
  if (dir == nullptr) return names;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string name = entry->d_name;
    if (name.starts_with(prefix) && name.ends_with(suffix)) names.push_back(name);
  }
  ::closedir(dir);
  return names;
}

// Collects the failures, so that one does not keep the others from being done.
class Failures {
 public:
  template <typename F>
  void Try(const F& step) {
    try {
      step();
    } catch (const EError& error) {
      if (!text_.empty()) text_ += "\n";
      text_ += error.what();
    }
  }
  void ThrowIfAny() const {
    if (!text_.empty()) throw ERegistryException(text_);
  }

 private:
  std::string text_;
};

// A missing file makes ReadWholeFile return false and is written. One that cannot be read raises,
// and is then not overwritten.
void WriteIfChanged(const std::string& native, const std::string& bytes) {
  std::string old;
  if (ReadWholeFile(CodePagePath(native), old) && old == bytes) return;
  WriteWithFolders(native, bytes);
}

// The files of the prefix in the folder that are not among those wanted.
void RemoveOthers(const std::string& folder, const std::string& prefix, const std::string& suffix,
                  const std::set<std::string>& wanted, Failures& failures) {
  // The names are collected before the first unlink, so the folder does not change while it is
  // being listed.
  for (const std::string& name : FilesOf(folder, prefix, suffix)) {
    if (wanted.count(name) != 0) continue;
    failures.Try([&] {
      if (::unlink((folder + name).c_str()) != 0 && errno != ENOENT)
        throw EInOutError(FromNativePath(folder + name), errno);
    });
  }
}

// Runs nothing once a stop came; the tool that a stop ended has not failed.
void Refresh(const char* tool, const std::string& folder) {
  // The folder may be missing when no class ever needed a file in it; there is nothing to refresh
  // then.
  if (StopRequested() || !IsFolder(folder)) return;
  const ProcessRun run = RunProcess({tool, folder}, "");
  if (run.stopped) return;
  if (run.outcome != ProcessRun::Outcome::Ended)
    throw EError(std::string(tool) + " could not be started: " + std::strerror(run.errorCode));
  if (run.exitCode != 0)
    throw EError(std::string(tool) + " ended with exit code " + std::to_string(run.exitCode) +
                 (run.output.empty() ? "" : ": " + FromNativePath(run.output)));
}

}  // namespace

bool NotifyAssociationsChanged(const std::string& storePath, const DesktopIdentity& identity) {
  // A stop from before the notice does not reach it.
  ClearStop();
  const std::vector<FileClass> classes = ClassesOf(storePath);
  const std::string data = UserDataFolder();
  const std::string packages = data + "mime/packages/";
  const std::string applications = data + "applications/";
  // The dash belongs to the match: with the prefix "ab", a file "abc-x.xml" is not taken for one
  // of ours.
  const std::string prefix = identity.prefix + "-";
  Failures failures;

  std::set<std::string> wantedPackages;
  std::set<std::string> wantedEntries;
  std::vector<DefaultApplication> defaults;
  for (const FileClass& fileClass : classes) {
    const std::string name = prefix + SafeName(fileClass.key);
    // Wanted even if the write below fails, so that an earlier package of the class is kept.
    wantedPackages.insert(name + ".xml");
    failures.Try([&] { WriteIfChanged(packages + name + ".xml", Package(fileClass)); });
    if (fileClass.verbs.empty()) continue;
    failures.Try([&] {
      // Rendering comes first: when it raises, the name is not wanted and an older entry is
      // removed below. A default is added only after its entry was written or found unchanged.
      const std::string entry = Entry(fileClass, identity);
      wantedEntries.insert(name + ".desktop");
      WriteIfChanged(applications + name + ".desktop", entry);
      defaults.push_back({MimeType(fileClass), name + ".desktop"});
    });
  }
  RemoveOthers(packages, prefix, ".xml", wantedPackages, failures);
  RemoveOthers(applications, prefix, ".desktop", wantedEntries, failures);
  failures.Try([&] {
    const std::string native = UserConfigFolder() + "mimeapps.list";
    std::string old;
    // A missing list leaves the text empty and a new one is made. A read error leaves this step
    // before the write, so the user's other defaults are not lost.
    ReadWholeFile(CodePagePath(native), old);
    const std::string changed = WithDefaults(old, defaults, prefix);
    if (changed != old) WriteWithFolders(native, changed);
  });
  const std::pair<const char*, std::string> tools[] = {{"update-mime-database", data + "mime"},
                                                       {"update-desktop-database", applications}};
  // After a stop during the first tool, Refresh returns at once for the second.
  for (const auto& tool : tools) failures.Try([&] { Refresh(tool.first, tool.second); });
  // Collected failures are raised even when a stop came too, so false means stopped without
  // failures.
  failures.ThrowIfAny();
  return !StopRequested();
}

}  // namespace platform
