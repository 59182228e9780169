// Fake host tables (see fake_hosts.h).
#include "tests/scripting/host/fake_hosts.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Builds callback tables whose slots write their calls as text onto a FakeHost and answer from the
// fields a test has set there. The slots are lambdas without captures, as plain function pointers
// need, so they reach their state through the handle they are given. That handle is cast unchecked
// and must point at a FakeHost. Apart from scriptProgress, the slots go through Log, which returns
// the host so the answer can be read in the same expression. RunApiCases sets the answers, runs a
// script through Eval, and compares its text and the last logged call.
FakeHost* H(void* host) { return static_cast<FakeHost*>(host); }

// Uses a flag rather than a test for empty output, so an empty first argument keeps its comma: ""
// and "[]" give ",[]", which is logged as find(,[]).
std::string Join(std::initializer_list<std::string> parts) {
  std::string out;
  bool first = true;
  for (const std::string& part : parts) {
    if (!first) out += ',';
    out += part;
    first = false;
  }
  return out;
}

std::string N(int64_t v) { return std::to_string(v); }
// Keeps a null pointer apart from an empty string in the log. A std::string must not be built from
// null.
std::string T(const char* s) { return s ? std::string(s) : std::string("<null>"); }

// Logs a call on the host (a null host is logged on a shared "null host" record).
FakeHost g_nullHost;
// The call is logged before the caller reads its answer. Calls on g_nullHost pile up across tests,
// since nothing here clears them. The thread id lets a test tell on which thread the bridge ran
// the callback.
FakeHost* Log(void* host, const std::string& name, std::initializer_list<std::string> args = {}) {
  FakeHost* h = host ? H(host) : &g_nullHost;
  h->calls.push_back(name + "(" + Join(args) + ")");
  h->lastThread = std::this_thread::get_id();
  return h;
}

// The pointer leads into the host's own string, so it holds until text is next assigned or reset.
// An unset text answers null, which differs from an empty string.
const char* TextAnswer(FakeHost* h) { return h->text ? h->text->c_str() : nullptr; }

}  // namespace

// The table starts zeroed, so a slot not assigned below stays null. Many slots share one answer
// field: text, status or number serves whichever slot is called, so a script that calls two of
// them gets the same value from both.
QVCallbackTable FakeEditorTable() {
  QVCallbackTable t = {};
  t.documentGetLineCount = [](void* h) { return Log(h, "getLineCount")->number; };
  t.documentGetLine = [](void* h, int64_t line) { return TextAnswer(Log(h, "getLine", {N(line)})); };
  t.documentGetText = [](void* h) { return TextAnswer(Log(h, "getText")); };
  t.documentInsert = [](void* h, int64_t l, int64_t c, const char* s) { return Log(h, "insert", {N(l), N(c), T(s)})->status; };
  t.documentDeleteRange = [](void* h, int64_t a, int64_t b, int64_t c, int64_t d) {
    return Log(h, "deleteRange", {N(a), N(b), N(c), N(d)})->status;
  };
  t.documentReplaceRange = [](void* h, int64_t a, int64_t b, int64_t c, int64_t d, const char* s) {
    return Log(h, "replaceRange", {N(a), N(b), N(c), N(d), T(s)})->status;
  };
  t.documentGetEncoding = [](void* h) { return TextAnswer(Log(h, "getEncoding")); };
  t.documentGetLineEnding = [](void* h) { return TextAnswer(Log(h, "getLineEnding")); };
  t.setEncoding = [](void* h, const char* s) { return Log(h, "setEncoding", {T(s)})->status; };
  t.setLineEnding = [](void* h, const char* s) { return Log(h, "setLineEnding", {T(s)})->status; };
  // Writes through all five pointers without a check, so the bridge must pass real variables for
  // them.
  t.selectionGetRange = [](void* h, int64_t* a, int64_t* b, int64_t* c, int64_t* d, int32_t* r) {
    FakeHost* f = Log(h, "getRange");
    *a = f->selection[0];
    *b = f->selection[1];
    *c = f->selection[2];
    *d = f->selection[3];
    *r = f->selectionIsRect;
  };
  t.selectionSetRange = [](void* h, int64_t a, int64_t b, int64_t c, int64_t d) { Log(h, "setRange", {N(a), N(b), N(c), N(d)}); };
  t.selectionGetText = [](void* h) { return TextAnswer(Log(h, "getSelectedText")); };
  t.csvGetRowCount = [](void* h) { return Log(h, "getRowCount")->number; };
  t.csvGetColumnCount = [](void* h) { return Log(h, "getColumnCount")->number; };
  t.csvGetColumnName = [](void* h, int64_t i) { return TextAnswer(Log(h, "getColumnName", {N(i)})); };
  t.csvGetCell = [](void* h, int64_t r, int64_t c) { return TextAnswer(Log(h, "getCell", {N(r), N(c)})); };
  t.csvSetCell = [](void* h, int64_t r, int64_t c, const char* s) { return Log(h, "setCell", {N(r), N(c), T(s)})->status; };
  t.csvQuery = [](void* h, const char* s) { return TextAnswer(Log(h, "query", {T(s)})); };
  t.csvIsFilterActive = [](void* h) { return Log(h, "isFilterActive")->filterActive; };
  t.csvProfile = [](void* h, const char* s) { return TextAnswer(Log(h, "profile", {T(s)})); };
  t.csvDiff = [](void* h, const char* s) { return TextAnswer(Log(h, "diff", {T(s)})); };
  t.logGetSeverityCount = [](void* h, const char* s) { return Log(h, "getSeverityCount", {T(s)})->number; };
  t.logGenerateReport = [](void* h, const char* s) { return TextAnswer(Log(h, "generateReport", {T(s)})); };
  t.getActiveTab = [](void* h) { return TextAnswer(Log(h, "getActiveTab")); };
  t.setStatus = [](void* h, const char* s) { return Log(h, "setStatus", {T(s)})->status; };
  t.showMessage = [](void* h, const char* a, const char* b) { return Log(h, "showMessage", {T(a), T(b)})->status; };
  // Has two modes. With stopAfterProgressCalls at 3 it answers 0 while progress holds two entries
  // and 1 from the third on, ignoring status. With 0 it answers status like the other slots.
  t.confirm = [](void* h, const char* a, const char* b) {
    FakeHost* f = Log(h, "confirm", {T(a), T(b)});
    if (f->stopAfterProgressCalls > 0) return static_cast<int>(f->progress.size()) >= f->stopAfterProgressCalls ? 1 : 0;
    return f->status;
  };
  t.batchConvert = [](void* h, const char* s) { return TextAnswer(Log(h, "batchConvert", {T(s)})); };
  t.exportProjection = [](void* h, const char* s) { return TextAnswer(Log(h, "exportProjection", {T(s)})); };
  t.splitFile = [](void* h, const char* s) { return TextAnswer(Log(h, "splitFile", {T(s)})); };
  t.mergeFiles = [](void* h, const char* s) { return TextAnswer(Log(h, "mergeFiles", {T(s)})); };
  // Receives the context instead of the host handle, so it looks the handle up and does nothing
  // when that is null. Calls go into progress and not into calls, which keeps lastCall on the
  // script's own host call.
  t.scriptProgress = [](QVCallbackTable*, JsHostContext* c, uint64_t since) {
    FakeHost* f = static_cast<FakeHost*>(JsHostGetHostHandle(c));
    if (f) f->progress.push_back(since);
    return 0;
  };
  t.registerHighlightRule = [](void* h, const char* s) { return Log(h, "registerHighlightRule", {T(s)})->status; };
  t.registerExporter = [](void* h, const char* s, int slot) { return Log(h, "registerExporter", {T(s), N(slot)})->status; };
  return t;
}

// Works like the editor table, with a single status field for all the result codes. A test sets
// that field to the code whose handling by the bridge it wants to see.
DBBCallbackTable FakeDbbTable() {
  DBBCallbackTable t = {};
  t.goToRecord = [](void* h, const char* s, int64_t n) { return Log(h, "goToRecord", {T(s), N(n)})->status; };
  t.newRecord = [](void* h, int f) { return Log(h, "newRecord", {N(f)})->status; };
  t.newChildRecord = [](void* h, int f) { return Log(h, "newChildRecord", {N(f)})->status; };
  t.duplicateRecord = [](void* h) { return Log(h, "duplicateRecord")->status; };
  t.deleteRecord = [](void* h, int f) { return Log(h, "deleteRecord", {N(f)})->status; };
  t.setField = [](void* h, const char* a, const char* b) { return Log(h, "setField", {T(a), T(b)})->status; };
  t.clearField = [](void* h, const char* a) { return Log(h, "clearField", {T(a)})->status; };
  t.find = [](void* h, const char* a, const char* b) { return Log(h, "find", {T(a), T(b)})->status; };
  t.showAll = [](void* h) { return Log(h, "showAll")->status; };
  t.sort = [](void* h, const char* a, int32_t d) { return Log(h, "sort", {T(a), N(d)})->status; };
  t.goToLayout = [](void* h, const char* a) { return Log(h, "goToLayout", {T(a)})->status; };
  // Arguments are logged in the order in which the bridge passes them, title first:
  // app.confirm('m', 'T') is logged as confirm(T,m).
  t.showMessage = [](void* h, const char* a, const char* b) { return Log(h, "showMessage", {T(a), T(b)})->status; };
  t.confirm = [](void* h, const char* a, const char* b) { return Log(h, "confirm", {T(a), T(b)})->status; };
  // Evaluates the named script while the outer one is still running, in the context stored on the
  // host, so a test must set context before it uses scripts. The first entry with the name wins.
  // The answer is 1 on success, runScriptFailure when the script throws, and -1 for an unknown
  // name.
  t.runScript = [](void* h, const char* name) {
    FakeHost* f = Log(h, "runScript", {T(name)});
    for (const auto& script : f->scripts) {
      if (script.first != name) continue;
      std::vector<char> out(4096);
      int code = JsHostEval(f->context, script.second.c_str(), out.data(), out.size());
      // Kept on failure too, so a test can compare the nested error text with what the outer
      // script saw.
      f->lastNestedResult = out.data();
      return code == 0 ? 1 : f->runScriptFailure;
    }
    return -1;
  };
  t.exportFoundSet = [](void* h, const char* a, const char* b) { return Log(h, "export", {T(a), T(b)})->status; };
  t.globalsGet = [](void* h, const char* a) { return TextAnswer(Log(h, "globalsGet", {T(a)})); };
  t.globalsSet = [](void* h, const char* a, const char* b, const char* c) {
    return Log(h, "globalsSet", {T(a), T(b), T(c)})->status;
  };
  t.globalsHas = [](void* h, const char* a) { return Log(h, "globalsHas", {T(a)})->status; };
  t.recordGet = [](void* h, const char* a) { return TextAnswer(Log(h, "recordGet", {T(a)})); };
  t.recordSet = [](void* h, const char* a, const char* b, const char* c) {
    return Log(h, "recordSet", {T(a), T(b), T(c)})->status;
  };
  t.recordIsDirty = [](void* h) { return Log(h, "recordIsDirty")->status; };
  t.recordCommit = [](void* h) { return Log(h, "recordCommit")->status; };
  t.recordRevert = [](void* h) { return Log(h, "recordRevert")->status; };
  // Answers from the 64-bit number instead of status, so record ids beyond the int range can be
  // tested.
  t.recordGetId = [](void* h) { return Log(h, "recordGetId")->number; };
  t.formGetName = [](void* h) { return TextAnswer(Log(h, "formGetName")); };
  t.formRefresh = [](void* h) { return Log(h, "formRefresh")->status; };
  t.formSetFocus = [](void* h, const char* a) { return Log(h, "formSetFocus", {T(a)})->status; };
  t.formClose = [](void* h) { return Log(h, "formClose")->status; };
  t.debugStep = [](void* h, const char* a) { return Log(h, "debugStep", {T(a)})->status; };
  t.lastError = [](void* h) { return TextAnswer(Log(h, "lastError")); };
  return t;
}

// An uncaught exception comes back as text, such as "TypeError: ...", in the same way as a result;
// code tells the two apart. The buffer starts zeroed and the string ends at its first null byte.
std::string Eval(JsHostContext* context, const std::string& source, int* code) {
  std::vector<char> out(16384);
  int result = JsHostEval(context, source.c_str(), out.data(), out.size());
  if (code) *code = result;
  return out.data();
}

// All cases share one context, so a global set by one script is still there for the next. Fields
// of the host other than calls, text and status keep what the test put in them.
void RunApiCases(JsHostContext* context, FakeHost& host, const ApiCase* cases, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    const ApiCase& c = cases[i];
    // Without this, a case that expects no host call would find the call of the case before it. An
    // empty log reads as "".
    host.calls.clear();
    host.text = c.answer;
    host.status = c.status;
    EXPECT_EQ(Eval(context, c.script), c.result) << c.script;
    // Compares the last call alone; earlier calls made by the same script are not checked.
    EXPECT_EQ(host.lastCall(), c.call) << c.script;
  }
}
