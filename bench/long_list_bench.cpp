// A build of one magazine through the main window's command in a library of many magazines,
// offscreen, with the last magazine selected against the same build with the first selected:
// the build itself (an empty shell script) costs the same, so the ratio is what the window does
// with the rest of the list. The median of rounds; the ratio should stay within 1.5x.
//
//   long_list_bench [MAGAZINES...]       10,000 and 100,000 unless told
#include <QApplication>
#include <QPushButton>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "TempDir.h"
#include "Timing.h"
#include "forms/Startup.h"
#include "forms/controls/ListBox.h"
#include "forms/main/UFrmMain.h"
#include "platform/UiService.h"

namespace {

constexpr int kRounds = 3;

// Answers nothing and counts the messages, so that no box waits for a click.
class SilentUi : public platform::UiService {
 public:
  SilentUi() { platform::SetUi(this); }
  ~SilentUi() override { platform::SetUi(nullptr); }
  SilentUi(const SilentUi&) = delete;
  SilentUi& operator=(const SilentUi&) = delete;

  void ShowMessage(const std::string&) override { ++messages; }
  bool AskYesNo(const std::string&, const std::string&) override { return false; }
  bool AskOkCancel(const std::string&, const std::string&) override { return false; }
  std::optional<std::string> ChooseFileToOpen(const std::string&, const std::string&) override {
    return std::nullopt;
  }
  std::optional<std::string> ChooseFileToSave(const std::string&) override { return std::nullopt; }
  std::optional<std::string> ChooseFolder(const std::string&) override { return std::nullopt; }

  int messages = 0;
};

// The user's folders in the temporary folder, so that no real settings are read or written.
void UseUserFolders(const std::string& home) {
  for (const char* name : {"config", "data", "state", "system"})
    std::filesystem::create_directories(home + name);
  setenv("HOME", home.c_str(), 1);
  setenv("XDG_CONFIG_HOME", (home + "config").c_str(), 1);
  setenv("XDG_DATA_HOME", (home + "data").c_str(), 1);
  setenv("XDG_STATE_HOME", (home + "state").c_str(), 1);
  setenv("PWB_SYSTEM_CONFIG_DIR", (home + "system").c_str(), 1);
  setenv("XDG_DATA_DIRS", (home + "system").c_str(), 1);
  setenv("XDG_CONFIG_DIRS", (home + "system").c_str(), 1);
}

// The library of `count` magazines, each with its article, in a folder of its own.
std::string WriteLibrary(TempDir& folder, int count) {
  const std::string dir = "lib" + std::to_string(count) + "/";
  std::string library = "Name=Bench\r\nDir.Magazine=magazine\\\r\n";
  for (int i = 0; i < count; ++i) {
    const std::string name = "m" + std::to_string(i) + ".pmg";
    library += "File.Magazine=" + name + "\r\n";
    folder.Write(dir + "magazine/" + name, "Name=Magazine " + std::to_string(i) +
                                               "\r\nFile.Article=a.txt\r\n"
                                               "File.Destination=m" +
                                               std::to_string(i) + ".html\r\n");
  }
  folder.Write(dir + "magazine/a.txt", "");
  return folder.Write(dir + "library.plb", library);
}

// The time from the click of the build command to its return, with the entry selected.
double BuildWith(int row, SilentUi& ui) {
  FrmMain->SelectMagazineAt(row);
  QApplication::processEvents();
  const int before = ui.messages;
  const double seconds = TimeOf([] { FrmMain->main_bt_execute_magazine->click(); });
  if (ui.messages != before + 1) {
    std::fprintf(stderr, "the build did not report its end\n");
    std::exit(1);
  }
  return seconds;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<int> counts;
  for (int i = 1; i < argc; ++i) counts.push_back(std::atoi(argv[i]));
  if (counts.empty()) counts = {10000, 100000};
  for (int count : counts)
    if (count < 2) {
      std::fprintf(stderr, "usage: long_list_bench [MAGAZINES...]  (at least 2 each)\n");
      return 2;
    }
  qputenv("QT_QPA_PLATFORM", "offscreen");
  TempDir folder;
  UseUserFolders(folder.Path() + "home/");
  QApplication application(argc, argv);
  folder.Write("test.lng", "[Caption]\r\n[Message]\r\nmain_mag_done=done %s\r\n");
  folder.Write("version.txt", "appliname=bench\r\n");
  folder.Write("empty.sh", "\n");
  folder.Write("PelorinWebBuilder.ini",
               "[PelorinWebBuilder]\r\nLang=test.lng\r\nPerlPath=/bin/sh\r\nEngine=empty.sh\r\n");
  SilentUi ui;
  bool within = true;
  for (int count : counts) {
    const std::string library = WriteLibrary(folder, count);
    Startup startup(CommandLine{folder.Path() + "PelorinWebBuilder", {library}});
    if (!startup.ShowMainWindow() || FrmMain->LsMagazine->count() != count) {
      std::fprintf(stderr, "the library of %d magazines did not open\n", count);
      return 1;
    }
    std::vector<double> first, last;
    for (int round = 0; round < kRounds; ++round) {
      first.push_back(BuildWith(0, ui));
      last.push_back(BuildWith(count - 1, ui));
    }
    const double ratio = Median(last) / Median(first);
    std::printf("%d magazines: build with the first selected %.3f s, the last %.3f s: %.2fx\n",
                count, Median(first), Median(last), ratio);
    within = within && ratio <= 1.5;
  }
  std::printf(within ? "within 1.5x\n" : "over 1.5x\n");
  return within ? 0 : 1;
}
