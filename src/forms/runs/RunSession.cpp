/*
 * Runs builds of one magazine or a whole library and shows on the magazine list how each last
 * build ended. Build and BuildLibrary hand their work to WhileEngineRuns, which blocks input,
 * marks the session as running and returns once the run is over. A request to quit during a run
 * only sets a flag and asks for a stop; WhileEngineRuns closes the window after the run has
 * returned. Both builds pass one BuildState through the run and then to ShowBuildResults, so the
 * marks come from the state that the run was given.
 */
#include "forms/runs/RunSession.h"

#include <QApplication>
#include <QDateTime>
#include <QIcon>
#include <QKeyEvent>
#include <QMainWindow>
#include <QPainter>
#include <QPixmap>
#include <exception>
#include <iterator>
#include <map>
#include <optional>
#include <vector>

#include "documents/DocumentHost.h"
#include "documents/ULibraryReader.h"
#include "documents/ULocationReader.h"
#include "documents/UMagazineReader.h"
#include "external/BuildPass.h"
#include "external/BuildState.h"
#include "forms/controls/ListBox.h"
#include "forms/runs/InputBlock.h"
#include "forms/runs/UFrmProgress.h"
#include "platform/CodePage.h"
#include "platform/Errors.h"
#include "platform/Paths.h"
#include "platform/Process.h"
#include "platform/UiService.h"
#include "settings/UIniFileReader.h"

namespace {

// While it lives, Esc pressed anywhere in the window stops the run in progress.
class StopKey : public QObject {
 public:
  explicit StopKey(QWidget& window) : window_(window) {
    QApplication::instance()->installEventFilter(this);
  }
  ~StopKey() override { QApplication::instance()->removeEventFilter(this); }
  StopKey(const StopKey&) = delete;
  StopKey& operator=(const StopKey&) = delete;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    // The type is tested first because the cast to QKeyEvent holds only for key events. window()
    // yields the nearest enclosing window, so Esc in a message box or another dialog passes
    // through and keeps its usual meaning there.
    if (event->type() != QEvent::KeyPress || !watched->isWidgetType() ||
        static_cast<QKeyEvent*>(event)->key() != Qt::Key_Escape ||
        static_cast<QWidget*>(watched)->window() != &window_)
      return false;
    platform::RequestStop();
    return true;
  }

 private:
  QWidget& window_;
};

std::string StateFileOf(const TLibraryReader& library) {
  return platform::NativePath(library.Dir + library.FileName);
}

}  // namespace

RunSession::RunSession(QMainWindow& window, ListBox& magazines, DocumentHost& documents)
    : window_(window), magazines_(magazines), documents_(documents) {}

bool RunSession::WhileEngineRuns(const std::function<void()>& run) {
  // The client area takes no input; the menus stay for the run log and for quitting.
  InputBlock block(*window_.centralWidget());
  // Has to be created after the block: Qt calls the filter installed last first, so Esc is seen
  // here before the block would swallow it.
  StopKey stopKey(window_);
  // Resets the flag and the cursor in its destructor. Its scope ends before the close below, so
  // Running() is already false when the window is asked to close.
  struct RunningState {
    RunSession& session;
    explicit RunningState(RunSession& s) : session(s) {
      session.running_ = true;
      session.window_.setCursor(Qt::BusyCursor);
    }
    ~RunningState() {
      session.window_.unsetCursor();
      session.running_ = false;
    }
  };
  // A run that failed still ends in the quit that was asked for; its error is reported after.
  std::exception_ptr failure;
  {
    RunningState running(*this);
    try {
      run();
    } catch (...) {
      failure = std::current_exception();
    }
  }
  if (quitAfterRun_) window_.close();
  if (failure) std::rethrow_exception(failure);
  return !quitAfterRun_;
}

void RunSession::AskToStopAndQuit() {
  // Once quitting is under way, further attempts to close ask nothing.
  if (quitAfterRun_) return;
  if (platform::Ui().AskYesNo(IniReader->ReadMessage("main_quit_running_title"),
                              IniReader->ReadMessage("main_quit_running")))
    StopAndQuit();
}

void RunSession::StopAndQuit() {
  // With no run in progress there is no WhileEngineRuns left to close the window, so it is closed
  // here.
  if (!running_) {
    window_.close();
    return;
  }
  quitAfterRun_ = true;
  platform::RequestStop();
}

void RunSession::Build(const std::shared_ptr<TMagazineReader>& magazine) {
  TLibraryReader& library = documents_.OpenLibrary();
  bool done = false;
  BuildState state(StateFileOf(library));
  // Two separate answers: ran is false when the user chose to quit, done is what the builder
  // returned. The message needs both.
  const bool ran = WhileEngineRuns([&] { done = BuildMagazine(library.ToBuild(magazine), state); });
  ShowBuildResults(state);
  if (ran && done)
    platform::Ui().ShowMessage(
        IniReader->ReadMessage("main_mag_done", {magazine->GetDisplayName()}));
}

void RunSession::BuildLibrary(bool onlyChanged) {
  if (magazines_.count() == 0) return;
  TLibraryReader& library = documents_.OpenLibrary();
  bool done = false;
  const int jobs = IniReader->Jobs();
  BuildState state(StateFileOf(library));
  // When nothing needed building, the run has said so.
  const bool ran = WhileEngineRuns([&] {
    BuildList list = library.ToBuild();
    // Thrown inside the run, so that it takes the same path as an engine error and a requested
    // quit is still carried out.
    if (FrmProgress == nullptr) throw platform::EError("The progress window has not been created");
    done = BuildMagazines(std::move(list), *FrmProgress, jobs, &state, onlyChanged);
  });
  ShowBuildResults(state);
  if (ran && done && state.RanAny())
    platform::Ui().ShowMessage(IniReader->ReadMessage("main_lib_done"));
}

void RunSession::ShowBuildResults() {
  ShowBuildResults(BuildState(StateFileOf(documents_.OpenLibrary())));
}

void RunSession::ShowBuildResults(const BuildState& state) {
  // Per result of the state: the tip's message and the mark's colour; last, never built.
  static const struct {
    const char* tip;
    QColor mark;
  } kResults[] = {
      {"main_tip_built", QColor(0, 150, 60)},
      {"main_tip_failed", QColor(200, 30, 30)},
      {"main_tip_stopped", QColor(230, 150, 0)},
      {"main_tip_notbuilt", QColor(170, 170, 170)},
  };
  // Drawn once, shared by the entries: the list is marked afresh after each of its changes.
  std::vector<QIcon> marks;
  for (const auto& result : kResults) {
    QPixmap mark(8, 8);
    mark.fill(Qt::transparent);
    QPainter painter(&mark);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(result.mark);
    painter.drawEllipse(mark.rect());
    // The painter has to let go of the pixmap before the icon takes it.
    painter.end();
    marks.emplace_back(mark);
  }
  // Each tip is made once per result and minute: the entries of one run mostly share theirs.
  std::map<std::pair<std::size_t, std::int64_t>, QString> tips;
  TLibraryReader& library = documents_.OpenLibrary();
  const TLocationReader* location = documents_.SelectedLocation();
  for (int i = 0; i < magazines_.count(); ++i) {
    // The list's row number doubles as the library's index, so both must be in the same order. A
    // row without a magazine keeps the mark it had.
    const std::shared_ptr<TMagazineReader> magazine = library.GetMagazine(i);
    if (!magazine) continue;
    const std::optional<BuildState::Last> last =
        state.LastOf(platform::NativePath(magazine->Dir + magazine->FileName),
                     location != nullptr ? location->Name : std::string());
    // With four entries, a missing result picks index 4 - 1 = 3, the grey mark.
    const auto& shown =
        kResults[last ? static_cast<std::size_t>(last->result) : std::size(kResults) - 1];
    std::vector<platform::FormatArg> args;
    if (last)
      args.push_back(QDateTime::fromSecsSinceEpoch(last->when)
                         .toString(QStringLiteral("yyyy-MM-dd hh:mm"))
                         .toStdString());
    const auto index = static_cast<std::size_t>(&shown - std::begin(kResults));
    // The tip shows no seconds, so times within a minute can share it: 125 and 179 both give 2,
    // while 180 gives 3. An existing entry is left as it is, and made is then false.
    auto [tip, made] = tips.try_emplace({index, last ? last->when / 60 : 0});
    if (made) tip->second = platform::ToShownUnicode(IniReader->ReadMessage(shown.tip, args));
    QListWidgetItem* item = magazines_.item(i);
    item->setIcon(marks[index]);
    item->setToolTip(tip->second);
    // The mark's colour is read out as its tip's words.
    item->setData(Qt::AccessibleDescriptionRole, tip->second);
  }
}
