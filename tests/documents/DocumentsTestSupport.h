#pragma once

#include <functional>
#include <string>
#include <vector>

#include "TempDir.h"
#include "documents/DocumentHost.h"
#include "documents/ProgressView.h"
#include "documents/ULibraryReader.h"
#include "documents/ULocationReader.h"
#include "platform/Strings.h"

// A plain progress view that records every call.
class RecordingProgress : public ProgressView {
 public:
  void Start(int min, int max) override {
    calls.push_back("Start " + std::to_string(min) + " " + std::to_string(max));
  }
  void SetPosition(int position) override {
    calls.push_back("Position " + std::to_string(position));
    if (onPosition) onPosition(position);
  }
  void Finish() override { calls.push_back("Finish"); }
  std::vector<std::string> calls;
  std::function<void(int)> onPosition;
};

// The main window's part for the documents: Library, CurrentLocation and the two lists.
// Installs itself as the document host for its lifetime.
class TestHost : public DocumentHost {
 public:
  TestHost() { SetDocumentHost(this); }
  ~TestHost() override { SetDocumentHost(nullptr); }

  TLibraryReader& OpenLibrary() override { return Library; }
  TLocationReader* SelectedLocation() override { return CurrentLocation; }
  ProgressView& Progress() override { return progress; }

  // What the main window does when it shows a library: load, fill the lists, select Default.
  void Open(const std::string& path) {
    Library.LoadFromFile(path);
    Library.FillLocations(locations);
    CurrentLocation = &Library.GetLocation(TLocationReader::DefaultLocationName());
    Library.LoadMagazines(magazines);
  }
  void Select(const std::string& location) { CurrentLocation = &Library.GetLocation(location); }

  std::vector<std::string> Texts(const platform::TStrings& list) const {
    std::vector<std::string> texts;
    for (int i = 0; i < list.Count(); ++i) texts.push_back(list.Get(i));
    return texts;
  }

  TLibraryReader Library;
  TLocationReader* CurrentLocation = nullptr;
  platform::TStringList locations;
  platform::TStringList magazines;
  RecordingProgress progress;
};

inline std::string Fixture(const std::string& name) {
  return ReadBytes(std::string(PWB_TEST_DATA) + "/documents/" + name);
}

// Lines joined with CR LF after each, as every written document ends its lines.
inline std::string CrLf(const std::vector<std::string>& lines) {
  std::string text;
  for (const auto& line : lines) text += line + "\r\n";
  return text;
}
