#pragma once

#include <functional>
#include <string>
#include <vector>

#include "external/UExecuter.h"

class BuildState;
class ProgressView;

namespace platform {
class FileLock;
}

// One magazine of a build, as its documents list it; paths native.
struct BuildItem {
  std::string name;  // as the progress and the messages name it
  std::string file;  // the magazine's file name
  // What its record is kept by: its file, with the file's identity when it was read, and the
  // location it is built under. No file: an entry without a document, never recorded.
  std::string path;
  std::string identity;
  std::string location;
  // Whether its file could be read; only then has it a page and a job.
  bool readable = false;
  std::string destination;
  // The job as the settings stood when it was listed, whose inputs are taken before it runs
  // (a change while it runs builds it again next time), and the files of its own that the run
  // depends on too: the magazine's and the library's.
  EngineJob job;
  std::vector<std::string> inputs;
  // In a run of many, the job as the settings stand when it starts.
  std::function<EngineJob()> start;
  // Runs it alone to its end and reports it; `many` when it is part of a run of many. The engine
  // holds the page's lock too when there is one.
  std::function<EngineResult(bool many, const platform::FileLock* pageLock)> build;
};

// What a build runs: every magazine file that the library lists, whatever part of them is run
// (the state keeps no records of others), and the magazines to run, in list order.
struct BuildList {
  std::vector<std::string> listed;
  std::vector<BuildItem> items;
};

// Builds the list's one magazine: waits while another process builds its page, as a run of many
// does, and records the run in the state. True when it was built.
bool BuildMagazine(const BuildList& list, BuildState& state);

// Runs every magazine of the list through a RunScheduler, up to `jobs` engines at once (the
// callers bound it by JobsOf), while the progress view shows how far it has come. True when
// every run succeeded; true without showing progress when there is no magazine. With a state,
// every ended run is recorded and saved there, also when a run raises; `onlyChanged` then runs
// only the magazines that the state does not find up to date, and every later one that builds
// the page of one of them, and says so when that is none.
bool BuildMagazines(BuildList list, ProgressView& progress, int jobs = 1,
                    BuildState* state = nullptr, bool onlyChanged = false);
