/*
 * Plays the main window for the document code and records progress calls as plain strings, which a
 * test can compare in order. Open loads a library and then shows it; LibraryReloaded shows the one
 * already loaded and counts that.
 */
#include "TestHost.h"

void RecordingProgress::Start(int min, int max) {
  calls.push_back("Start " + std::to_string(min) + " " + std::to_string(max));
}

void RecordingProgress::SetPosition(int position) {
  calls.push_back("Position " + std::to_string(position));
  // Called after the position is recorded, so that the callback already finds it in `calls`.
  if (onPosition) onPosition(position);
}

void RecordingProgress::ShowStep(const std::string& text) { calls.push_back("Step " + text); }

void RecordingProgress::MagazineEnded(int, const std::string& name, const std::string&,
                                      EngineResult result, const EngineRun* run) {
  // Indexed by the number of the result, so the order must match EngineResult: 0 gives "built", 3
  // "up to date".
  const char* results[] = {"built", "failed", "stopped", "up to date"};
  calls.push_back("Ended " + name + " " + results[static_cast<int>(result)] +
                  (run != nullptr ? " logged" : " unlogged"));
}

void RecordingProgress::Finish() { calls.push_back("Finish"); }

TestHost::TestHost() { SetDocumentHost(this); }

TestHost::~TestHost() { SetDocumentHost(nullptr); }

void TestHost::Open(const std::string& path) {
  Library.LoadFromFile(path);
  Show();
}

void TestHost::Show() {
  Library.FillLocations(locations);
  // The pointer leads into Library, so it is taken afresh each time the library is shown.
  CurrentLocation = &Library.GetLocation(TLocationReader::DefaultLocationName());
  Library.LoadMagazines(magazines);
}

void TestHost::LibraryReloaded() {
  ++reloads;
  Show();
}

void TestHost::Select(const std::string& location) {
  CurrentLocation = &Library.GetLocation(location);
}

std::vector<std::string> TestHost::Texts(const platform::TStrings& list) const {
  std::vector<std::string> texts;
  for (int i = 0; i < list.Count(); ++i) texts.push_back(list.Get(i));
  return texts;
}
