#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "external/UExecuter.h"

// What was built of one library, and from which inputs, kept per user between runs: a build of
// what changed leaves out a magazine whose engine run would read what it read last time and
// whose page is as that run left it. Paths here are native. A file's stamp is its size, its
// modification and change times in nanoseconds and its inode: no content is read, so that a
// library of thousands of magazines is checked in a moment.
class BuildState {
 public:
  enum class Result { Built, Failed, Stopped };
  struct Last {
    Result result;
    std::int64_t when;  // seconds since the epoch
  };

  // The state of the library file; a missing or unreadable state is empty, so everything builds.
  explicit BuildState(const std::string& library);

  // A digest of the job's argument vector and working folder and of the stamps of every file it
  // names (the Perl program, the engine script, the files of the arguments, the style sheets
  // beside the destination) and of `files`; empty when the job would be refused.
  std::string Inputs(const EngineJob& job, const std::vector<std::string>& files);
  bool UpToDate(const std::string& magazine, const std::string& inputs,
                const std::string& destination) const;
  // An ended run of the magazine; its destination is stamped as the run left it.
  void Record(const std::string& magazine, const std::string& inputs, EngineResult result,
              const std::string& destination);
  std::optional<Last> LastOf(const std::string& magazine) const;
  // Writes this process's records over the state read afresh under a lock, so that processes
  // building parts of one library lose none of each other's; a failure is shown as a message.
  void Save();
  // Stamps of shared files and the engine settings are taken once; this takes them afresh from
  // the next Inputs on.
  void ForgetStamps() {
    stamps_.clear();
    settings_.reset();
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
    std::int64_t when;
    std::string inputs;
    std::string destination;  // the page's stamp after the run
  };
  void Read(std::unordered_map<std::string, Entry>& entries) const;
  const std::string& Stamp(const std::string& native);

  std::string library_;
  std::string file_;
  std::unordered_map<std::string, Entry> entries_;
  std::unordered_set<std::string> changed_;
  std::unordered_map<std::string, std::string> stamps_;
  std::optional<TExecuter::EngineSettings> settings_;
  std::unordered_map<std::string, std::string> found_;  // bare program names on PATH
  bool ranAny_ = false;
};

// A short hexadecimal digest of the text, for file names and records.
std::string DigestText(const std::string& text);
