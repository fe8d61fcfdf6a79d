#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "external/UExecuter.h"

// What was built of one library, and from which inputs, kept per user between runs: a build of
// what changed leaves out a magazine whose engine run would read what it read last time and
// whose page is as that run left it. A record is per magazine and location. Paths here are
// native; the library's folder counts as its symbolic links resolve it, so that every spelling
// of one library shares its records. A file's stamp is its size, its modification and change
// times in nanoseconds and its inode: no content is read, so that a library of thousands of
// magazines is checked in a moment.
class BuildState {
 public:
  enum class Result { Built, Failed, Stopped };
  struct Last {
    Result result;
    std::int64_t when;  // seconds since the epoch
  };

  // The state of the library file; a missing or unreadable state is empty, so everything builds.
  // It is read at its first use.
  explicit BuildState(const std::string& library);

  // A digest of the job's argument vector and working folder and of the stamps of every file it
  // names (the Perl program, the engine script and its settings file, the files of the
  // arguments, the style sheets beside the destination) and of `files`; empty when the job would
  // be refused.
  std::string Inputs(const EngineJob& job, const std::vector<std::string>& files);
  bool UpToDate(const std::string& magazine, const std::string& location, const std::string& inputs,
                const std::string& destination);
  // An ended run of the magazine under the location; its destination is stamped as the run left
  // it.
  void Record(const std::string& magazine, const std::string& location, const std::string& inputs,
              EngineResult result, const std::string& destination);
  // The page of a magazine that this pass built or found up to date was written again later in
  // the pass: a record that built it takes the page as it is now.
  void Restamp(const std::string& magazine, const std::string& location,
               const std::string& destination);
  std::optional<Last> LastOf(const std::string& magazine, const std::string& location) const;
  // The magazines that the library lists: the records of every other are neither read nor kept.
  void Listed(const std::vector<std::string>& magazines);
  // Writes this process's records over the state read afresh under a lock, keeping for each
  // record the run that ended last, so that processes building parts of one library lose none of
  // each other's; a failure is shown as a message.
  void Save();
  // Stamps of shared files and the engine settings are taken once; this takes them afresh from
  // the next Inputs on.
  void ForgetStamps() {
    stamps_.clear();
    settings_.reset();
    engineSettingsFile_.reset();
    found_.clear();
  }
  // The identity of a file as its reader saw it, taken for its stamp in this pass; an empty one
  // leaves the file to be stamped afresh.
  void KnowIdentity(const std::string& native, const std::string& identity) {
    if (!identity.empty()) stamps_.insert_or_assign(native, identity);
  }
  // Whether a run ended since the state was read.
  bool RanAny() const { return ranAny_; }

  // The files of the job's engine run that Inputs stamps, in that order; a bare interpreter
  // name is looked up on PATH once per pass.
  std::vector<std::string> InputFiles(const EngineRun& prepared, const std::string& destination);

 private:
  struct Entry {
    Result result;
    std::int64_t when;  // nanoseconds since the epoch
    std::string inputs;
    std::string destination;  // the page's stamp after the run
  };
  using Entries = std::unordered_map<std::string, Entry>;
  // Records are kept by the location's name, a tab and the magazine's path.
  std::string Key(const std::string& magazine, const std::string& location) const;
  // The path as the library's resolved folder spells it.
  std::string Spelled(const std::string& native) const;
  const Entries& Records() const;
  void Read(Entries& entries) const;
  const std::string& Stamp(const std::string& native);

  std::string library_;  // resolved
  std::string givenFolder_;
  std::string resolvedFolder_;
  std::string file_;
  mutable std::optional<Entries> entries_;
  std::unordered_set<std::string> changed_;
  // Spelled magazine paths, looked up by the keys' views.
  struct TextHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const {
      return std::hash<std::string_view>{}(text);
    }
  };
  std::optional<std::unordered_set<std::string, TextHash, std::equal_to<>>> listed_;
  std::unordered_map<std::string, std::string> stamps_;
  std::optional<TExecuter::EngineSettings> settings_;
  std::optional<std::string> engineSettingsFile_;       // empty: none is set
  std::unordered_map<std::string, std::string> found_;  // bare program names on PATH
  bool ranAny_ = false;
};

// A short hexadecimal digest of the text, for file names and records.
std::string DigestText(const std::string& text);
