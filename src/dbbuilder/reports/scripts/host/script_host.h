// The DB Builder script host: runs one script text for one form or one list layout in a fresh
// context of the script bridge, under the program-wide time limit, and reports a failure in a
// box on the run's window. Every run has its own host handle, callback table and context; nothing
// a script defines survives its run.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "scripting/host/js_host.h"
#include "scripting/host/js_host_table_layout.h"

namespace Dbb {

struct DbbTableSource;

inline constexpr int64_t kDbbHostMarker = 0x44424253;

// The host handle of one run; the bridge hands its address back to every callback.
struct DbbScriptHost {
  int64_t marker = 0;                    // kDbbHostMarker while the run lasts
  void* form = nullptr;                  // the form runtime's form state (form runs)
  void* view = nullptr;                  // the list-layout view (list-layout runs)
  DbbTableSource* tableSource = nullptr;
  JsHostContext* context = nullptr;
  int64_t layoutRow = 0;                 // list-layout run: the row given; form run: 0
  int64_t active = 0;                    // 1 until the run ends or form.close
  int64_t startRow = 0;
  int64_t startRecordId = 0;
  int64_t commitInProgress = 0;
  std::u16string layoutName;             // the layout db.goToLayout last showed
  std::u16string lastError;              // the last failed callback's text; "" after a success
};

bool DbbHostIsLive(const DbbScriptHost* host);
int64_t DbbHostCurrentRow(const DbbScriptHost* host);
// The run's window when it exists (form's, else the view's), else 0.
int64_t DbbHostWindow(const DbbScriptHost* host);

// The wrapper of every evaluated script body, top-level and called alike, so that a top-level
// return (the exit step) ends that script only: "(function(){" CR LF body CR LF "})();".
std::string DBB_WrapScriptBody(std::u16string_view body);

// Program-wide settings (start-up sets 5000 ms and no hook).
void DBB_SetScriptHostTimeLimit(uint64_t milliseconds);
uint64_t DBB_ScriptHostTimeLimit();
using DbbDebugStepProc = int (*)(DbbScriptHost* host, const char* nodeId);
void DBB_SetDebugStepHook(DbbDebugStepProc hook);
DbbDebugStepProc DBB_DebugStepHook();

// The start-up check of DBBCallbackTable against the bridge's probes: 1 when they agree, else 0
// after one line per mismatch on stderr and in the DB Builder log.
int DBB_CheckCallbackTableABI();
int DBB_CheckCallbackTableLayout(const JsHostTableLayout& bridge);
JsHostTableLayout DBB_ProgramCallbackTableLayout();
// Runs the check; 0. (Start-up hands the two runners to the windows' slots.)
int DBB_InitScriptHost();

// The runners: 1 nothing to run or ran (a form script also needs a completion value other than
// false), 0 refused or failed.
int DBB_RunScriptBody(void* form, std::u16string_view script, int64_t commitInProgress);
int DBB_RunLayoutScriptBody(void* view, std::u16string_view script, int64_t row);

void DBB_FillCallbackTable(DBBCallbackTable* table);
JsHostContext* DBB_CreateScriptContext(DbbScriptHost* host, DBBCallbackTable* table);
void DBB_SetScriptTimeLimit(JsHostContext* context, uint64_t milliseconds);
// 1 ran without an exception; the completion value or the exception text in *result.
int DBB_EvalScript(JsHostContext* context, std::string_view source, std::u16string* result);
void DBB_DestroyScriptContext(JsHostContext* context);
std::u16string DBB_ReadScriptGlobals(JsHostContext* context);

// Debugger services; each does nothing without a context.
void DBB_PauseScriptTimeLimit(JsHostContext* context, uint64_t* elapsedMs, uint64_t* limitMs);
void DBB_ResumeScriptTimeLimit(JsHostContext* context, uint64_t elapsedMs, uint64_t limitMs);
void DBB_AbortScript(JsHostContext* context);

// Start-up: the globals' data-layer slots and resolver, the limit, no step hook, the check.
void RegisterDbbScriptHost();

}  // namespace Dbb
