#pragma once

#include <functional>
#include <string>
#include <vector>

#include "documents/DocumentHost.h"
#include "documents/ULibraryReader.h"
#include "documents/ULocationReader.h"
#include "external/ProgressView.h"
#include "platform/Strings.h"

// A plain progress view that records every call.
class RecordingProgress : public ProgressView {
 public:
  void Start(int min, int max) override;
  void SetPosition(int position) override;
  void ShowStep(const std::string& text) override;
  // Recorded as "Ended <name> <built|failed|stopped> <logged|unlogged>".
  void MagazineEnded(int index, const std::string& name, const std::string& file,
                     EngineResult result, const EngineRun* run) override;
  void Finish() override;

  std::vector<std::string> calls;
  // Called after each recorded position, when set.
  std::function<void(int)> onPosition;
};

// The main window's part for the documents: Library, CurrentLocation and the two lists.
// Installs itself as the document host for its lifetime.
class TestHost : public DocumentHost {
 public:
  TestHost();
  ~TestHost() override;
  TestHost(const TestHost&) = delete;
  TestHost& operator=(const TestHost&) = delete;

  TLibraryReader& OpenLibrary() override { return Library; }
  TLocationReader* SelectedLocation() override { return CurrentLocation; }
  std::shared_ptr<TMagazineReader> SelectedMagazine() override { return Magazine; }
  // Shows the library afresh, as Open does after loading; counted in `reloads`.
  void LibraryReloaded() override;

  // What the main window does when it shows a library: load, fill the lists, select Default.
  void Open(const std::string& path);
  // Fills the lists from the loaded library and selects Default.
  void Show();
  void Select(const std::string& location);

  std::vector<std::string> Texts(const platform::TStrings& list) const;

  TLibraryReader Library;
  TLocationReader* CurrentLocation = nullptr;
  std::shared_ptr<TMagazineReader> Magazine;
  platform::TStringList locations;
  platform::TStringList magazines;
  RecordingProgress progress;
  int reloads = 0;
};
