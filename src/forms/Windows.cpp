/*
 * Holds the table of the program's windows and decides when each is translated. Row turns a global
 * window pointer into functions that create, destroy, fetch and translate the window, so that
 * callers can loop over Windows() without knowing the types. TranslateWindow translates at once or
 * leaves a TranslationOnShow on the window, which runs at the first show event or when
 * TranslateWaitingWindows calls it.
 */
#include "forms/Windows.h"

#include <QEvent>
#include <QWidget>
#include <type_traits>

#include "forms/about/UFrmVersion.h"
#include "forms/layout/UFrmEditLayout.h"
#include "forms/main/UFrmMain.h"
#include "forms/runs/UFrmProgress.h"
#include "forms/runs/UFrmRunLog.h"
#include "forms/settings/UFrmNewMagazine.h"
#include "forms/settings/UFrmUpdateLibrary.h"
#include "forms/settings/UFrmUpdateLocation.h"
#include "forms/settings/UFrmUpdateMagazine.h"
#include "platform/ErrorReport.h"

namespace {

// When a window is translated: at start-up, or as it is first shown.
enum class When { AtStart, Shown };

// A row for the window that `global` points to once it is made.

template <auto& global>
WindowRow Row(const char* name, When when = When::AtStart) {
  using Window = std::remove_pointer_t<std::remove_reference_t<decltype(global)>>;
  // The pointer is a template argument, so the lambdas refer to it without capturing anything.
  WindowRow row{name,
                [](const CommandLine& commandLine) {
                  if constexpr (std::is_constructible_v<Window, const CommandLine&>)
                    global = new Window(commandLine);
                  else
                    global = new Window();
                },
                [] {
                  delete global;
                  // After this the row's widget() gives null, and a second destroy does nothing.
                  global = nullptr;
                },
                []() -> QWidget* { return global; },
                nullptr,
                when == When::Shown};
  // A window type without Translate() keeps the null, and TranslateWindow skips it.
  if constexpr (requires { global->Translate(); }) row.translate = [] { global->Translate(); };
  return row;
}

// Translates its window on the window's first show event, which comes before it is painted.
class TranslationOnShow : public QObject {
 public:
  static constexpr const char* kName = "pwb_translation_on_show";

  TranslationOnShow(QWidget* window, void (*translate)()) : QObject(window), translate_(translate) {
    setObjectName(QString::fromLatin1(kName));
    window->installEventFilter(this);
  }

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Show && watched == parent()) Run();
    return false;
  }

  void Run() {
    // Removed first, so that a show event during the translation cannot start it again.
    parent()->removeEventFilter(this);
    platform::Guarded(translate_);
    // Run may have been called from this object's own eventFilter, so it must outlive the call.
    // Clearing the name keeps TranslateWaitingWindows from finding it before it is deleted.
    deleteLater();
    setObjectName(QString());
  }

 private:
  void (*translate_)();
};

}  // namespace

void TranslateWindow(const WindowRow& window) {
  if (!window.translate) return;
  QWidget* widget = window.widget();
  // A visible window has already had its show event, so waiting for one would leave it
  // untranslated for now.
  if (!window.whenShown || widget->isVisible()) {
    window.translate();
    return;
  }
  new TranslationOnShow(widget, window.translate);
}

void TranslateWaitingWindows() {
  for (const WindowRow& window : Windows()) {
    // The windows must exist by now: widget() is used without a null check.
    QObject* waiting = window.widget()->findChild<QObject*>(
        QString::fromLatin1(TranslationOnShow::kName), Qt::FindDirectChildrenOnly);
    if (waiting) static_cast<TranslationOnShow*>(waiting)->Run();
  }
}

const std::vector<WindowRow>& Windows() {
  // The rows refer to the global pointers themselves, not their values, so the table can be built
  // before any window exists.
  static const std::vector<WindowRow> windows = {
      Row<FrmMain>("FrmMain"),
      Row<FrmUpdateLibrary>("FrmUpdateLibrary", When::Shown),
      Row<FrmUpdateLocation>("FrmUpdateLocation", When::Shown),
      Row<FrmUpdateMagazine>("FrmUpdateMagazine", When::Shown),
      Row<FrmProgress>("FrmProgress"),
      Row<FrmNewMagazine>("FrmNewMagazine", When::Shown),
      Row<FrmEditLayout>("FrmEditLayout", When::Shown),
      Row<FrmVersion>("FrmVersion"),
      Row<FrmRunLog>("FrmRunLog", When::Shown),
  };
  return windows;
}
