#include "external/BuildState.h"

#include <QCryptographicHash>
#include <QStandardPaths>
#include <algorithm>
#include <array>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <limits>
#include <memory>

#include "platform/Errors.h"
#include "platform/FileLock.h"
#include "platform/Paths.h"
#include "platform/TextFile.h"
#include "platform/UiService.h"
#include "platform/UserFolders.h"
#include "settings/ProgramSettings.h"
#include "settings/UIniFileReader.h"

namespace {

// The first line of a state file; another first line, an earlier version's too, is no state of
// this program. Version 2 digests the inputs with another hash.
constexpr const char* kHeader = "PelorinWebBuilder build state 2\t";
// One letter for each Result, in the order of the enum: Read and Save convert by position, so a
// change to one must be made in the other.
constexpr char kResults[] = {'B', 'F', 'S'};

std::string Folder(const std::string& native) {
  const size_t slash = native.rfind('/');
  return slash == std::string::npos ? std::string() : native.substr(0, slash + 1);
}

// The two are joined without a slash between them, so the folder must end in its own.
std::string Against(const std::string& folder, const std::string& native) {
  return native.empty() || native.front() == '/' ? native : folder + native;
}

// The path through every symbolic link of the part that is there; as it is spelled when that
// part cannot be looked at.
std::string Resolved(const std::string& native) {
  std::error_code error;
  const std::filesystem::path real = std::filesystem::weakly_canonical(native, error);
  return error ? native : real.string();
}

// The magazine of a record's key.
std::string_view MagazineOf(std::string_view key) { return key.substr(key.find('\t') + 1); }

constexpr std::int64_t kNanoseconds = 1'000'000'000;

// Seconds with a fraction, so that two runs within one second are told apart; a reader that takes
// the whole seconds alone reads it too.
std::string WhenText(std::int64_t when) {
  char text[32];
  std::snprintf(text, sizeof text, "%lld.%09lld", static_cast<long long>(when / kNanoseconds),
                static_cast<long long>(when % kNanoseconds));
  return text;
}

std::int64_t WhenOf(std::string_view text) {
  const char* const end = text.data() + text.size();
  std::int64_t seconds = 0;
  const char* at = std::from_chars(text.data(), end, seconds).ptr;
  seconds = std::clamp<std::int64_t>(seconds, 0,
                                     std::numeric_limits<std::int64_t>::max() / kNanoseconds - 1);
  std::int64_t fraction = 0;
  int digits = 0;
  if (at < end && *at == '.')
    for (++at; at < end && digits < 9 && *at >= '0' && *at <= '9'; ++at, ++digits)
      fraction = fraction * 10 + (*at - '0');
  for (; digits < 9; ++digits) fraction *= 10;
  return seconds * kNanoseconds + fraction;
}

// The engine's own settings file that it reads, native; empty when none is set.
std::string EngineSettingsFile() {
  if (IniReader == nullptr) return std::string();
  const std::string file = IniReader->EngineSettingsFile();
  return file.empty() ? std::string() : platform::NativePath(file);
}

// Every magazine's inputs are digested at every build, so a quick hash does, not SHA-1: the
// digest is only compared with the one its last build left.
class InputsDigest {
 public:
  // The pieces gather in a buffer, so that the hash takes whole runs of words.
  void Add(std::string_view piece, char end) {
    Put(piece);
    Put(std::string_view(&end, 1));
  }
  std::string Hex() {
    hash_.Add(std::string_view(buffer_.data(), used_));
    used_ = 0;
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string hex;
    hex.reserve(32);
    for (std::uint64_t lane : hash_.Result())
      for (int shift = 60; shift >= 0; shift -= 4) hex.push_back(kDigits[(lane >> shift) & 0xF]);
    return hex;
  }

 private:
  void Put(std::string_view piece) {
    if (used_ + piece.size() > buffer_.size()) {
      hash_.Add(std::string_view(buffer_.data(), used_));
      used_ = 0;
      if (piece.size() > buffer_.size()) {
        hash_.Add(piece);
        return;
      }
    }
    std::memcpy(buffer_.data() + used_, piece.data(), piece.size());
    used_ += piece.size();
  }

  platform::StampHash hash_;
  std::array<char, 2048> buffer_;
  std::size_t used_ = 0;
};

}  // namespace

std::string DigestText(const std::string& text) {
  return QCryptographicHash::hash(QByteArrayView(text.data(), static_cast<qsizetype>(text.size())),
                                  QCryptographicHash::Sha1)
      .toHex()
      .toStdString();
}

BuildState::BuildState(const std::string& library)
    : library_(Resolved(library)), givenFolder_(Folder(library)) {
  if (!givenFolder_.empty()) {
    resolvedFolder_ = Resolved(givenFolder_);
    if (resolvedFolder_.back() != '/') resolvedFolder_ += '/';
  }
  try {
    file_ = platform::ProgramStateFolder() + "builds/" + DigestText(library_) + ".state";
  } catch (const std::exception&) {
    // No home folder: no state, so everything builds; Save says why.
  }
}

std::string BuildState::Spelled(const std::string& native) const {
  if (givenFolder_.empty() || native.compare(0, givenFolder_.size(), givenFolder_) != 0)
    return native;
  return resolvedFolder_ + native.substr(givenFolder_.size());
}

std::string BuildState::Key(const std::string& magazine, const std::string& location) const {
  return location + '\t' + Spelled(magazine);
}

const BuildState::Entries& BuildState::Records() const {
  if (!entries_) Read(entries_.emplace());
  return *entries_;
}

void BuildState::Read(Entries& entries) const {
  std::string bytes;
  try {
    if (file_.empty() || !platform::ReadWholeFile(platform::CodePagePath(file_), bytes)) return;
  } catch (const std::exception&) {
    return;
  }
  const std::string_view text(bytes);
  size_t at = text.find('\n');
  if (at == std::string::npos || text.substr(0, at) != kHeader + library_) return;
  for (size_t line = at + 1; line < text.size(); line = at + 1) {
    at = text.find('\n', line);
    if (at == std::string::npos) break;  // a torn last line is no record
    // result, when, inputs, destination stamp, and the key, which may hold tabs, last
    std::array<std::string_view, 4> fields;
    size_t from = line;
    size_t found = 0;
    for (; found < fields.size(); ++found) {
      const size_t tab = text.find('\t', from);
      if (tab == std::string::npos || tab > at) break;
      fields[found] = text.substr(from, tab - from);
      from = tab + 1;
    }
    if (found != fields.size() || fields[0].size() != 1) continue;
    const char* kind = std::find(std::begin(kResults), std::end(kResults), fields[0][0]);
    if (kind == std::end(kResults)) continue;
    const std::string_view key = text.substr(from, at - from);
    if (listed_ && !listed_->contains(MagazineOf(key))) continue;
    entries.insert_or_assign(
        std::string(key), Entry{static_cast<Result>(kind - std::begin(kResults)), WhenOf(fields[1]),
                                std::string(fields[2]), std::string(fields[3])});
  }
}

const std::string& BuildState::Stamp(const std::string& native) {
  auto found = stamps_.find(native);
  if (found == stamps_.end()) found = stamps_.emplace(native, platform::FileIdentity(native)).first;
  return found->second;
}

std::vector<std::string> BuildState::InputFiles(const EngineRun& prepared,
                                                const std::string& destination) {
  std::vector<std::string> files;
  const std::string& perl = prepared.argv[0];
  if (perl.find('/') != std::string::npos) {
    files.push_back(Against(prepared.workingDir, perl));
  } else {
    auto found = found_.find(perl);
    if (found == found_.end())
      found =
          found_
              .emplace(perl,
                       QStandardPaths::findExecutable(QString::fromStdString(perl)).toStdString())
              .first;
    files.push_back(found->second);
  }
  files.push_back(Against(prepared.workingDir, prepared.argv[1]));  // the engine script
  // What the engine reads of its own settings shapes every page as much as the script does.
  if (!engineSettingsFile_) engineSettingsFile_ = EngineSettingsFile();
  if (!engineSettingsFile_->empty()) files.push_back(*engineSettingsFile_);
  // The dictionary, cover, page and article; the destination is stamped apart.
  for (size_t i = 2; i <= 5; ++i) files.push_back(Against(prepared.workingDir, prepared.argv[i]));
  const std::string folder = Folder(destination);
  for (size_t i = 8; i <= 9; ++i)
    if (!prepared.argv[i].empty() && folder.size() > 0)
      files.push_back(folder + platform::NativePath(prepared.argv[i]));
  return files;
}

std::string BuildState::Inputs(const EngineJob& job, const std::vector<std::string>& files) {
  if (Executer == nullptr) throw platform::EError("The engine runner has not been created");
  if (!settings_) settings_ = Executer->ReadEngineSettings();
  EngineRun prepared;
  if (!Executer->Prepare(job, prepared, *settings_).empty()) return std::string();
  const std::string destination = Against(prepared.workingDir, prepared.argv[6]);
  // Paths as the resolved folder spells them, so that another spelling of the library is no
  // change.
  InputsDigest digest;
  digest.Add(Spelled(prepared.workingDir), '\0');
  for (std::size_t i = 0; i < prepared.argv.size(); ++i)
    digest.Add(Spelled(prepared.argv[i]), i + 1 < prepared.argv.size() ? '\0' : '\n');
  auto stamped = [&](const std::string& file) {
    digest.Add(Spelled(file), '\0');
    digest.Add(Stamp(file), '\n');
  };
  for (const std::string& file : InputFiles(prepared, destination)) stamped(file);
  for (const std::string& file : files) stamped(file);
  return digest.Hex();
}

bool BuildState::UpToDate(const std::string& magazine, const std::string& location,
                          const std::string& inputs, const std::string& destination) {
  if (inputs.empty()) return false;
  const Entries& records = Records();
  const std::string key = Key(magazine, location);
  const auto found = records.find(key);
  return found != records.end() && found->second.result == Result::Built &&
         found->second.inputs == inputs && found->second.destination != "-" &&
         found->second.destination == platform::FileIdentity(destination);
}

void BuildState::Record(const std::string& magazine, const std::string& location,
                        const std::string& inputs, EngineResult result,
                        const std::string& destination) {
  if (result == EngineResult::UpToDate) return;
  ranAny_ = true;
  // A name that would break its line or its key is not kept: that magazine is always built.
  if (magazine.find('\n') != std::string::npos ||
      location.find_first_of("\t\n") != std::string::npos)
    return;
  const Result kept = result == EngineResult::Built    ? Result::Built
                      : result == EngineResult::Failed ? Result::Failed
                                                       : Result::Stopped;
  const std::int64_t now = std::chrono::duration_cast<std::chrono::nanoseconds>(
                               std::chrono::system_clock::now().time_since_epoch())
                               .count();
  const std::string key = Key(magazine, location);
  Records();  // read first, for the lookups of this pass and for Save
  entries_->insert_or_assign(
      key, Entry{kept, now, inputs,
                 kept == Result::Built ? platform::FileIdentity(destination) : std::string("-")});
  changed_.insert(key);
}

void BuildState::Restamp(const std::string& magazine, const std::string& location,
                         const std::string& destination) {
  Records();  // read first, as Record does
  const auto found = entries_->find(Key(magazine, location));
  if (found == entries_->end() || found->second.result != Result::Built) return;
  found->second.destination = platform::FileIdentity(destination);
  changed_.insert(found->first);
}

std::optional<BuildState::Last> BuildState::LastOf(const std::string& magazine,
                                                   const std::string& location) const {
  const Entries& records = Records();
  const auto found = records.find(Key(magazine, location));
  if (found == records.end()) return std::nullopt;
  return Last{found->second.result, found->second.when / kNanoseconds};
}

void BuildState::Listed(const std::vector<std::string>& magazines) {
  listed_.emplace();
  for (const std::string& magazine : magazines) listed_->insert(Spelled(magazine));
  const auto unlisted = [this](const std::string& key) {
    return !listed_->contains(MagazineOf(key));
  };
  if (entries_)
    std::erase_if(*entries_, [&](const auto& record) { return unlisted(record.first); });
  std::erase_if(changed_, unlisted);
}

void BuildState::Save() {
  if (changed_.empty() || library_.find('\n') != std::string::npos) return;
  try {
    if (file_.empty()) platform::ProgramStateFolder();  // raises why there is no state folder
    const std::unique_ptr<platform::FileLock> lock = platform::FileLock::Wait(file_ + ".lock");
    Entries entries;
    Read(entries);
    for (const std::string& key : changed_) {
      const Entry& mine = entries_->at(key);
      // Another process's run that ended later left the page as it is.
      const auto [kept, added] = entries.try_emplace(key, mine);
      if (!added && kept->second.when <= mine.when) kept->second = mine;
    }
    std::string bytes = kHeader + library_ + '\n';
    for (const auto& [key, entry] : entries) {
      bytes += kResults[static_cast<int>(entry.result)];
      bytes += '\t' + WhenText(entry.when) + '\t' + entry.inputs + '\t' + entry.destination + '\t' +
               key + '\n';
    }
    platform::WriteWithFolders(file_, bytes);
    entries_ = std::move(entries);
    changed_.clear();
  } catch (const std::exception& error) {
    platform::Ui().ShowMessage(
        MessageText("state_error_save", {platform::FromNativePath(file_), error.what()}));
  }
}
