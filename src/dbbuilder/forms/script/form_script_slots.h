// What DB Builder scripts need of the form runtime and the list layout, and what those windows
// call of the script host and the global variables, as late-bound slots.
//
// The form runtime and the list layout are window code (src/dbbuilder/ui); the script host sits
// above this folder. So a script run holds its form or list view as an opaque pointer and reaches
// it through DbbFormScriptSlots, which the DB Builder window fills at start-up (each empty slot
// answers 0, none or nothing); the host fills DbbScriptRunnerSlots and DbbFormGlobalsSlots.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

struct sqlite3;

namespace Dbb {

struct DbbTableSource;
struct ExprContext;

// The form and list-layout operations a script run uses. `form` is the form runtime's form state,
// `view` the list-layout view; both are owned by their windows.
struct DbbFormScriptSlots {
  std::function<int64_t(void* form)> formCurrentRow;
  std::function<DbbTableSource*(void* form)> formTableSource;
  std::function<int64_t(void* form)> formWindow;  // 0 when it has none
  std::function<std::u16string(void* form)> formLayoutName;
  // Loads the row into the form's widgets; 1 done.
  std::function<int(void* form, int64_t row)> formLoadRecord;
  // Focuses the first widget bound to the column: 1 focused, 0 its control does not exist, -1 no
  // widget is bound to it.
  std::function<int(void* form, int64_t column)> formFocusColumn;
  std::function<DbbTableSource*(void* view)> viewTableSource;
  std::function<int64_t(void* view)> viewWindow;
  std::function<int(void* view)> viewDraw;
  std::function<void(int64_t window)> closeWindow;
};
inline DbbFormScriptSlots G_DbbFormScript;

// The script runners of the form runtime and the list layout (1 ran or nothing to run, 0 refused
// or failed). Empty: no script runs, and the answer is 1.
struct DbbScriptRunnerSlots {
  std::function<int(void* form, std::u16string_view script, int64_t commitInProgress)> runFormScript;
  std::function<int(void* view, std::u16string_view script, int64_t row)> runLayoutScript;
};
inline DbbScriptRunnerSlots G_DbbScriptRunners;

inline void DBB_Form_SetScriptRunner(
    std::function<int(void* form, std::u16string_view script, int64_t commitInProgress)> runner) {
  G_DbbScriptRunners.runFormScript = std::move(runner);
}
inline void DBB_Layout_SetScriptRunner(std::function<int(void* view, std::u16string_view script, int64_t row)> runner) {
  G_DbbScriptRunners.runLayoutScript = std::move(runner);
}

// A globals listener: called with the changed variable's name, or "" when any may have changed.
using DbbGlobalsListener = void (*)(const std::u16string& name, void* data);

// The global variables as forms and lists use them (load before drawing or validating, copy into
// an expression context, redraw on change). Empty: nothing loaded, nothing copied.
struct DbbFormGlobalsSlots {
  std::function<int(sqlite3* db)> loadPersistent;
  std::function<int(ExprContext* ctx)> resolveForExpr;
  std::function<void(DbbGlobalsListener proc, void* data)> addListener;
  std::function<void(DbbGlobalsListener proc, void* data)> removeListener;
};
inline DbbFormGlobalsSlots G_DbbFormGlobals;

}  // namespace Dbb
