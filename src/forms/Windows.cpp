/*
 * Builds one table of create, destroy, lookup and translate functions from the windows' global
 * pointers, so that callers can walk the windows without knowing their types. The lambdas capture
 * nothing, which lets them convert to the plain function pointers of WindowRow.
 */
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

// A row for the window that `global` points to once it is made.
template <auto& global>
WindowRow Row(const char* name) {
  using Window = std::remove_pointer_t<std::remove_reference_t<decltype(global)>>;
  WindowRow row{name,
                [](const CommandLine& commandLine) {
                  // The command line goes to a window whose constructor accepts it; the others are
                  // made without arguments.
                  if constexpr (std::is_constructible_v<Window, const CommandLine&>)
                    global = new Window(commandLine);
                  else
                    global = new Window();
                },
                [] {
                  delete global;
                  // Clearing the pointer makes widget return nullptr again and a repeated destroy
                  // do nothing.
                  global = nullptr;
                },
                []() -> QWidget* { return global; }, nullptr};
  // A window without a callable Translate keeps the nullptr set above.
  if constexpr (requires { global->Translate(); }) row.translate = [] { global->Translate(); };
  return row;
}

}  // namespace

const std::vector<WindowRow>& Windows() {
  // Built on the first call and kept, so the returned reference stays valid.
  static const std::vector<WindowRow> windows = {
      Row<FrmMain>("FrmMain"),
      Row<FrmUpdateLibrary>("FrmUpdateLibrary"),
      Row<FrmUpdateLocation>("FrmUpdateLocation"),
      Row<FrmUpdateMagazine>("FrmUpdateMagazine"),
      Row<FrmProgress>("FrmProgress"),
      Row<FrmNewMagazine>("FrmNewMagazine"),
      Row<FrmEditLayout>("FrmEditLayout"),
      Row<FrmVersion>("FrmVersion"),
      Row<FrmRunLog>("FrmRunLog"),
  };
  return windows;
}
