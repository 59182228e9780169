// Script runs on editor sessions (see script_runs.h).
#include "scripting/runs/script_runs.h"

#include <algorithm>
#include <chrono>
#include <cstdio>

#include "core/buffer/undo/undo_history.h"
#include "core/document/session/editor_session.h"
#include "core/text/text_utf.h"
#include "scripting/callback_table.h"
#include "scripting/editor_host/editor_host.h"
#include "scripting/host/js_host.h"
#include "scripting/runs/script_files.h"
#include "scripting/script_run_state.h"
#include "scripting/script_stop_text.h"

namespace {

// Runs scripts on editor sessions, one at a time. A menu choice goes from its path to the file's
// text, then to RunScriptOnSession, which reports progress and output around BeginScriptRun, where
// the evaluation happens. The running flag and the current context are shared under G_ScriptLock,
// which lets an abort request reach the script in progress. Each run uses up its context, so a
// spare is prepared after a run to spare the next one the wait.
int64_t NowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

void Status(const std::string& text) { EditorHostStatus(Utf8ToUtf16(text)); }

std::string FileNameOf(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Sets the running flag unless a run is in progress; 0 then.
int ClaimRun() {
  std::lock_guard<std::mutex> lock(*G_ScriptLock);
  // Test and set happen under one lock, so of two callers arriving together only one gets the run.
  if (G_ScriptRunning) return 0;
  G_ScriptRunning = 1;
  return 1;
}

// The next run's context, made ahead (PrepareNextScriptRun); never evaluated in.
JsHostContext* g_nextContext = nullptr;

JsHostContext* TakeContext(EditorSession* session) {
  JsHostContext* context = g_nextContext;
  // Cleared at once: the context now belongs to this run, which destroys it at the end.
  g_nextContext = nullptr;
  if (context && JsHostContextUsable(context)) {
    // The spare was created without a session, so it is tied to this one before anything is
    // evaluated.
    JsHostSetHostHandle(context, session);
    return context;
  }
  JsHostDestroyContext(context);  // the engine ended under it
  return JsHostCreateEditorContext(session, &G_QVCallbackTable);
}

// Context and flag change under one lock, so nobody holding it sees a finished run's context
// paired with a set flag.
void SetCurrentContext(JsHostContext* context, int running) {
  std::lock_guard<std::mutex> lock(*G_ScriptLock);
  G_CurrentScriptContext = context;
  G_ScriptRunning = running;
}

}  // namespace

// Cuts to at most maxBytes without leaving half a character at the end. "aé" is the bytes 61 C3
// A9; cut to 2 it ends in C3, which needs two bytes and has one, so "a" remains.
std::string CutUtf8(std::string text, size_t maxBytes) {
  if (text.size() > maxBytes) text.resize(maxBytes);
  // A sequence the cut (here or in the bridge) left incomplete goes whole.
  size_t lead = text.size();
  // Steps back over continuation bytes (10xxxxxx) to the last lead byte; four steps are enough, as
  // a UTF-8 sequence has at most four bytes.
  for (int back = 0; back < 4 && lead > 0; ++back) {
    --lead;
    if ((static_cast<unsigned char>(text[lead]) & 0xC0) != 0x80) break;
  }
  // True only for empty text, where there is no byte to look at.
  if (lead >= text.size()) return text;
  const unsigned char c = static_cast<unsigned char>(text[lead]);
  const size_t needed = c < 0x80 ? 1 : c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
  if (text.size() - lead < needed) text.resize(lead);
  return text;
}

int IsScriptRunning() {
  if (!G_ScriptLock) return 0;
  std::lock_guard<std::mutex> lock(*G_ScriptLock);
  return G_ScriptRunning ? 1 : 0;
}

// Holding the lock during the request keeps the context alive: BeginScriptRun must take the same
// lock to withdraw it before destroying it.
void RequestScriptAbort() {
  if (!G_ScriptLock) return;
  std::lock_guard<std::mutex> lock(*G_ScriptLock);
  if (G_CurrentScriptContext) JsHostRequestAbort(G_CurrentScriptContext);
}

void ShutdownScriptHost() {
  RequestScriptAbort();
  // The spare context goes only when no script is running.
  if (!IsScriptRunning()) {
    JsHostDestroyContext(g_nextContext);
    g_nextContext = nullptr;
  }
  // A script still running would take the lock again; the lock stays while one does.
  if (G_ScriptLock && !IsScriptRunning()) {
    delete G_ScriptLock;
    G_ScriptLock = nullptr;
  }
}

int BeginScriptRun(EditorSession* session, const std::string& script, int64_t timeLimitMs, std::string* result,
                   std::string* error) {
  EnsureScriptLock();
  // The run is claimed before the spare context is taken, so a refused caller leaves the spare and
  // the running script untouched. Once claimed, each way out has to clear the flag, or later runs
  // would be refused.
  if (!ClaimRun()) {
    if (error) *error = "ScriptExecutionError: Another script is already running.";
    return 0;
  }
  JsHostContext* context = TakeContext(session);
  if (!context) {
    SetCurrentContext(nullptr, 0);
    if (error) *error = "ScriptInitError: Failed to initialize SpiderMonkey runtime context.";
    return 0;
  }
  // From here on RequestScriptAbort can find the context.
  SetCurrentContext(context, 1);
  // A limit of zero or less sets none.
  if (timeLimitMs > 0) JsHostSetTimeLimit(context, uint64_t(timeLimitMs));
  // Puts the script's edits into one undo group; it is closed right after the evaluation, on
  // failure too, so later edits do not fall into it.
  if (session) Document_Core::BeginUndoGroup(session->text);
  std::string buffer(kScriptResultBytes, '\0');
  const int status = JsHostEval(context, script.c_str(), buffer.data(), buffer.size());
  if (session) Document_Core::EndUndoGroup(session->text);
  // Shrinks the zero-filled buffer to the text before its first NUL.
  buffer.resize(std::char_traits<char>::length(buffer.c_str()));
  // The bridge cuts at the buffer's size, which may fall inside a character.
  buffer = CutUtf8(std::move(buffer), kScriptResultBytes - 1);
  // Must come before the context is destroyed, since the explanation is drawn from it.
  if (status != 0) buffer = ExplainScriptStop(context, std::move(buffer));
  // Withdrawn first and destroyed second; the other way round an abort could reach a context
  // already gone.
  SetCurrentContext(nullptr, 0);
  JsHostDestroyContext(context);
  if (status == 0) {
    if (result) *result = buffer;
    return 1;
  }
  if (error) *error = buffer;
  return 0;
}

void PrepareNextScriptRun() {
  // A spare whose engine has ended is dropped here, so that a fresh one can take its place.
  if (g_nextContext && !JsHostContextUsable(g_nextContext)) {
    JsHostDestroyContext(g_nextContext);
    g_nextContext = nullptr;
  }
  if (!g_nextContext && !IsScriptRunning()) g_nextContext = JsHostCreateEditorContext(nullptr, &G_QVCallbackTable);
}

int RunScriptOnSession(EditorSession* session, const std::string& script, const std::string& name,
                       int64_t timeLimitMs) {
  // A null session means the active one, which is how menu runs arrive here.
  session = GetSessionOrActive(session);
  if (!session) {
    Status("Script: No active session.");
    return 0;
  }
  Status("Running " + name + "...");
  const int64_t start = NowMs();
  std::string result, error;
  const int ok = BeginScriptRun(session, script, timeLimitMs, &result, &error);
  const int64_t elapsed = std::max<int64_t>(0, NowMs() - start);
  if (ok) {
    Status(name + " completed in " + std::to_string(elapsed) + " ms.");
    ShowScriptOutput(name, result, false, elapsed);
    // Comes after the output is shown, so that making the spare does not delay the result.
    PrepareNextScriptRun();
    return 1;
  }
  // A failure also goes to standard output, flushed at once, besides the status line and the
  // output view.
  const std::string line = "[ScriptEngine Error: " + name + "]: " + error + "\n";
  std::fwrite(line.data(), 1, line.size(), stdout);
  std::fflush(stdout);
  Status(name + " failed: " + error);
  ShowScriptOutput(name, error, true, elapsed);
  PrepareNextScriptRun();
  return 0;
}

int RunScriptFile(EditorSession* session, const std::string& path, int64_t timeLimitMs) {
  std::string text;
  const ScriptFileRead read = ReadScriptFile(path, &text);
  // An empty script file is reported as not found, the same as a missing one.
  if (read == ScriptFileRead::kMissing || (read == ScriptFileRead::kRead && text.empty())) {
    Status("Script not found: " + path);
    return 0;
  }
  if (read != ScriptFileRead::kRead) {
    Status("Cannot open script: " + path);
    return 0;
  }
  return RunScriptOnSession(session, text, FileNameOf(path), timeLimitMs);
}

void RunScriptMenuItem(int id) {
  if (id < Cmd_FirstScript || id > Cmd_LastScript) return;
  // Listed only when the list is empty: an id is a position in it, and listing again could shift
  // the entries under ids already handed out.
  if (G_UserScripts.empty()) ListUserScripts(&G_UserScripts);
  const size_t entry = size_t(id - Cmd_FirstScript);
  if (entry < G_UserScripts.size()) RunScriptFile(nullptr, G_UserScripts[entry], kScriptTimeLimitMs);
}

// Trims blanks at both ends of the whole text and splits the rest into numbered rows. "\na\n\nb\n"
// is trimmed to "a\n\nb" and gives rows 1 "a" and 3 "b": the empty line gets no row but keeps its
// number, and numbering starts at the first line that is not blank.
ScriptOutput BuildScriptOutput(const std::string& name, const std::string& text, bool error, int64_t elapsedMs) {
  ScriptOutput out;
  out.name = name;
  out.elapsedMs = elapsedMs;
  out.error = error;
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  size_t b = 0, e = text.size();
  while (b < e && blank(text[b])) ++b;
  while (e > b && blank(text[e - 1])) --e;
  if (b == e) return out;
  int64_t number = 0;
  size_t at = b;
  // The last piece has no line feed within the trimmed range, so lf becomes e and the next start,
  // e + 1, ends the loop.
  while (at <= e) {
    size_t lf = text.find('\n', at);
    if (lf == std::string::npos || lf > e) lf = e;
    ++number;
    std::string piece = text.substr(at, lf - at);
    std::erase(piece, '\r');
    if (!piece.empty()) out.rows.push_back({number, std::move(piece)});
    at = lf + 1;
  }
  return out;
}

void ShowScriptOutput(const std::string& name, const std::string& text, bool error, int64_t elapsedMs) {
  // Without a registered slot the output is dropped, so a run works with no view to show it.
  if (G_ScriptOutputSlots.showResults) G_ScriptOutputSlots.showResults(BuildScriptOutput(name, text, error, elapsedMs));
}
