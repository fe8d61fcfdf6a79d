#include "forms/Windows.h"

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

namespace {

enum class Translated : bool { OnOpen, AtStartUp };

// A row for the window that `global` points to once it is made.
template <auto& global>
WindowRow Row(const char* name, Translated translated, bool pictured) {
  using Window = std::remove_pointer_t<std::remove_reference_t<decltype(global)>>;
  WindowRow row{name,
                [](const CommandLine& commandLine) {
                  if constexpr (std::is_constructible_v<Window, const CommandLine&>)
                    global = new Window(commandLine);
                  else
                    global = new Window();
                },
                [] {
                  delete global;
                  global = nullptr;
                },
                []() -> QWidget* { return global; },
                nullptr,
                pictured};
  if constexpr (requires { global->Translate(); })
    if (translated == Translated::AtStartUp) row.translate = [] { global->Translate(); };
  return row;
}

}  // namespace

const std::vector<WindowRow>& Windows() {
  static const std::vector<WindowRow> windows = {
      Row<FrmMain>("FrmMain", Translated::AtStartUp, true),
      Row<FrmUpdateLibrary>("FrmUpdateLibrary", Translated::AtStartUp, true),
      Row<FrmUpdateLocation>("FrmUpdateLocation", Translated::AtStartUp, true),
      Row<FrmUpdateMagazine>("FrmUpdateMagazine", Translated::AtStartUp, true),
      Row<FrmProgress>("FrmProgress", Translated::OnOpen, true),
      Row<FrmNewMagazine>("FrmNewMagazine", Translated::AtStartUp, true),
      Row<FrmEditLayout>("FrmEditLayout", Translated::AtStartUp, true),
      Row<FrmVersion>("FrmVersion", Translated::AtStartUp, true),
      Row<FrmRunLog>("FrmRunLog", Translated::AtStartUp, true),
  };
  return windows;
}
