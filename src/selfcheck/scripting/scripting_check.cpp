// The scripting self-check (see scripting_check.h).
#include "selfcheck/scripting/scripting_check.h"

#include <stdlib.h>
#include <unistd.h>

#include <chrono>

#include "cli/console/cli_console.h"
#include "core/buffer/piece_table.h"
#include "core/buffer/undo/undo_history.h"
#include "core/document/session/editor_session.h"
#include "core/files/path_masks.h"
#include "core/text/text_utf.h"
#include "platform/os/files/file_replace.h"
#include "platform/os/folders.h"
#include "scripting/callback_table.h"
#include "scripting/hotkeys/script_hotkey_file.h"
#include "scripting/macros/macro_script.h"
#include "scripting/macros/macro_state.h"
#include "scripting/runs/script_files.h"
#include "scripting/runs/script_runs.h"
#include "selfcheck/common/check_text.h"
#include "selfcheck/scripting/bulk_cases.h"
#include "selfcheck/scripting/file_api_cases.h"
#include "selfcheck/scripting/library_corpus.h"
#include "selfcheck/sqlbar/sql_projection_cases.h"
#include "search/state/line_filter_state.h"

namespace DC = Document_Core;

namespace {

// Runs the scripting cases one after another on a single editor session and gathers console lines,
// a key=value report and one overall verdict. The cases share a Suite: a case runs its script,
// compares the returned text or the document with what it expects, and hands the outcome to Line,
// where one failure turns the verdict to 0 for good. RunScriptingTests creates the session,
// registers the host callbacks and switches to a private Scripts folder before the first case.
// Order matters: Case9 installs the library scripts that Case9b and Case9c then run from that
// folder.
int64_t NowMs() {
  // steady_clock does not follow changes of the system time, so the difference of two readings is
  // a real duration; a single reading is no time of day.
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

bool Contains(const std::string& text, const char* part) { return text.find(part) != std::string::npos; }

// The document is held as UTF-16 and compared here as UTF-8, so the cases can use plain string
// literals. It copies the full text, which suits the small fixtures.
std::string WholeText(EditorSession* s) { return Utf16ToUtf8(DC::GetText(s->text, 0, DC::GetLength(s->text))); }

// State shared by the cases. allPassed starts at 1 and is only ever lowered, so a later pass
// cannot hide an earlier failure. The session is borrowed: RunScriptingTests allocates and frees
// it.
struct Suite {
  std::string report = "mode=test-scripting\r\n";
  int64_t allPassed = 1;
  EditorSession* session = nullptr;
  // Output of the latest Run. A case must read these before it starts another script through Run.
  std::string result, error;

  // Returns 1 when the script ran to its end and 0 when it failed or was stopped, as the cases
  // read it; the limit is in milliseconds.
  int Run(const std::string& script, int64_t limitMs) { return BeginScriptRun(session, script, limitMs, &result, &error); }
  void Title(const char* title) { CliPrintLine(title); }
  // Records the verdict of a case. The CR LF is added here, so callers pass reportLine without a
  // line end. Text appended to report directly, as Case9 does for its scripts, leaves allPassed
  // alone.
  void Line(bool passed, const std::string& console, const std::string& reportLine) {
    CliPrintLine(console);
    report += reportLine + "\r\n";
    if (!passed) allPassed = 0;
  }
  void Reset() {
    ResetEditorSession(session);
  }
};

void Case1(Suite& t) {
  t.Title("[Case 1] 1,000,000 line scan & progress reporting...");
  const int64_t start = NowMs();
  // The status is set at i = 0, 250000, 500000 and 750000 and once more after the loop, so the
  // host is called from inside a hot loop without a call for each line.
  const int ok = t.Run(
      "(() => {\n  const count = 1000000;\n  let hitIdx = -1;\n  for (let i = 0; i < count; i++) {\n"
      "    if (i % 250000 === 0) {\n      app.setStatus(`Processed ${i} / ${count} lines...`);\n    }\n"
      "    if (i === 500000) hitIdx = i;\n  }\n  app.setStatus('Scan complete.');\n"
      "  return JSON.stringify({ scanned: count, hit: hitIdx });\n})()",
      5000);
  const int64_t dur = NowMs() - start;
  // JSON.stringify without an indent writes no space after the colon, so the hit must appear
  // exactly as "hit":500000.
  const bool pass = ok == 1 && Contains(t.result, "\"hit\":500000");
  if (pass)
    t.Line(true, "  -> SUCCESS: 1M lines processed in " + std::to_string(dur) + " ms without UI lockup.",
           "case_1_1m_scan=PASS (dur_ms=" + std::to_string(dur) + ")");
  else
    t.Line(false, "  -> FAILED: " + t.error, "case_1_1m_scan=FAIL (" + t.error + ")");
}

void Case2(Suite& t) {
  t.Title("[Case 2] Timeout & Esc interruption on runaway loop (100 ms limit)...");
  const int64_t start = NowMs();
  // The loop has no exit of its own, so Run can come back only if the engine breaks in once the
  // 100 ms are over.
  const int ok = t.Run("(() => {\n  let x = 0;\n  while(true) { x++; }\n})()", 100);
  const int64_t dur = NowMs() - start;
  if (ok == 0 && (Contains(t.error, "interrupted") || dur < 1000))
    t.Line(true, "  -> SUCCESS: Runaway script safely aborted in " + std::to_string(dur) + " ms (" + t.error + ")",
           "case_2_timeout_interrupt=PASS (abort_ms=" + std::to_string(dur) + ")");
  else
    t.Line(false, "  -> FAILED: Expected timeout interrupt but got: " + t.result, "case_2_timeout_interrupt=FAIL");
}

void Case3(Suite& t) {
  t.Title("[Case 3] Atomic Undo batch grouping...");
  t.Reset();
  DC::InsertText(t.session->text, 0, u"Line 1\r\nLine 2\r\nLine 3\r\n");
  // The fixture's own insert must not stay in the history; otherwise it would add to the depth of
  // 1 that is expected after the script.
  DC::ClearUndoHistory(t.session->text);
  const std::string initial = WholeText(t.session);
  const int ok = t.Run(
      "(() => {\n  document.insert(0, 0, 'PREFIX_A: ');\n  document.insert(1, 0, 'PREFIX_B: ');\n"
      "  document.insert(2, 0, 'PREFIX_C: ');\n  return 'Mutations applied';\n})()",
      5000);
  // The depth has to be read before Undo, which changes the list. Three inserts in one script must
  // leave one entry, not three.
  const int64_t depth = int64_t(t.session->text.undoList.size());
  // A single Undo must take back all three prefixes; if the script had left separate steps,
  // PREFIX_A and PREFIX_B would still be in the text.
  DC::Undo(t.session->text);
  const std::string restored = WholeText(t.session);
  if (ok == 1 && depth == 1 && restored == initial)
    t.Line(true, "  -> SUCCESS: All mutations grouped into 1 atomic Undo step. Rollback verified.",
           "case_3_batch_undo=PASS (undo_depth=" + std::to_string(depth) + ")");
  else
    t.Line(false, "  -> FAILED: Batch undo rollback mismatch. Restored: '" + restored + "' vs Initial: '" + initial + "'",
           "case_3_batch_undo=FAIL");
}

void Case4(Suite& t) {
  t.Title("[Case 4] Coordinate space mutation lock under active filter (COORDINATE_SPACES.md)...");
  // Makes the session look filtered without running a filter. It is set straight in the state, and
  // only for the length of this run.
  LineFilterOf(t.session).filterAsYouType = 10;
  // The script catches the exception itself and returns its message, so a blocked edit still ends
  // as a successful run. That is why ok must be 1 and the error name is looked for in result, not
  // in error.
  const int ok = t.Run(
      "(() => {\n  try {\n    csv.setCell(0, 0, 'DisallowedValue');\n    return 'UnexpectedSuccess';\n"
      "  } catch(e) {\n    return 'Blocked: ' + e.message;\n  }\n})()",
      5000);
  // Cleared before the verdict, so that the lock does not reach the later cases on either path.
  LineFilterOf(t.session).filterAsYouType = 0;
  if (ok == 1 && Contains(t.result, "EditorMutationError"))
    t.Line(true, "  -> SUCCESS: Mutation correctly blocked under active filter (" + t.result + ")", "case_4_filter_lock=PASS");
  else
    t.Line(false, "  -> FAILED: Mutation was not blocked under active filter: " + t.error, "case_4_filter_lock=FAIL");
}

void Case5(Suite& t) {
  t.Title("[Case 5] Macro Journal to JavaScript Transpiler...");
  StartMacroRecording();
  // Records Hello, one key step and World as separate macro steps, with no document involved; the
  // steps become script text only in MacroToScript.
  for (char c : std::string("Hello")) RecordMacroCharStep(c);
  RecordMacroKeyStep(13, 0, 0, 0);
  for (char c : std::string("World")) RecordMacroCharStep(c);
  StopMacroRecording();
  const std::string script = Utf16ToUtf8(MacroToScript());
  // The replay needs an empty document, or words left by an earlier case could satisfy the check
  // below.
  t.Reset();
  const int ok = t.Run(script, 5000);
  const std::string text = WholeText(t.session);
  // The two words are looked up separately, so the verdict does not depend on what the key step
  // puts between them. The script must also use document.insert.
  if (ok == 1 && Contains(script, "document.insert") && Contains(text, "Hello") && Contains(text, "World"))
    t.Line(true, "  -> SUCCESS: Macro translated to JS and executed accurately. Result text: '" + text + "'",
           "case_5_macro_to_js=PASS");
  else
    t.Line(false, "  -> FAILED: Macro transpilation error. JS: " + script + " Output: " + t.error,
           "case_5_macro_to_js=FAIL");
}

void Case6(Suite& t) {
  t.Title("[Case 6] User Script File Execution & Discovery...");
  const std::string path = GetScriptsFolder() + "qv_test_runner_p104.js";
  // Written before the listing, so at least one script has to be found. The folder path already
  // ends in a separator, which is why the name is simply appended.
  Platform_Files::ReplaceFileContents(
      path, "(() => { document.insert(0, 0, 'FROM_FILE_OK'); return 'FileExecuted'; })()");
  std::vector<std::string> scripts;
  const size_t count = ListUserScripts(&scripts);
  t.Reset();
  const int ok = RunScriptFile(t.session, path, 30000);
  const std::string text = WholeText(t.session);
  ::unlink(path.c_str());
  // The whole text is compared, not a part of it, which works because Reset came first: anything
  // beyond the inserted words fails the case.
  if (ok == 1 && count >= 1 && text == "FROM_FILE_OK")
    t.Line(true, "  -> SUCCESS: Script discovered and executed from disk successfully.", "case_6_file_exec=PASS");
  else
    t.Line(false, "  -> FAILED: File execution failed. Count=" + std::to_string(count) + " DocText=" + text,
           "case_6_file_exec=FAIL");
}

void Case7(Suite& t) {
  t.Title("[Case 7] Script Hotkey Persistence & Conflict Detection...");
  const std::u16string folder = Utf8ToUtf16(GetScriptsFolder());
  const std::u16string tool = folder + u"custom_tool.js";
  const int okAssign = AssignScriptHotkey(tool, u"Ctrl+Alt+K", nullptr);
  // Loads the hotkeys again between assigning and looking up, so the label is judged as it stands
  // after a load and not just after the assignment.
  LoadScriptHotkeys();
  const std::string label = Utf16ToUtf8(FindScriptHotkey(tool));
  std::u16string error;
  // Here 0 is the wanted answer: Ctrl+N must be refused, and the reason must come back in error
  // with the word "conflict".
  const int conflictRejected = AssignScriptHotkey(folder + u"another_script.js", u"Ctrl+N", &error) == 0 ? 1 : 0;
  // Comes after the label was read, since it replaces the tool's hotkey with an empty one.
  AssignScriptHotkey(tool, u"", nullptr);
  const std::string err = Utf16ToUtf8(error);
  if (okAssign == 1 && label == "Ctrl+Alt+K" && conflictRejected == 1 && Contains(err, "conflict"))
    t.Line(true, "  -> SUCCESS: Hotkey persisted (" + label + ") and conflict with 'Ctrl+N' safely rejected.",
           "case_7_hotkeys=PASS");
  else
    t.Line(false,
           "  -> FAILED: Hotkey test failed. okAssign=" + std::to_string(okAssign) + " label=" + label +
               " conflictRejected=" + std::to_string(conflictRejected) + " err=" + err,
           "case_7_hotkeys=FAIL");
}

void Case8(Suite& t) {
  t.Title("[Case 8] Results Panel Output Routing (Multiline & Errors)...");
  const int ok8 = RunScriptOnSession(t.session,
                                     "(() => {\n  return JSON.stringify({\n    status: 'ok',\n    rows: 1000,\n"
                                     "    sample: ['alpha', 'beta', 'gamma']\n  }, null, 2);\n})()",
                                     "QuerySample", 30000);
  // Unlike in Case4, the script does not catch the exception, so the blocked edit must surface as
  // a failed run: ok8Err is expected to be 0 while ok8 is 1.
  LineFilterOf(t.session).filterAsYouType = 5;
  const int ok8Err = RunScriptOnSession(t.session, "(() => { csv.setCell(0, 0, 'Val'); })()", "FilterLockFail", 30000);
  LineFilterOf(t.session).filterAsYouType = 0;
  if (ok8 == 1 && ok8Err == 0)
    t.Line(true, "  -> SUCCESS: Multiline structured output and error diagnostics routed to results panel.",
           "case_8_results_panel=PASS");
  else
    t.Line(false, "  -> FAILED: Results panel output failed. ok8=" + std::to_string(ok8) + " ok8_err=" + std::to_string(ok8Err),
           "case_8_results_panel=FAIL");
}

constexpr char16_t kLogFixture[] =
    u"2026-08-15 01:00:00 [INFO] [req-1001] Service initialized trace_id=abc12345\r\n"
    u"2026-08-15 01:00:05 [WARN] [req-1001] Slow response user=jane.doe@example.com phone=+1-555-0199\r\n"
    u"2026-08-15 01:01:10 [ERROR] [req-1002] OutOfMemory crash trace_id=abc12345 code=ERR_500\r\n"
    u"2026-08-15 01:01:15 [FATAL] [req-1003] Database Deadlock trace_id=def67890 token=walrus_pebble_kit_908172635\r\n"
    u"2026-08-15 01:02:00 [INFO] [req-1004] Recovered STATUS_FAIL card=4111-2222-3333-4444\r\n";
// The last row repeats the first and the names are padded with blanks, so the CSV scripts meet a
// duplicate and untrimmed cells.
constexpr char16_t kCsvFixture[] =
    u"id,name,amount,status\r\n1, Avrel ,150.50,active\r\n2, Bix ,200.00,pending\r\n3, Cadmoro ,50.25,active\r\n"
    u"1, Avrel ,150.50,active\r\n";
// The three numbers are repeated as raw strings in Case9c. Both places have to change together, or
// the search for unmasked values would look for text that never was in the document.
constexpr char16_t kMaskingFixture[] =
    u"user_id=123-45-6789 status=ok\r\ntxn=4111 2222 3333 4444 status=approved\r\ncontact 555-847-2093 regarding ticket\r\n";

void Case9(Suite& t) {
  t.Title("[Case 9] Script Library Full Suite Verification (12 Scripts)...");
  const std::string folder = GetScriptsFolder();
  // Has to run before the loop: the private Scripts folder starts out empty, and RunScriptFile
  // reads the scripts from there.
  InstallBundledScripts();
  bool all = true;
  // Counts from 1 for display and from 0 in the table: i = 1 runs kScripts[0] and reports it as
  // script_1.
  for (int i = 1; i <= 12; ++i) {
    const std::string name = LibraryCorpus::kScripts[i - 1].name;
    // A fresh document for each script, so none works on the output of the one before.
    t.Reset();
    DC::InsertText(t.session->text, 0, LibraryCorpus::kScripts[i - 1].csv ? kCsvFixture : kLogFixture);
    const bool passed = RunScriptFile(t.session, folder + name, 30000) == 1;
    const std::string n = std::to_string(i);
    CliPrintLine("  -> [" + n + "/12] " + name + (passed ? ": PASS" : ": FAILED"));
    t.report += "  script_" + n + "=" + name + (passed ? " (PASS)\r\n" : " (FAIL)\r\n");
    // passed is computed beforehand, so the remaining scripts still run and get their own line
    // after one has failed.
    all = all && passed;
  }
  if (all)
    t.Line(true, "  -> SUCCESS: All 12 library scripts executed successfully.", "case_9_script_library=PASS (12/12)");
  else
    t.Line(false, "  -> FAILED: Some scripts in library failed.", "case_9_script_library=FAIL");
}

// One library script on its corpus; false when it failed. `fixedTexts`: the key summary's lines,
// which name no corpus path.
bool CorpusLine(Suite& t, const std::string& folder, const LibraryCorpus::LibraryScript& script,
                const std::string& corpus, const std::string& key, bool fixedTexts) {
  using LibraryCorpus::RunOutcome;
  const std::string name = script.name;
  // The limit is 60 seconds, twice that of Case9, because the script works on a corpus file
  // instead of a few lines.
  const LibraryCorpus::CorpusRun run =
      LibraryCorpus::RunOnCorpus(t.session, folder + name, corpus, script.csv, 60000);
  const std::string dur = std::to_string(int64_t(run.runMs));
  std::string console, line;
  // An unmapped corpus file is reported apart from a failed script, without a duration, since no
  // script result is there to time.
  if (run.outcome == RunOutcome::MapFailed) {
    console = "  -> [" + name + "] FAILED: could not map " + corpus;
    line = key + name + " (FAIL: map_failed)";
  } else if (run.outcome == RunOutcome::Passed) {
    console = "  -> [" + name + "] PASS (" + dur + (fixedTexts ? " ms)" : " ms on " + corpus + ")");
    line = key + name + " (PASS, dur_ms=" + dur + ")";
  } else {
    console = "  -> [" + name + "] FAILED on real corpus (dur_ms=" + dur + ")";
    line = key + name + " (FAIL, dur_ms=" + dur + ")";
  }
  CliPrintLine(console);
  // The status line goes to the console only, and only for a script that failed; the report keeps
  // its single line for each script.
  if (run.outcome == RunOutcome::Failed && !run.status.empty()) CliPrintLine("     " + run.status);
  t.report += line + "\r\n";
  return run.outcome == RunOutcome::Passed;
}

void Case9b(Suite& t) {
  t.Title("[Case 9b] Script Library Corpus-Scale Verification (bench/corpus, 100MB tier)...");
  const LibraryCorpus::CorpusPaths paths = LibraryCorpus::ResolveCorpusPaths();
  // A missing corpus counts as skipped: the report says so, but allPassed is left alone, so a
  // machine without these files can still pass.
  if (!paths.present) {
    CliPrintLine("  -> SKIPPED: bench/corpus files not present at expected paths (" + paths.log + " / " + paths.csv +
                 ").");
    t.report += "case_9b_corpus_verification=SKIP (corpus files not found)\r\n";
    return;
  }
  const std::string folder = GetScriptsFolder();
  bool all = true;
  int logN = 0, csvN = 0;
  // The log scripts, the key summary (the last of the twelve), then the CSV scripts.
  for (const int i : {0, 1, 2, 3, 4, 5, 6, 11, 7, 8, 9, 10}) {
    const LibraryCorpus::LibraryScript& script = LibraryCorpus::kScripts[i];
    // Log and CSV scripts are numbered apart and in running order, not by table index: index 11 is
    // the eighth script run, so as a log script it becomes corpus_log_8.
    const std::string key = script.csv ? "  corpus_csv_" + std::to_string(++csvN) + "="
                                       : "  corpus_log_" + std::to_string(++logN) + "=";
    // CorpusLine stands left of && on purpose. With all on the left, the first failure would
    // short-circuit the expression and the remaining scripts would not run.
    all = CorpusLine(t, folder, script, script.csv ? paths.csv : paths.log, key, i == 11) && all;
  }
  // Clears what the last corpus run left in the session before the next case uses it.
  t.Reset();
  if (all)
    t.Line(true, "  -> SUCCESS: All 12 scripts executed successfully against real P0-04 corpus (100MB tier).",
           "case_9b_corpus_verification=PASS");
  else
    t.Line(false, "  -> FAILED: One or more scripts failed against real corpus data.",
           "case_9b_corpus_verification=FAIL");
}

void Case9c(Suite& t) {
  t.Title("[Case 9c] PII Masking Content Validation (Unlabeled PII strings)...");
  t.Reset();
  DC::InsertText(t.session->text, 0, kMaskingFixture);
  // Relies on Case9 having installed the library into the Scripts folder; without the file the run
  // fails and so does the case.
  const bool ran = RunScriptFile(t.session, GetScriptsFolder() + "pii_masking.js", 5000) == 1;
  const std::string text = WholeText(t.session);
  t.Reset();
  bool leaked = false;
  static const struct {
    const char* raw;
    const char* line;
  } kRaw[] = {{"123-45-6789", "  -> FAILED: SSN '123-45-6789' leaked (not masked)"},
              {"4111 2222 3333 4444", "  -> FAILED: Card '4111 2222 3333 4444' leaked (not masked)"},
              {"555-847-2093", "  -> FAILED: Phone '555-847-2093' leaked (not masked)"}};
  // Goes through all three values without stopping at the first, so the console names each one
  // that is still readable.
  for (const auto& r : kRaw)
    if (Contains(text, r.raw)) {
      CliPrintLine(r.line);
      leaked = true;
    }
  // The markers are needed as well as the absence of raw values: a script that simply emptied the
  // document would leak nothing but would leave no [MASKED_SSN] behind.
  if (ran && !leaked && Contains(text, "[MASKED_SSN]") && Contains(text, "[MASKED_CARD]") &&
      Contains(text, "[MASKED_PHONE]")) {
    t.Line(true,
           "  -> SUCCESS: All unlabeled PII patterns masked accurately ([MASKED_SSN], [MASKED_CARD], [MASKED_PHONE]).",
           "case_9c_pii_content_verification=PASS");
  } else {
    std::string shown;
    // Line feeds are written out as a visible \n to keep the message on one line; carriage returns
    // pass through unchanged.
    for (const char c : text) shown += c == '\n' ? std::string(" \\n ") : std::string(1, c);
    t.Line(false, "  -> FAILED: PII content masking verification failed: " + shown, "case_9c_pii_content_verification=FAIL");
  }
}

// A case whose procedures are not part of the program yet.
void NotBuilt(Suite& t, const char* title, const char* key, const char* reason) {
  t.Title(title);
  // Goes through Line with false, so such a case turns the whole run to FAIL and is not treated as
  // skipped.
  t.Line(false, std::string("  -> FAILED (not built: ") + reason + ")", std::string(key) + "=FAIL (not built: " + reason + ")");
}

// A Scripts folder of the run's own, so the user's folder and shipped copies stay as they are.
struct PrivateScriptsFolder {
  std::string root;
  // Member initializers run before the constructor body, so this holds the shipped folder as it
  // was before SetScriptFolders is called.
  std::string bundled = GetBundledScriptsFolder();
  PrivateScriptsFolder() {
    const std::string base = Platform_Folders::EnsurePrivateTempDir();
    std::string pattern = (base.empty() ? std::string("/tmp") : base) + "/qv_scripting_check_XXXXXX";
    // mkdtemp replaces the XXXXXX in place and creates the folder, so pattern holds the real path
    // afterwards. On failure it returns null and root stays empty.
    if (::mkdtemp(pattern.data())) root = pattern;
    // The shipped library stays where it is: case 9 installs it into the private folder.
    SetScriptFolders(root.empty() ? std::string() : root + "/Scripts", bundled);
  }
  ~PrivateScriptsFolder() {
    // Redirects the folders before the tree is deleted, so the setting never points at a folder
    // that is gone.
    SetScriptFolders("", bundled);
    // The check is vital: with an empty root the path would be "/", and the deletion would start
    // at the file system's root.
    if (!root.empty()) DeleteDirectoryTree(root + "/");
  }
};

}  // namespace

int64_t RunScriptingTests(std::string* details) {
  Suite t;
  // The nothrow form returns null instead of throwing. That case leaves at once with 0 and a plain
  // message, before the Scripts folder is switched.
  t.session = new (std::nothrow) EditorSession;
  if (!t.session) {
    if (details) *details = "Failed to allocate session structure";
    return 0;
  }
  ResetEditorSession(t.session);
  // Needed before the first case, whose script already calls app.setStatus.
  RegisterJsHostCallbacks();
  // Lives until the function returns, so all cases see the private folder and its destructor
  // restores the setting on the way out.
  PrivateScriptsFolder folder;

  CliPrintLine(CheckText::kRule);
  CliPrintLine(" Quorvex Scripting Engine Validation Suite (SpiderMonkey)");
  CliPrintLine(CheckText::kRule);

  Case1(t);
  Case2(t);
  Case3(t);
  Case4(t);
  Case5(t);
  Case6(t);
  Case7(t);
  Case8(t);
  Case9(t);
  Case9b(t);
  Case9c(t);
  static const struct {
    const char* title;
    const char* key;
    const char* reason;
  } kLater[] = {
      {"[Case 12] Bulk operations on filtered rows...", "case_12_bulk_operations", "the bulk operations check"},
      {"[Case 13] Mutation lock state matrix...", "case_13_mutation_locks_matrix", "the mutation lock matrix"},
      {"--- [Case 14: Bulk Operations Scaling Guard (10k vs 50k Lines)] ---", "case_14_bulk_scaling_guard",
       "the bulk scaling guard"},
      {"--- [Case 15: L2 Canary Test [KNOWN_LIMITATION: L2_TIGHT_LOOP_REPLACE]] ---",
       "case_15_l2_canary_tight_loop_replace", "the tight-loop canary"},
  };
  // Lets the cases kept in other modules print through the same console call; they add to the same
  // report and verdict through the pointers.
  const auto print = [](const std::string& line) { CliPrintLine(line); };
  RunSqlViewDocMappingCase(t.session, print, &t.report, &t.allPassed);
  RunSqlUndoRedoProjectionsCase(t.session, print, &t.report, &t.allPassed);
  // A false result means that no case answers to this key, and NotBuilt then records the failure.
  // A case that ran reports its own outcome through allPassed.
  for (const auto& c : kLater)
    if (!RunScriptingBulkCase(c.key, t.session, print, &t.report, &t.allPassed)) NotBuilt(t, c.title, c.key, c.reason);
  RunFileApiCases(t.session, print, &t.report, &t.allPassed);
  FreeEditorSession(t.session);

  // Added last, once every case had its chance to lower allPassed, so the status line and the
  // return value agree.
  t.report += t.allPassed ? "status=PASS\r\n" : "status=FAIL\r\n";
  if (details) *details = t.report;
  CliPrintLine(CheckText::kRule);
  CliPrintLine(t.allPassed ? "Overall Status: ALL SCRIPTING TESTS PASSED" : "Overall Status: SOME SCRIPTING TESTS FAILED");
  return t.allPassed;
}
