// Start-up of the program, offscreen, with the example library, to the first turn of the event
// loop after the main window showed, against a bare Qt Widgets window with the same font and
// Japanese text; each a process of its own, interleaved, the median of the rounds.
//
//   startup_bench [ROUNDS]       15 rounds unless told
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QFont>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "TempDir.h"
#include "Timing.h"
#include "forms/Application.h"

extern char** environ;

namespace {

int Bare(int argc, char** argv) {
  QApplication application(argc, argv);
  const QString family = QStringLiteral("ＭＳ Ｐゴシック");
  QFont::insertSubstitution(family, QStringLiteral("IPAPGothic"));
  QFont font(family);
  font.setPixelSize(12);
  QApplication::setFont(font);
  QWidget window;
  auto* layout = new QVBoxLayout(&window);
  for (const char* text : {"ライブラリ", "ロケーション", "マガジン", "実行"})
    layout->addWidget(new QLabel(QString::fromUtf8(text), &window));
  window.resize(640, 480);
  window.show();
  QTimer::singleShot(0, &application, [] { QCoreApplication::exit(0); });
  return application.exec();
}

double Seconds(const std::vector<std::string>& argv) {
  std::vector<char*> pointers;
  for (const std::string& argument : argv) pointers.push_back(const_cast<char*>(argument.c_str()));
  pointers.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  const auto start = std::chrono::steady_clock::now();
  pid_t pid;
  int status = -1;
  if (posix_spawn(&pid, pointers[0], &actions, nullptr, pointers.data(), environ) == 0)
    waitpid(pid, &status, 0);
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  posix_spawn_file_actions_destroy(&actions);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
    std::fprintf(stderr, "%s ended with status %d\n", argv[1].c_str(), status);
  return seconds;
}

}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  const std::string mode = argc > 1 ? argv[1] : "";
  if (mode == "bare") return Bare(1, argv);
  if (mode == "program" && argc == 4) {
    // The program as it starts from its folder with the library as its argument.
    char* arguments[] = {argv[2], argv[3], nullptr};
    int count = 2;
    return RunApplication(count, arguments, argv[2], [] { return 0; });
  }
  const int rounds = mode.empty() ? 15 : std::atoi(mode.c_str());
  if (rounds < 1) {
    std::fprintf(stderr, "usage: startup_bench [ROUNDS]\n");
    return 2;
  }
  TempDir folder;
  std::filesystem::copy(PWB_APPDIR, folder.Path() + "app",
                        std::filesystem::copy_options::recursive);
  std::filesystem::copy(PWB_SOURCE_DIR "/examples", folder.Path() + "lib",
                        std::filesystem::copy_options::recursive);
  // Files of an installed program and a library in use have not changed for a while.
  const auto past = std::filesystem::file_time_type::clock::now() - std::chrono::hours(1);
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder.Path()))
    std::filesystem::last_write_time(entry.path(), past);
  setenv("XDG_CONFIG_HOME", (folder.Path() + "config").c_str(), 1);
  const std::string self = std::filesystem::canonical("/proc/self/exe").string();
  const std::vector<std::string> bare = {self, "bare"};
  const std::vector<std::string> program = {
      self, "program", folder.Path() + "app/PelorinWebBuilder", folder.Path() + "lib/sample.plb"};
  // One of each first, so that both find the libraries and fonts in the cache.
  Seconds(bare);
  Seconds(program);
  std::vector<double> bareTimes;
  std::vector<double> programTimes;
  std::vector<double> ratios;
  for (int round = 0; round < rounds; ++round) {
    bareTimes.push_back(Seconds(bare));
    programTimes.push_back(Seconds(program));
    ratios.push_back(programTimes.back() / bareTimes.back());
  }
  std::printf(
      "start-up, median of %d: bare window %.3f s, program %.3f s: %.2fx (median of ratios "
      "%.2fx)\n",
      rounds, Median(bareTimes), Median(programTimes), Median(programTimes) / Median(bareTimes),
      Median(ratios));
  return 0;
}
