#include "app/BuildCommand.h"

#include <unistd.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QtGlobal>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "app/CommandOptions.h"
#include "documents/DocumentHost.h"
#include "documents/LibraryCodePage.h"
#include "documents/ULibraryReader.h"
#include "documents/ULocationReader.h"
#include "documents/UMagazineReader.h"
#include "external/BuildPass.h"
#include "external/BuildState.h"
#include "external/EngineOutput.h"
#include "external/ProgressView.h"
#include "external/RunLog.h"
#include "external/UExecuter.h"
#include "platform/CodePage.h"
#include "platform/Console.h"
#include "platform/Errors.h"
#include "platform/Paths.h"
#include "platform/Process.h"
#include "platform/StopSignals.h"
#include "platform/Strings.h"
#include "platform/TextFile.h"
#include "platform/UiService.h"
#include "platform/UserFolders.h"
#include "settings/ProgramSettings.h"
#include "settings/UIniFileReader.h"

namespace {

constexpr int kBuilt = 0;
constexpr int kFailed = 1;
constexpr int kUsage = 2;
// How long a watched change settles before the build: an editor's save is several events.
constexpr int kSettleMs = 200;
// How often a watch looks at the files that it could not watch.
constexpr int kLookMs = 500;

using platform::Print;
using platform::PrintLine;

// A message of the language file, as a line of its own.
void PrintMessage(std::FILE* stream, const std::string& key,
                  const std::vector<platform::FormatArg>& args = {}) {
  PrintLine(stream, MessageText(key, args));
}

// What the runs tell the user goes to standard error. A failed run's output follows the line of
// its magazine, so its message box has no text here; no question is ever answered yes.
class TextUi : public platform::UiService {
 public:
  TextUi() { platform::SetUi(this); }
  ~TextUi() override { platform::SetUi(nullptr); }
  TextUi(const TextUi&) = delete;
  TextUi& operator=(const TextUi&) = delete;

  void ShowMessage(const std::string& text) override {
    PrintLine(stderr, text);
    shown_ += text + "\r\n";
  }
  void ShowRunFailure(const std::string&) override {}
  bool AskYesNo(const std::string&, const std::string&) override { return false; }
  bool AskOkCancel(const std::string&, const std::string&) override { return false; }
  std::optional<std::string> ChooseFileToOpen(const std::string&, const std::string&) override {
    return std::nullopt;
  }
  std::optional<std::string> ChooseFileToSave(const std::string&) override { return std::nullopt; }
  std::optional<std::string> ChooseFolder(const std::string&) override { return std::nullopt; }

  // The messages shown since the last call, each ending in CR LF: for a magazine that no engine
  // ran for, why.
  std::string TakeShown() { return std::exchange(shown_, std::string()); }

 private:
  std::string shown_;
};

// How a magazine's run ended, for its line of the report.
struct Outcome {
  // A magazine that a stop kept from starting is stopped.
  EngineResult result = EngineResult::Stopped;
  // Its entry in the run log, when an engine was started for it.
  const EngineRun* run = nullptr;
  // Otherwise the messages that said why it was not built.
  std::string reason;
};

// One JSON object for the magazine at `index` of the list. Its output is what the run log kept,
// marked as cut when that is not all that the engine printed.
QByteArray ReportLine(const platform::TStrings& magazines, int index, const Outcome& outcome) {
  static const char* const kStatus[] = {"built", "failed", "stopped", "skipped"};
  const auto magazine = std::dynamic_pointer_cast<TMagazineReader>(magazines.Object(index));
  const bool unreadable = magazine && !magazine->Readable();
  const EngineRun* run = outcome.run;
  QJsonObject line;
  // The list marks an unreadable magazine in its name; the status says it here.
  line[QStringLiteral("magazine")] =
      platform::ToUnicode(unreadable ? magazine->FileName : magazines.Get(index));
  line[QStringLiteral("file")] = platform::ToUnicode(magazine ? magazine->FileName : "");
  line[QStringLiteral("status")] =
      unreadable ? QStringLiteral("unreadable")
                 : QString::fromLatin1(kStatus[static_cast<int>(outcome.result)]);
  line[QStringLiteral("exit")] = run != nullptr && run->end == EngineRun::End::Exited
                                     ? QJsonValue(run->exitCode)
                                     : QJsonValue();
  line[QStringLiteral("seconds")] = run != nullptr ? run->seconds : 0.0;
  line[QStringLiteral("output")] = run != nullptr
                                       ? OutputUnicode(run->output)
                                       : platform::ToUnicode(outcome.reason)
                                             .replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  line[QStringLiteral("cut")] = run != nullptr && run->printedBytes > run->output.size();
  return QJsonDocument(line).toJson(QJsonDocument::Compact) + '\n';
}

// The report of one round, a line at a time as the magazines are reported, so that it keeps no
// output: "-" is standard output, which gets each line at once; a file is written beside its
// target and takes its place, whole, as the round ends (see SafeFileWriter), so that a round cut
// short leaves the previous report. What goes wrong is said once, as the round ends, and nothing
// more is written.
class ReportWriter {
 public:
  explicit ReportWriter(const std::string& native) : native_(native) {
    if (native_ != "-")
      Try([&] {
        file_.emplace(platform::CodePagePath(std::filesystem::absolute(native_).string()));
      });
  }

  void Write(const QByteArray& line) {
    if (!error_.empty()) return;
    const std::string_view bytes(line.constData(), static_cast<size_t>(line.size()));
    if (native_ == "-") {
      if (!platform::Write(stdout, bytes)) error_ = std::strerror(errno);
      return;
    }
    Try([&] { file_->Write(bytes); });
  }

  // False, having said so, when the report could not be written whole.
  bool Finish() {
    if (file_ && error_.empty()) Try([&] { file_->Commit(); });
    file_.reset();
    if (error_.empty()) return true;
    PrintMessage(stderr, "cli_error_report", {platform::FromNativePath(native_), error_});
    return false;
  }

 private:
  template <typename Step>
  void Try(const Step& step) {
    try {
      step();
    } catch (const std::exception& error) {
      error_ = error.what();
      // Uncommitted, it leaves the target as it was.
      file_.reset();
    }
  }

  std::string native_;
  std::optional<platform::SafeFileWriter> file_;
  std::string error_;  // the first failure's reason
};

// One line per magazine when its run ends, and on a terminal a progress line that rewrites
// itself; and the report's lines, when one is asked for.
class TextProgress : public ProgressView {
 public:
  TextProgress(const platform::TStrings& magazines, TextUi& ui) : magazines_(magazines), ui_(ui) {}

  // A report of the round that begins, to the native path or "-".
  void BeginReport(const std::string& native) {
    report_.emplace(native);
    reported_ = 0;
  }
  // The lines of the magazines not reported yet, which a stop kept from starting, and the end of
  // the report; false, having said so, when it could not be written. True without a report.
  bool EndReport() {
    if (!report_) return true;
    ReportUpTo(magazines_.Count());
    const bool written = report_->Finish();
    report_.reset();
    return written;
  }

  void Start(int, int) override { ui_.TakeShown(); }
  void SetPosition(int) override {}
  void ShowStep(const std::string& text) override {
    if (terminal_) Print(stderr, QStringLiteral("\r") + platform::ToUnicode(text) + kClearLine);
  }
  void MagazineEnded(int index, const std::string& name, const std::string& file,
                     EngineResult result, const EngineRun* run) override {
    const std::string shown = ui_.TakeShown();
    if (report_) {
      ReportUpTo(index);
      report_->Write(ReportLine(magazines_, index, {result, run, run == nullptr ? shown : ""}));
      reported_ = index + 1;
    }
    if (terminal_) Print(stderr, QStringLiteral("\r") + kClearLine);
    const std::string seconds =
        QString::number(run != nullptr ? run->seconds : 0.0, 'f', 2).toStdString();
    switch (result) {
      case EngineResult::Built:
        PrintMessage(stderr, "cli_built", {name, file, seconds});
        break;
      case EngineResult::Stopped:
        PrintMessage(stderr, "cli_stopped", {name, file, seconds});
        break;
      case EngineResult::UpToDate:
        break;  // the lines name what was run
      case EngineResult::Failed:
        if (run == nullptr) {
          PrintMessage(stderr, "cli_refused", {name, file});
          break;
        }
        PrintMessage(stderr, "cli_failed",
                     {name, file, static_cast<long long>(run->exitCode), seconds});
        QString output = OutputUnicode(run->output);
        if (!output.isEmpty() && !output.endsWith(QLatin1Char('\n'))) output += QLatin1Char('\n');
        Print(stderr, output);
        break;
    }
    // A stop between two runs, which no event loop saw, still stops the next one.
    if (platform::StopSignals::Caught() != 0) platform::RequestStop();
  }
  void Finish() override {}

 private:
  // Reports the magazines from the last one reported up to `index` as stopped before they
  // started: the runs are reported in list order, leaving out only what never started.
  void ReportUpTo(int index) {
    for (; reported_ < index; ++reported_)
      report_->Write(ReportLine(magazines_, reported_, Outcome()));
  }

  inline static const QString kClearLine = QStringLiteral("\x1b[K");
  bool terminal_ = ::isatty(STDERR_FILENO) == 1;
  const platform::TStrings& magazines_;
  TextUi& ui_;
  std::optional<ReportWriter> report_;
  int reported_ = 0;  // how many magazines of the list have their line
};

// The open library and the selected location for the documents, as the window keeps them.
class CommandHost : public DocumentHost {
 public:
  explicit CommandHost(TextUi& ui) : progress(magazines, ui) { SetDocumentHost(this); }
  ~CommandHost() override { SetDocumentHost(nullptr); }
  CommandHost(const CommandHost&) = delete;
  CommandHost& operator=(const CommandHost&) = delete;

  TLibraryReader& OpenLibrary() override { return library; }
  TLocationReader* SelectedLocation() override { return location; }
  // The command line builds magazines without making one current.
  std::shared_ptr<TMagazineReader> SelectedMagazine() override { return nullptr; }
  void LibraryReloaded() override {}

  TLibraryReader library;
  TLocationReader* location = nullptr;
  platform::TStringList locations;
  platform::TStringList magazines;
  TextProgress progress;
};

struct Options {
  bool help = false;
  bool version = false;
  bool changed = false;
  bool list = false;     // --list: the magazine files, not a build
  bool nullEnd = false;  // --null: list entries end with NUL
  bool watch = false;    // --watch: builds what changed, and again at every change
  std::string library;
  std::optional<std::string> location;
  std::vector<std::string> magazines;
  int jobs = 1;
  std::optional<std::string> report;
  std::optional<std::string> edit;  // --edit FILE: opens it in the editor, builds nothing
  // --shard K/N: the magazines at places K, K + N, K + 2N, ... of the library's list (from 1)
  int shard = 0;
  int shards = 0;  // 0: no shard, every magazine
};

// Sets what the option asks for; false, having said so, when the value is refused.
bool Apply(Options& o, Option option, const std::string& v) {
  switch (option) {
    case Option::Build:
      return o.library = v, true;
    case Option::List:
      return o.library = v, o.list = true, true;
    case Option::Location:
      return o.location = v, true;
    case Option::Magazine:
      return o.magazines.push_back(v), true;
    case Option::Jobs: {
      // The settings file's Jobs reads a larger number as the most; an option asking for more
      // than can run is a mistake.
      const std::optional<long long> jobs = JobCount(v);
      if (!jobs || *jobs > kMostJobs) {
        PrintMessage(stderr, "cli_error_jobs", {v, static_cast<long long>(kMostJobs)});
        return false;
      }
      return o.jobs = static_cast<int>(*jobs), true;
    }
    case Option::Shard: {
      const QStringList parts = QString::fromStdString(v).split(QLatin1Char('/'));
      bool numbers = parts.size() == 2;
      const int shard = numbers ? parts[0].toInt(&numbers) : 0;
      const int shards = numbers ? parts[1].toInt(&numbers) : 0;
      if (!numbers || shard < 1 || shard > shards) {
        PrintMessage(stderr, "cli_error_shard", {v});
        return false;
      }
      return o.shard = shard, o.shards = shards, true;
    }
    case Option::Changed:
      return o.changed = true;
    case Option::Report:
      return o.report = v, true;
    case Option::Null:
      return o.nullEnd = true;
    case Option::Watch:
      return o.watch = true;
    case Option::Edit:
      return o.edit = v, true;
    case Option::Help:
      return o.help = true;
    case Option::Version:
      return o.version = true;
  }
  return false;
}

// The option that an argument names in any of its spellings ("--jobs", "--jobs=3", "-j", "-j3"),
// or nullptr.
const OptionRow* OptionOf(std::string_view argument) {
  if (argument.size() < 2 || argument[0] != '-') return nullptr;
  const bool isLong = argument[1] == '-';
  const std::string_view name =
      isLong ? argument.substr(0, argument.find('=')) : argument.substr(0, 2);
  for (const OptionRow& option : kOptions)
    if (isLong ? name == option.name : option.letter != 0 && name[1] == option.letter)
      return &option;
  return nullptr;
}

// The options in any order, before or after the library: "--name value", "--name=value", "-j N"
// and "-jN"; "--" ends them, and an argument that is no option names the library. An option
// followed by the library takes it unless the next argument is an option too. The options, or
// the exit status of a usage error, which it has reported.
std::optional<Options> ParseOptions(int argc, char** argv, int& status) {
  Options options;
  bool optionsEnded = false;
  std::optional<std::string> positional;
  const char* libraryApart = nullptr;  // an option whose library stands apart from it
  auto usageError = [&](const std::string& key, const std::string& argument) {
    PrintMessage(stderr, key, {argument});
    status = kUsage;
    return std::nullopt;
  };
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    if (!optionsEnded && argument == "--") {
      optionsEnded = true;
      continue;
    }
    if (optionsEnded || argument.size() < 2 || argument[0] != '-') {
      if (positional) return usageError("cli_error_argument", argument);
      positional = argument;
      continue;
    }
    const bool isLong = argument[1] == '-';
    const size_t equals = isLong ? argument.find('=') : std::string::npos;
    const OptionRow* row = OptionOf(argument);
    std::optional<std::string> value;
    if (equals != std::string::npos) value = argument.substr(equals + 1);
    if (!isLong && argument.size() > 2) value = argument.substr(2);
    // A value given to an option that takes none is no option of this program either.
    if (row == nullptr || (value && row->takes == Takes::Nothing))
      return usageError("cli_error_option", argument);
    const bool optionNext = i + 1 < argc && argv[i + 1][0] == '-' && argv[i + 1][1] != '\0';
    if (row->takes == Takes::Library && !value && (i + 1 >= argc || optionNext))
      libraryApart = row->name;
    else if (row->takes != Takes::Nothing && !value) {
      if (i + 1 >= argc) return usageError("cli_error_value", row->name);
      value = argv[++i];
    }
    if (!Apply(options, row->option, value.value_or(std::string()))) {
      status = kUsage;
      return std::nullopt;
    }
  }
  if (positional) {
    if (!options.library.empty() && options.library != *positional)
      return usageError("cli_error_argument", *positional);
    options.library = *positional;
  }
  if (options.library.empty() && libraryApart != nullptr)
    return usageError("cli_error_value", libraryApart);
  if (options.edit && !options.library.empty())
    return usageError("cli_error_edit", options.library);
  if (!options.help && !options.version && !options.edit && options.library.empty()) {
    PrintMessage(stderr, "cli_error_nolibrary");
    status = kUsage;
    return std::nullopt;
  }
  return options;
}

// Keeps only the magazines that the options name, by the value that the library lists or by the
// file name (ignoring case), and of those the ones of the shard; false, having said so, when a
// name matches none. Names are looked up in hashes made once, so that choosing many of many
// magazines takes no longer than building.
bool KeepNamedMagazines(CommandHost& host, const Options& options) {
  const std::vector<std::string>& names = options.magazines;
  if (names.empty() && options.shards == 0) return true;
  std::vector<bool> keep(static_cast<size_t>(host.magazines.Count()), names.empty());
  if (!names.empty()) {
    std::unordered_multimap<std::string, int> byName;
    std::unordered_multimap<std::string, int> byPath;
    for (int i = 0; i < host.magazines.Count(); ++i) {
      const auto magazine = std::dynamic_pointer_cast<TMagazineReader>(host.magazines.Object(i));
      if (!magazine) continue;
      byName.emplace(platform::FoldCase(magazine->FileName), i);
      byPath.emplace(platform::NativePath(magazine->Dir + magazine->FileName), i);
    }
    const std::string folder = host.library.Dir + host.library.GetDirMagazine();
    for (const std::string& native : names) {
      const std::optional<std::string> name = platform::FromNativePathExact(native);
      bool found = false;
      if (name) {
        const auto [namedFrom, namedTo] = byName.equal_range(platform::FoldCase(*name));
        const auto [listedFrom, listedTo] =
            byPath.equal_range(platform::NativePath(folder + *name));
        for (auto it = namedFrom; it != namedTo; ++it) keep[static_cast<size_t>(it->second)] = true;
        for (auto it = listedFrom; it != listedTo; ++it)
          keep[static_cast<size_t>(it->second)] = true;
        found = namedFrom != namedTo || listedFrom != listedTo;
      }
      if (!found) {
        PrintMessage(stderr, "cli_error_magazine", {platform::FromNativePath(native)});
        return false;
      }
    }
  }
  // Places count from 1, as the lines of --list do.
  if (options.shards != 0)
    for (size_t i = 0; i < keep.size(); ++i)
      keep[i] = keep[i] && (i + 1) % static_cast<size_t>(options.shards) ==
                               static_cast<size_t>(options.shard % options.shards);
  // From the list of this run only: the library file is never written. Kept entries move up in
  // one pass, since a deletion from the front of a list of thousands costs as much as the list.
  platform::TStringList kept;
  for (int i = 0; i < host.magazines.Count(); ++i)
    if (keep[static_cast<size_t>(i)])
      kept.InsertObject(kept.Count(), host.magazines.Get(i), host.magazines.Object(i));
  host.magazines = std::move(kept);
  // A shard of more shards than magazines is empty: nothing fails.
  if (options.shards != 0 && host.magazines.Count() == 0)
    PrintMessage(stderr, "cli_shard_empty",
                 {static_cast<long long>(options.shard), static_cast<long long>(options.shards)});
  return true;
}

// Closes standard output once everything is written to it; false, having said why, when a write
// (`written` false, errno set) or the close failed, so that lost output never passes for done.
bool OutputClosed(bool written) {
  if (written && platform::CloseStandardOutput()) return true;
  const std::string reason = std::strerror(errno);
  PrintMessage(stderr, "cli_error_output", {reason});
  return false;
}

// The magazine files of the library, in list order, one a line (or ended by NUL), for shell
// loops and GNU parallel; as `--magazine` takes them. False, having said so, when they could not
// be written.
bool ListMagazines(TLibraryReader& library, bool nullEnd) {
  std::string lines;
  for (const std::string& name : library.MagazineFiles()) {
    lines += platform::NativePath(name);
    lines += nullEnd ? '\0' : '\n';
  }
  return OutputClosed(platform::Write(stdout, lines));
}

// Selects the location that the options name, by the library's spelling; false, having said so,
// when there is none.
bool SelectLocation(CommandHost& host, const std::optional<std::string>& native) {
  std::string name = TLocationReader::DefaultLocationName();
  if (native) {
    const std::optional<std::string> asked = platform::FromNativePathExact(*native);
    const int index = asked ? (*asked == name ? 0 : host.locations.IndexOf(*asked)) : -1;
    if (index < 0) {
      PrintMessage(stderr, "cli_error_location", {platform::FromNativePath(*native)});
      return false;
    }
    name = host.locations.Get(index);
  }
  host.location = &host.library.GetLocation(name);
  return true;
}

// Reads the library, selects the location and keeps the magazines that the options name; the
// exit status when the command ends here (a library that cannot be read or lists no magazine,
// --list), else nothing.
std::optional<int> LoadLibrary(CommandHost& host, const Options& options, const std::string& path) {
  try {
    // Nothing there would read as a library without magazines. What is there is read, so that
    // a folder is refused as one; a loop of links fails here, with its own reason.
    if (::access(platform::NativePath(path).c_str(), F_OK) != 0)
      throw platform::EInOutError(path, errno);
    host.library.LoadFromFile(path);
    // Any file reads as some library: one of no magazines is most likely no library at all, and
    // a job that builds nothing must not look like one that built everything.
    if (host.library.MagazineFiles().empty()) {
      PrintMessage(stderr, "cli_error_nomagazines", {platform::ShownPath(path)});
      return kFailed;
    }
    // No magazine needs to be read for their names.
    if (options.list) {
      return ListMagazines(host.library, options.nullEnd) ? kBuilt : kFailed;
    }
    host.library.FillLocations(host.locations);
    if (!SelectLocation(host, options.location)) return kUsage;
    host.library.LoadMagazines(host.magazines);
    // A listed file that is not there is left out, said as unreadable, rather than built.
    for (int i = 0; i < host.magazines.Count(); ++i)
      if (const auto magazine =
              std::dynamic_pointer_cast<TMagazineReader>(host.magazines.Object(i));
          magazine && magazine->UnreadableIfMissing())
        host.magazines.Put(i, magazine->GetDisplayName());
  } catch (const std::exception& error) {
    PrintMessage(stderr, "cli_error_library", {error.what()});
    return kUsage;
  }
  if (!KeepNamedMagazines(host, options)) return kUsage;
  return std::nullopt;
}

// Qt warns of every path that the system refuses to watch, at every round: the watch says it once,
// in a line of its own. The handler that was there before, while this one stands in.
QtMessageHandler qtMessages = nullptr;
void QuietRefusedWatches(QtMsgType type, const QMessageLogContext& context, const QString& text) {
  if (text.startsWith(QLatin1String("inotify_add_watch"))) return;
  qtMessages(type, context, text);
}

// Waits until a file that a magazine's engine run depends on changes (a missing one: until its
// folder does), and a moment more, so that a save of several files is one change; or until a
// stop signal comes: `watching` is the wait while it lasts, for the stop to end it. Paths that
// the system refuses to watch are said once, while `toldRefused` is false.
void WaitForChange(CommandHost& host, BuildState& state, QEventLoop*& watching, bool& toldRefused) {
  QStringList files;
  const std::string library = platform::NativePath(host.library.Dir + host.library.FileName);
  files << QString::fromStdString(library);
  for (int i = 0; i < host.magazines.Count(); ++i) {
    const auto magazine = std::dynamic_pointer_cast<TMagazineReader>(host.magazines.Object(i));
    if (!magazine) continue;
    files << QString::fromStdString(platform::NativePath(magazine->Dir + magazine->FileName));
    EngineRun prepared;
    if (!magazine->Readable() || !Executer->Prepare(magazine->Job(), prepared).empty()) continue;
    for (const std::string& file : state.InputFiles(
             prepared, platform::NativePath(host.library.Dir + magazine->DestinationPath())))
      files << QString::fromStdString(file);
  }
  // Each file is watched, or the folder of a missing one; several files may share a folder.
  std::map<QString, std::vector<std::string>> watched;  // what is watched -> its files
  for (const QString& file : QSet<QString>(files.begin(), files.end())) {
    if (file.isEmpty()) continue;
    const QFileInfo info(file);
    watched[info.exists() ? file : info.absolutePath()].push_back(file.toStdString());
  }
  QFileSystemWatcher watcher;
  // What cannot be watched (a missing folder, or past the system's limit of watches) is looked at
  // now and then instead: its files and what they were when the wait began.
  std::vector<std::pair<std::string, std::string>> looked;
  long long refused = 0;  // there, and not watched all the same
  qtMessages = qInstallMessageHandler(QuietRefusedWatches);
  for (const auto& [path, dependents] : watched) {
    if (watcher.addPath(path)) continue;
    if (QFileInfo::exists(path)) ++refused;
    for (const std::string& file : dependents)
      looked.emplace_back(file, platform::FileIdentity(file));
  }
  qInstallMessageHandler(qtMessages);
  if (refused > 0 && !toldRefused) {
    toldRefused = true;
    PrintMessage(stderr, "cli_watch_refused", {refused});
  }
  QEventLoop loop;
  QTimer settle;
  settle.setSingleShot(true);
  settle.setInterval(kSettleMs);
  QTimer look;
  look.setInterval(kLookMs);
  QObject::connect(&look, &QTimer::timeout, &settle, [&] {
    for (const auto& [file, identity] : looked)
      if (platform::FileIdentity(file) != identity) {
        look.stop();
        settle.start();
        return;
      }
  });
  if (!looked.empty()) look.start();
  QObject::connect(&watcher, &QFileSystemWatcher::fileChanged, &settle,
                   qOverload<>(&QTimer::start));
  QObject::connect(&watcher, &QFileSystemWatcher::directoryChanged, &settle,
                   qOverload<>(&QTimer::start));
  QObject::connect(&settle, &QTimer::timeout, &loop, &QEventLoop::quit);
  if (platform::StopSignals::Caught() != 0) return;
  watching = &loop;
  loop.exec();
  watching = nullptr;
}

}  // namespace

namespace {

// Qt's own options, which QApplication takes out of the arguments (a session manager restoring
// the window adds -session): they ask for the window.
constexpr std::string_view kWindowOptions[] = {
    "-platform",    "-platformpluginpath", "-platformtheme", "-plugin",   "-qwindowgeometry",
    "-qwindowicon", "-qwindowtitle",       "-reverse",       "-session",  "-style",
    "-stylesheet",  "-widgetcount",        "-display",       "-geometry", "-title"};

}  // namespace

bool IsBuildCommand(int argc, char** argv) {
  if (argc < 2) return false;
  // An option of the command line anywhere, "PelorinWebBuilder sample.plb --build" too.
  for (int i = 1; i < argc; ++i)
    if (OptionOf(argv[i]) != nullptr) return true;
  if (argv[1][0] != '-') return false;
  std::string_view first = argv[1];
  // "-style=fusion" gives the value in the option itself.
  first = first.substr(0, first.find('='));
  return std::find(std::begin(kWindowOptions), std::end(kWindowOptions), first) ==
         std::end(kWindowOptions);
}

namespace {

int RunOptions(int argc, char** argv, TextUi& ui);

// An error that nothing on its way caught ends the command with a message, never an abort. The
// run's engines were stopped and waited for as the error left it, and what was built was kept;
// a stop reaches any that is left all the same. The message itself comes from the language file
// that may have raised the error: without it, the error's own text is said.
int EndOnError(const std::string& what) {
  platform::RequestStop();
  std::string text = what;
  try {
    text = MessageText("cli_error_unexpected", {what});
  } catch (...) {
    // the error's own text, as it is
  }
  PrintLine(stderr, text);
  return kUsage;
}

}  // namespace

int RunBuildCommand(int argc, char** argv) {
  QCoreApplication application(argc, argv);
  TextUi ui;
  std::unique_ptr<TIniFileReader> reader;
  try {
    reader = std::make_unique<TIniFileReader>(platform::NativeProgramFile());
  } catch (const std::exception& error) {
    Print(stderr, QString::fromUtf8(error.what()) + QLatin1Char('\n'));
    return kUsage;
  }
  IniReader = reader.get();
  TExecuter executer;
  Executer = &executer;
  struct Services {
    ~Services() {
      Executer = nullptr;
      IniReader = nullptr;
    }
  } services;
  try {
    return RunOptions(argc, argv, ui);
  } catch (const std::exception& error) {
    return EndOnError(error.what());
  } catch (...) {
    return EndOnError(std::string());
  }
}

namespace {

// Opens the file as the window's Edit buttons do; every failure has been said. A file that is not
// there is only said: the buttons' offer to create it needs someone to answer.
int EditFile(const std::string& native, TextUi& ui) {
  const std::string absolute = std::filesystem::absolute(native).string();
  const std::optional<std::string> path = platform::FromNativePathExact(absolute);
  if (!path) {
    PrintMessage(stderr, "cli_error_codepage", {platform::FromNativePath(absolute)});
    return kUsage;
  }
  if (!platform::FileExists(*path)) {
    PrintMessage(stderr, "exec_error_filenotfound", {platform::ShownPath(*path)});
    return kFailed;
  }
  ui.TakeShown();
  Executer->EditFile(*path);
  return ui.TakeShown().empty() ? kBuilt : kFailed;
}

// What the options ask for, once the services are there.
int RunOptions(int argc, char** argv, TextUi& ui) {
  int status = kBuilt;
  const std::optional<Options> options = ParseOptions(argc, argv, status);
  if (!options) return status;
  if (options->help || options->version) {
    const bool written =
        (!options->version || PrintLine(stdout, IniReader->ReadVersionInfo("appliname") + " v" +
                                                    IniReader->ReadVersionInfo("version"))) &&
        (!options->help || PrintLine(stdout, MessageText("cli_usage")));
    return OutputClosed(written) ? kBuilt : kFailed;
  }
  if (options->edit) return EditFile(*options->edit, ui);

  auto kept = std::make_unique<CommandHost>(ui);
  CommandHost& host = *kept;
  // The path as the file system spells it, against the current folder.
  const std::string native = std::filesystem::absolute(options->library).string();
  // The library's texts, its path and the names that the options give among them.
  platform::UseCodePage(LibraryCodePageOfFile(native));
  const std::optional<std::string> path = platform::FromNativePathExact(native);
  if (!path) {
    PrintMessage(stderr, "cli_error_codepage", {platform::FromNativePath(native)});
    return kUsage;
  }
  if (const std::optional<int> ended = LoadLibrary(host, *options, *path)) return *ended;

  // A stop signal stops the running engines as the window's stop does, and ends a watch.
  QEventLoop* watching = nullptr;  // the wait for a change, while there is one
  platform::StopSignals stopSignals([&watching](int) {
    platform::RequestStop();
    if (watching != nullptr) watching->quit();
  });
  BuildState state(native);
  auto buildRound = [&] {
    if (options->report) host.progress.BeginReport(*options->report);
    const bool built = BuildMagazines(host.library.ToBuild(), host.progress, options->jobs, &state,
                                      options->changed || options->watch);
    return host.progress.EndReport() && built;
  };
  bool built = buildRound();
  bool toldRefused = false;
  while (options->watch && platform::StopSignals::Caught() == 0) {
    WaitForChange(host, state, watching, toldRefused);
    if (platform::StopSignals::Caught() != 0) break;
    // The documents as they are now; one that cannot be read is said, and watched on.
    if (!LoadLibrary(host, *options, *path)) built = buildRound();
  }
  built = OutputClosed(true) && built;
  // The state is saved and the output flushed: freeing the documents of a large library would be
  // a noticeable part of the run, and the process's end frees them at once. Held by a static,
  // they are no leak to a leak checker.
  static CommandHost* const documents = kept.release();
  (void)documents;
  return platform::StopSignals::ExitStatus(built ? kBuilt : kFailed);
}

}  // namespace
