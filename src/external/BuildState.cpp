#include "external/BuildState.h"

#include <QCryptographicHash>
#include <QStandardPaths>
#include <algorithm>
#include <array>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "platform/Errors.h"
#include "platform/FileLock.h"
#include "platform/Paths.h"
#include "platform/TextFile.h"
#include "platform/UiService.h"
#include "platform/UserFolders.h"
#include "settings/UIniFileReader.h"

namespace {

// The first line of a state file; another first line is no state of this program.
constexpr const char* kHeader = "PelorinWebBuilder build state 1\t";
constexpr char kResults[] = {'B', 'F', 'S'};

std::string Folder(const std::string& native) {
  const size_t slash = native.rfind('/');
  return slash == std::string::npos ? std::string() : native.substr(0, slash + 1);
}

std::string Against(const std::string& folder, const std::string& native) {
  return native.empty() || native.front() == '/' ? native : folder + native;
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

BuildState::BuildState(const std::string& library) : library_(library) {
  try {
    file_ = platform::ProgramStateFolder() + "builds/" + DigestText(library) + ".state";
  } catch (const std::exception&) {
    // No home folder: no state, so everything builds; Save says why.
    return;
  }
  Read(entries_);
}

void BuildState::Read(std::unordered_map<std::string, Entry>& entries) const {
  std::string bytes;
  try {
    if (file_.empty() || !platform::ReadWholeFile(platform::CodePagePath(file_), bytes)) return;
  } catch (const std::exception&) {
    return;
  }
  size_t at = bytes.find('\n');
  if (at == std::string::npos || bytes.compare(0, at, kHeader + library_) != 0) return;
  for (size_t line = at + 1; line < bytes.size(); line = at + 1) {
    at = bytes.find('\n', line);
    if (at == std::string::npos) break;  // a torn last line is no record
    // result, when, inputs, destination stamp, and the magazine, which may hold tabs, last
    std::vector<std::string> fields;
    size_t from = line;
    for (int i = 0; i < 4; ++i) {
      const size_t tab = bytes.find('\t', from);
      if (tab == std::string::npos || tab > at) break;
      fields.push_back(bytes.substr(from, tab - from));
      from = tab + 1;
    }
    if (fields.size() != 4 || fields[0].size() != 1) continue;
    const char* kind = std::find(std::begin(kResults), std::end(kResults), fields[0][0]);
    if (kind == std::end(kResults)) continue;
    Entry entry{static_cast<Result>(kind - std::begin(kResults)), std::atoll(fields[1].c_str()),
                fields[2], fields[3]};
    entries[bytes.substr(from, at - from)] = std::move(entry);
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
  // The engine script, dictionary, cover, page and article; the destination is stamped apart.
  for (size_t i = 1; i <= 5; ++i) files.push_back(Against(prepared.workingDir, prepared.argv[i]));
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
  InputsDigest digest;
  digest.Add(prepared.workingDir, '\0');
  for (std::size_t i = 0; i < prepared.argv.size(); ++i)
    digest.Add(prepared.argv[i], i + 1 < prepared.argv.size() ? '\0' : '\n');
  auto stamped = [&](const std::string& file) {
    digest.Add(file, '\0');
    digest.Add(Stamp(file), '\n');
  };
  for (const std::string& file : InputFiles(prepared, destination)) stamped(file);
  for (const std::string& file : files) stamped(file);
  return digest.Hex();
}

bool BuildState::UpToDate(const std::string& magazine, const std::string& inputs,
                          const std::string& destination) const {
  const auto found = entries_.find(magazine);
  return !inputs.empty() && found != entries_.end() && found->second.result == Result::Built &&
         found->second.inputs == inputs && found->second.destination != "-" &&
         found->second.destination == platform::FileIdentity(destination);
}

void BuildState::Record(const std::string& magazine, const std::string& inputs, EngineResult result,
                        const std::string& destination) {
  if (result == EngineResult::UpToDate) return;
  ranAny_ = true;
  // A name that would break its line is not kept: that magazine is always built.
  if (magazine.find('\n') != std::string::npos) return;
  const Result kept = result == EngineResult::Built    ? Result::Built
                      : result == EngineResult::Failed ? Result::Failed
                                                       : Result::Stopped;
  const auto now = std::chrono::duration_cast<std::chrono::seconds>(
                       std::chrono::system_clock::now().time_since_epoch())
                       .count();
  entries_[magazine] = {
      kept, now, inputs,
      kept == Result::Built ? platform::FileIdentity(destination) : std::string("-")};
  changed_.insert(magazine);
}

std::optional<BuildState::Last> BuildState::LastOf(const std::string& magazine) const {
  const auto found = entries_.find(magazine);
  if (found == entries_.end()) return std::nullopt;
  return Last{found->second.result, found->second.when};
}

void BuildState::Save() {
  if (changed_.empty() || library_.find('\n') != std::string::npos) return;
  try {
    if (file_.empty()) platform::ProgramStateFolder();  // raises why there is no state folder
    const std::unique_ptr<platform::FileLock> lock = platform::FileLock::Wait(file_ + ".lock");
    std::unordered_map<std::string, Entry> entries;
    Read(entries);
    for (const std::string& magazine : changed_) entries[magazine] = entries_.at(magazine);
    std::string bytes = kHeader + library_ + '\n';
    for (const auto& [magazine, entry] : entries)
      bytes += std::string(1, kResults[static_cast<int>(entry.result)]) + '\t' +
               std::to_string(entry.when) + '\t' + entry.inputs + '\t' + entry.destination + '\t' +
               magazine + '\n';
    platform::WriteWithFolders(file_, bytes);
    entries_ = std::move(entries);
    changed_.clear();
  } catch (const std::exception& error) {
    platform::Ui().ShowMessage(
        MessageText("state_error_save", {platform::FromNativePath(file_), error.what()}));
  }
}
