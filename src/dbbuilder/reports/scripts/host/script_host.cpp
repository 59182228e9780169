// The script host's runs, contexts and start-up check; see script_host.h.
#include "dbbuilder/reports/scripts/host/script_host.h"

#include <cstddef>
#include <cstdio>
#include <vector>

#include "core/text/ascii_text.h"
#include "core/text/text_utf.h"
#include "dbbuilder/data/dbb_log.h"
#include "dbbuilder/data/dbb_prompts.h"
#include "dbbuilder/data/expr/value_format.h"
#include "dbbuilder/data/source/table_source.h"
#include "dbbuilder/forms/script/form_script_slots.h"
#include "dbbuilder/reports/scripts/globals/global_vars.h"
#include "dbbuilder/reports/scripts/host/host_app_callbacks.h"
#include "dbbuilder/reports/scripts/host/host_fields.h"
#include "dbbuilder/reports/scripts/host/host_found_set.h"
#include "dbbuilder/reports/scripts/host/host_records.h"
#include "dbbuilder/reports/scripts/host/host_run_script.h"
#include "dbbuilder/data/script_trust.h"

namespace Dbb {

namespace {

// Size of the buffer handed to the bridge for each text it writes back: a completion value, an
// exception text or the globals' JSON.
constexpr size_t kEvalBufferBytes = 8192;

// Read at the start of each run and again for the time-out message, so a new value counts from the
// next run on.
uint64_t g_timeLimitMs = 5000;
DbbDebugStepProc g_stepHook = nullptr;

// A zero handle, an unset slot and a window that is not visible all count as no window; runs
// without windows therefore show no boxes.
bool WindowExists(int64_t window) { return window && G_DbbIsWindowVisible && G_DbbIsWindowVisible(window); }

// Without a window the text is dropped, and the runner's return value is the only sign of the
// failure left.
void ShowError(int64_t window, const std::u16string& title, const std::u16string& text) {
  if (WindowExists(window) && G_DbbMessageBox) G_DbbMessageBox(title, text, DbbIcon_Error);
}

// After this DbbHostIsLive answers false and the handle no longer points at the destroyed context.
// The form, view and table source pointers stay set.
void ClearHandle(DbbScriptHost* host) {
  host->context = nullptr;
  host->active = 0;
  host->marker = 0;
}

// The user-facing text of a failed evaluation.
std::u16string FailureText(const std::u16string& error, bool aborted) {
  if (error.empty()) return u"Unknown script execution error";
  // Only a text containing "interrupted" is read as a stop or a time-out; any other error passes
  // unchanged, even when an abort was requested. With a limit of 5000, "interrupted" without an
  // abort gives "Script execution timed out after 5000 ms ...".
  if (error.find(u"interrupted") == std::u16string::npos) return error;
  if (aborted) return u"Script execution was stopped.";
  return u"Script execution timed out after " + DBB_IntToText(int64_t(g_timeLimitMs)) +
         u" ms (possible infinite loop in action tree)";
}

// Steps 3 to 9 of a run: 1 ran, 0 failed; *completion gets the completion value.
int RunInHandle(DbbScriptHost* host, std::u16string_view script, std::u16string* completion) {
  const int64_t window = DbbHostWindow(host);
  // The table lives on this stack frame, which outlasts the context: the context is destroyed
  // before the function returns.
  DBBCallbackTable table;
  DBB_FillCallbackTable(&table);
  JsHostContext* context = DBB_CreateScriptContext(host, &table);
  if (!context) {
    ClearHandle(host);
    ShowError(window, u"Script Engine Error", u"Failed to create script engine context.");
    return 0;
  }
  // The limit has to be on the context before the evaluation starts, or an endless loop in the
  // script would run without it.
  DBB_SetScriptTimeLimit(context, g_timeLimitMs);
  const std::string source = DBB_WrapScriptBody(script);
  std::u16string result;
  const int ok = DBB_EvalScript(context, source, &result);
  // The abort flag belongs to the context, so it must be read before the context is destroyed.
  const bool aborted = JsHostAbortRequested(context) != 0;
  // Looked up again because the script may have closed its form. The window found before the run
  // could be gone, and then no box is shown.
  const int64_t windowAfter = DbbHostWindow(host);
  DBB_DestroyScriptContext(context);
  ClearHandle(host);
  if (ok) {
    *completion = result;
    return 1;
  }
  ShowError(windowAfter, u"Script Error", FailureText(result, aborted));
  return 0;
}

bool NothingToRun(std::u16string_view script) { return TrimSpaces(script).empty(); }

// The trust question of the run's file; a refused file runs nothing.
bool Refused(DbbTableSource* ts) {
  // Without a table source there is no database to ask about, so the run goes ahead.
  if (!ts || DbbScriptsAllowed(ts->DbbTableSource_Database())) return false;
  DbbLog(1, u"A script of the database was not run: the user did not allow its scripts to run.");
  return true;
}

int64_t RowIdOf(DbbTableSource* ts, int64_t row) { return ts ? ts->DbbTableSource_RowIdAt(row) : 0; }

}  // namespace

std::string DBB_WrapScriptBody(std::u16string_view body) {
  // The line break after the body matters: if the body ends in a // comment, the closing "})();"
  // would otherwise become part of that comment. A body of "return false;" makes the whole source
  // evaluate to false, which DBB_RunScriptBody turns into 0.
  return "(function(){\r\n" + Utf16ToUtf8(body) + "\r\n})();";
}

// All four conditions must hold. A run without a table source is never live, although its script
// can still be evaluated.
bool DbbHostIsLive(const DbbScriptHost* host) {
  return host && host->marker == kDbbHostMarker && host->active == 1 && host->tableSource;
}

// A form is asked at each call, so the answer follows the script's moves. A list run keeps
// answering the row it was given, and the start row serves when neither applies.
int64_t DbbHostCurrentRow(const DbbScriptHost* host) {
  if (!host) return 0;
  if (host->form && G_DbbFormScript.formCurrentRow) return G_DbbFormScript.formCurrentRow(host->form);
  if (host->view) return host->layoutRow;
  return host->startRow;
}

// Each candidate is checked before it is returned: a form window that is gone falls through to the
// view's window, then to 0.
int64_t DbbHostWindow(const DbbScriptHost* host) {
  if (!host) return 0;
  if (host->form && G_DbbFormScript.formWindow) {
    const int64_t w = G_DbbFormScript.formWindow(host->form);
    if (WindowExists(w)) return w;
  }
  if (host->view && G_DbbFormScript.viewWindow) {
    const int64_t w = G_DbbFormScript.viewWindow(host->view);
    if (WindowExists(w)) return w;
  }
  return 0;
}

void DBB_SetScriptHostTimeLimit(uint64_t milliseconds) { g_timeLimitMs = milliseconds; }
uint64_t DBB_ScriptHostTimeLimit() { return g_timeLimitMs; }
void DBB_SetDebugStepHook(DbbDebugStepProc hook) { g_stepHook = hook; }
DbbDebugStepProc DBB_DebugStepHook() { return g_stepHook; }

// Samples the size and three offsets. A slot inserted ahead of exportFoundSet shifts both the
// middle and the last offset, while one inserted after it shifts only the last.
JsHostTableLayout DBB_ProgramCallbackTableLayout() {
  JsHostTableLayout layout;
  layout.size = sizeof(DBBCallbackTable);
  layout.firstOffset = offsetof(DBBCallbackTable, goToRecord);
  layout.midOffset = offsetof(DBBCallbackTable, exportFoundSet);
  layout.lastOffset = offsetof(DBBCallbackTable, debugStep);
  return layout;
}

int DBB_CheckCallbackTableLayout(const JsHostTableLayout& bridge) {
  std::vector<std::string> lines;
  const int ok = CompareCallbackTableLayout("DBBCallbackTable", bridge, DBB_ProgramCallbackTableLayout(), &lines);
  for (const std::string& line : lines) {
    std::fprintf(stderr, "%s\n", line.c_str());
    DbbLog(2, Utf8ToUtf16(line));
  }
  return ok;
}

int DBB_CheckCallbackTableABI() { return DBB_CheckCallbackTableLayout(JsHostDbbTableLayout()); }

int DBB_InitScriptHost() {
  // The result is not used: a mismatch is reported but does not stop the start-up.
  DBB_CheckCallbackTableABI();
  return 0;
}

// Builds the handle on the stack for this one run, so callbacks must not keep its address after
// the run. The answer lets a form script say no by returning false.
int DBB_RunScriptBody(void* form, std::u16string_view script, int64_t commitInProgress) {
  // Tested before anything else, so a blank script never raises the question whether the
  // database's scripts may run.
  if (!form || NothingToRun(script)) return 1;
  DbbScriptHost host;
  host.marker = kDbbHostMarker;
  host.form = form;
  host.tableSource = G_DbbFormScript.formTableSource ? G_DbbFormScript.formTableSource(form) : nullptr;
  host.active = 1;
  host.startRow = G_DbbFormScript.formCurrentRow ? G_DbbFormScript.formCurrentRow(form) : 0;
  // The id is kept beside the row number because a row number stops naming the same record once
  // rows are added, deleted or sorted.
  host.startRecordId = RowIdOf(host.tableSource, host.startRow);
  host.commitInProgress = commitInProgress ? 1 : 0;
  if (Refused(host.tableSource)) return 1;
  std::u16string completion;
  if (!RunInHandle(&host, script, &completion)) return 0;
  // Only the text "false" counts as no, whatever its case and outer spaces. An empty completion or
  // "undefined" gives 1, so a script without a return statement succeeds.
  return AsciiLowerCopy(TrimSpaces(completion)) == u"false" ? 0 : 1;
}

// Unlike the form runner it ignores the completion value: a list script that returns false still
// answers 1.
int DBB_RunLayoutScriptBody(void* view, std::u16string_view script, int64_t row) {
  if (!view || NothingToRun(script)) return 1;
  DbbScriptHost host;
  host.marker = kDbbHostMarker;
  host.view = view;
  host.tableSource = G_DbbFormScript.viewTableSource ? G_DbbFormScript.viewTableSource(view) : nullptr;
  host.active = 1;
  host.layoutRow = row;
  // Both rows get the same value: layoutRow answers DbbHostCurrentRow while the view is set, and
  // startRow records where the run began.
  host.startRow = row;
  host.startRecordId = RowIdOf(host.tableSource, row);
  if (Refused(host.tableSource)) return 1;
  std::u16string completion;
  return RunInHandle(&host, script, &completion);
}

void DBB_FillCallbackTable(DBBCallbackTable* table) {
  if (!table) return;
  *table = DBBCallbackTable{};
  // Slot 15 (progress) stays empty: DB Builder scripts get no progress calls.
  table->goToRecord = DbbHostDbGoToRecord;
  table->newRecord = DbbHostDbNewRecord;
  table->newChildRecord = DbbHostDbNewChildRecord;
  table->duplicateRecord = DbbHostDbDuplicateRecord;
  table->deleteRecord = DbbHostDbDeleteRecord;
  table->setField = DbbHostDbSetField;
  table->clearField = DbbHostDbClearField;
  table->find = DbbHostDbFind;
  table->showAll = DbbHostDbShowAll;
  table->sort = DbbHostDbSort;
  table->goToLayout = DbbHostDbGoToLayout;
  // Points back into this host: a called script is evaluated in the context that RunInHandle made
  // for its caller.
  table->runScript = DBB_RunScriptByName;
  table->exportFoundSet = DbbHostDbExport;
  table->recordGet = DbbHostRecordGet;
  table->recordSet = DbbHostRecordSet;
  table->recordIsDirty = DbbHostRecordIsDirty;
  table->recordCommit = DbbHostRecordCommit;
  table->recordRevert = DbbHostRecordRevert;
  table->recordGetId = DbbHostRecordGetId;
  table->lastError = DbbHostDbLastError;
  table->showMessage = DbbHostAppShowMessage;
  table->confirm = DbbHostAppConfirm;
  table->globalsGet = DbbHostGlobalsGet;
  table->globalsSet = DbbHostGlobalsSet;
  table->globalsHas = DbbHostGlobalsHas;
  table->formGetName = DbbHostFormGetName;
  table->formRefresh = DbbHostFormRefresh;
  table->formSetFocus = DbbHostFormSetFocus;
  table->formClose = DbbHostFormClose;
  table->debugStep = DbbHostDebugStep;
}

JsHostContext* DBB_CreateScriptContext(DbbScriptHost* host, DBBCallbackTable* table) {
  if (host) {
    // Fills only zero members, so a caller can pass a fresh handle, while values already set by
    // the runners stay as they are.
    if (host->marker == 0) host->marker = kDbbHostMarker;
    if (host->active == 0) host->active = 1;
  }
  JsHostContext* context = JsHostCreateDbbContext(host, table);
  // db.runScript finds the running context through this member. It is set only on success, so a
  // failed creation leaves it unchanged.
  if (context && host) host->context = context;
  return context;
}

void DBB_SetScriptTimeLimit(JsHostContext* context, uint64_t milliseconds) {
  if (context) JsHostSetTimeLimit(context, milliseconds);
}

// Turns the bridge's convention round: its 0 for success becomes 1 here. `result` may be null when
// the caller needs only the outcome.
int DBB_EvalScript(JsHostContext* context, std::string_view source, std::u16string* result) {
  if (!context) {
    if (result) *result = u"Context is null";
    return 0;
  }
  // Filled with zeros, so the conversion below reads an empty text if the bridge writes nothing.
  std::vector<char> buffer(kEvalBufferBytes, '\0');
  // A string_view need not end in NUL, but the bridge gets a plain char pointer; the copy supplies
  // the terminator.
  const std::string text(source);
  const int rc = JsHostEval(context, text.c_str(), buffer.data(), buffer.size());
  if (result) *result = Utf8ToUtf16(buffer.data());
  return rc == 0 ? 1 : 0;
}

void DBB_DestroyScriptContext(JsHostContext* context) {
  if (context) JsHostDestroyContext(context);
}

// A null context and a failed dump both give an empty JSON object, so the caller gets JSON text in
// these cases too.
std::u16string DBB_ReadScriptGlobals(JsHostContext* context) {
  if (!context) return u"{}";
  std::vector<char> buffer(kEvalBufferBytes, '\0');
  if (JsHostDumpGlobalsJson(context, buffer.data(), buffer.size()) != 0) return u"{}";
  return Utf8ToUtf16(buffer.data());
}

// The two values written here are the ones to hand to DBB_ResumeScriptTimeLimit. With a null
// context they are left untouched, so the caller should initialise them.
void DBB_PauseScriptTimeLimit(JsHostContext* context, uint64_t* elapsedMs, uint64_t* limitMs) {
  if (context) JsHostPauseClock(context, elapsedMs, limitMs);
}

void DBB_ResumeScriptTimeLimit(JsHostContext* context, uint64_t elapsedMs, uint64_t limitMs) {
  if (context) JsHostResumeClock(context, elapsedMs, limitMs);
}

// Only places a request. RunInHandle reads it back after the evaluation to tell a stopped script
// from a timed-out one.
void DBB_AbortScript(JsHostContext* context) {
  if (context) JsHostRequestAbort(context);
}

// Puts limit and hook back to their start values, so settings made before this call are lost.
void RegisterDbbScriptHost() {
  RegisterGlobalVars();
  DBB_SetScriptHostTimeLimit(5000);
  DBB_SetDebugStepHook(nullptr);
  DBB_InitScriptHost();
}

}  // namespace Dbb
