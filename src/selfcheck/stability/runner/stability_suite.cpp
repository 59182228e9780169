// The stability suite's runner; see stability_suite.h.
#include "selfcheck/stability/runner/stability_suite.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "core/document/io/document_open.h"
#include "core/document/session/editor_session.h"
#include "core/document/background/progress_records.h"
#include "core/document/background/worker_events.h"
#include "core/files/path_masks.h"
#include "core/text/text_utf.h"
#include "core/work/background_op.h"
#include "search/diff/side_by_side_diff.h"
#include "search/editor/files/find_in_files.h"
#include "search/editor/filter/line_filter.h"
#include "selfcheck/frame/startup_modes.h"
#include "selfcheck/stability/runner/saved_editor_state.h"
#include "selfcheck/stability/runner/stability_debug_log.h"
#include "selfcheck/stability/runner/suite_pump.h"
#include "selfcheck/stability/runner/suite_report.h"
#include "selfcheck/stability/runner/suite_window.h"
#include "shell/startup/session_registry.h"
#include "shell/startup/ui_stall_stats.h"
#include "tabular/editor/sort/csv_sort_job.h"

namespace {

// Runs the check groups in a throw-away session, between a save and a restore of the editor's
// state. RunStabilitySuiteWith owns the run record, hands it to the groups in turn and builds the
// details text from what they left in it. Once the state is saved there is no early return: a
// failed set-up goes through EndRun, and control still reaches the steps that stop background
// work, restore the state and destroy the run's sessions. Only the skip and the bootstrap failure
// leave before that.
constexpr char kSkipped[] = "Stability suite skipped: async operation is active.";
constexpr char kBootstrapFailed[] = "Stability suite failed: bootstrap session creation returned 0.";

// The address as a decimal number, so that checkpoints in the log can be matched by session
// identity.
std::string Ref(const EditorSession* s) { return std::to_string(reinterpret_cast<uintptr_t>(s)); }

void Log(const std::string& line) { StabilityDebugLog(line); }

// A new private folder under the parent; "" when it cannot be made (`attempted` names it).
std::string MakeScratchFolder(std::string* attempted) {
  const std::string parent = StabilitySuiteParent();
  // mkdtemp overwrites the six X characters in place, so the pattern is a mutable string and is
  // copied to `attempted` before the call. Without a parent the "/nonexistent" prefix only feeds
  // the failure sentence, as the next test stops before mkdtemp.
  std::string pattern = (parent.empty() ? std::string("/nonexistent") : parent) + "/quorvex_stability_suite_XXXXXX";
  *attempted = pattern;
  if (parent.empty() || !::mkdtemp(pattern.data())) return {};
  return pattern;
}

// What still runs is stopped before anything is put back.
void StopWhatStillRuns() {
  if (G_LineFilterProgress.active) {
    CancelLineFilter();
    FinishLineFilter(SuiteActiveSession());
  }
  if (G_CsvSortProgress.active) {
    // The cancel flag goes up before the finish call, so that a sort still under way can see the
    // request by then.
    G_CsvSortProgress.cancel.store(1);
    FinishAsyncCsvSort(nullptr);
  }
  if (IsSideBySideViewActive()) CloseSideBySideDiffView();
  Document_Core::ResetDiffViewState();
  if (IsBackgroundOpRunning()) {
    // The Find in Files token first; an operation of another kind ends all the same.
    if (G_FindInFilesProgress.token > 0) EndBackgroundOp(G_FindInFilesProgress.token);
    if (IsBackgroundOpRunning()) EndBackgroundOp(0);
  }
  ResetFindInFilesState();
}

// Serves the skip, the bootstrap failure and the normal end alike, so a caller that passed null
// for `details` can still read the outcome in G_StabilitySuiteLastError.
void FinishDetails(const std::string& text, std::string* details) {
  G_StabilitySuiteLastError = text;
  if (details) *details = text;
}

}  // namespace

// Only forms names and creates nothing on disk; the groups write the files. It is called once
// scratchFolder is set. The folder names come before their children because those build on them:
// findFiles gives findSub, which gives findC as "findfiles/sub/c.txt".
void StabilitySuiteRun::DeriveFixturePaths() {
  StabilityFixtures& f = fixtures;
  f.encUtf8Bom = Path("enc_utf8_bom.txt");
  f.encUtf16Le = Path("enc_utf16le.txt");
  f.encAnsi = Path("enc_ansi.bin");
  f.roundUtf8 = Path("round_utf8.txt");
  f.roundUtf8Bom = Path("round_utf8_bom.txt");
  f.roundUtf16 = Path("round_utf16.txt");
  f.roundUtf16Be = Path("round_utf16be.txt");
  f.roundAnsi = Path("round_ansi.txt");
  f.savedRecent = Path("saved_recent_case.txt");
  f.macro = Path("macro_v2.tmacro");
  f.findFiles = Path("findfiles");
  f.findA = f.findFiles + "/a.txt";
  f.findB = f.findFiles + "/b.md";
  f.findSub = f.findFiles + "/sub";
  f.findC = f.findSub + "/c.txt";
  f.masks = Path("findfiles_masks");
  f.maskRootTxt = f.masks + "/root.txt";
  f.maskRootLog = f.masks + "/root.log";
  f.maskRootCsv = f.masks + "/root.csv";
  f.maskNodeModules = f.masks + "/node_modules";
  f.maskBlocked = f.maskNodeModules + "/blocked.txt";
  f.maskSub = f.masks + "/sub";
  f.maskNestedCsv = f.maskSub + "/nested.csv";
  f.maskNestedLog = f.maskSub + "/nested.log";
  f.cap = Path("findfiles_cap");
  f.capBig = f.cap + "/cap_big.txt";
  f.diffA = Path("diff_a.txt");
  f.diffB = Path("diff_b.txt");
  f.diffAlignA = Path("diff_align_a.txt");
  f.diffAlignB = Path("diff_align_b.txt");
  f.diffInsertedA = Path("diff_inserted_a.txt");
  f.diffInsertedB = Path("diff_inserted_b.txt");
}

int RunStabilitySuiteWith(const std::vector<StabilityGroupEntry>& groups, const StabilityGroupEntry& toolbar,
                          int interactive, std::string* details) {
  StartStabilityDebugLog();
  Log("RunStabilityRegressionSuite: started");
  StabilitySuiteRun run;
  run.checkpoint = Log;
  G_StabilitySuiteLastError.clear();

  // Tested before ClearBackgroundOpState, so the state of an operation the user has running is
  // left alone. Nothing has been saved or opened yet, so this exit needs no clean-up.
  if (IsBackgroundOpRunning()) {
    if (interactive) ShowSuiteMessage(u"Cancel current async operation first.", SuiteMessageIcon::kWarning);
    FinishDetails(kSkipped, details);
    return 0;
  }
  ClearBackgroundOpState();
  ResetUiStallStats();
  const bool hiddenWindow = OpenSuiteHiddenWindow();
  // Before the main window no tab record is active: the editor's own one serves the run.
  const bool borrowedTab = !G_ActiveTab;
  if (borrowedTab) G_ActiveTab = &G_MainTab;
  TabContext* tab = GetActiveTabContext();
  run.tab = tab;
  // Undoes the window and tab set-up above; shared by the bootstrap failure exit and the normal
  // end.
  auto releaseFrame = [&] {
    if (hiddenWindow) CloseSuiteHiddenWindow();
    // The second test leaves G_ActiveTab alone when another tab record became active during the
    // run.
    if (borrowedTab && G_ActiveTab == &G_MainTab) {
      // A session that is no longer in the list has been destroyed, so the tab must not keep its
      // pointer after the run.
      if (SessionListIndex(G_MainTab.activeSession) < 0) G_MainTab.activeSession = nullptr;
      G_ActiveTab = nullptr;
    }
  };

  Log("Point 1: checking bootstrapSession");
  EditorSession* bootstrap = SessionManager::GetActiveSession(tab);
  Log("Point 2: bootstrapSession = " + Ref(bootstrap));
  bool bootstrapCreated = false;
  if (!bootstrap) {
    bootstrap = SessionManager::NewSession(tab);
    Log("Point 3: created bootstrapSession = " + Ref(bootstrap));
    if (!bootstrap) {
      FinishDetails(kBootstrapFailed, details);
      releaseFrame();
      return 0;
    }
    // Remembered for the end: the view fields of a session made here are not put back, and the
    // session itself is destroyed.
    bootstrapCreated = true;
  }
  Log("Point 4: originalSession");
  EditorSession* original = SessionManager::GetActiveSession(tab);
  Log("DEBUG: *originalSession = " + Ref(original) +
      ", SessionManager::GetActiveSession() = " + Ref(SessionManager::GetActiveSession(nullptr)));
  // Taken before the test session exists and before any group runs, so the record holds none of
  // the run's own values.
  const SavedEditorState saved = SaveEditorState(original, Log);
  // A copy, not a reference: the sweep at the end compares the list as it is then with this one to
  // find the sessions opened in between.
  const std::vector<EditorSession*> sessionsBefore = G_SessionList;

  Log("Point 9: creating testSession");
  run.session = SessionManager::NewSession(tab);
  Log("Point 10: testSession created = " + Ref(run.session));
  if (!run.session) {
    run.EndRun("CreateEditorSession failed for stability suite.");
  } else {
    Log("Point 11: activating testSession");
    SessionManager::ActivateSession(tab, run.session);
    Log("Point 12: starting new document");
    ResetSessionToNewDocument(SuiteActiveSession());
    Log("Point 13: new document started");
    // The visible-lines check needs the main window; the suite runs before it exists.
    Log("Point 13a: creating temp directory");
    std::string attempted;
    run.scratchFolder = MakeScratchFolder(&attempted);
    if (run.scratchFolder.empty()) run.EndRun("CreateDirectory failed: " + attempted);
    else run.DeriveFixturePaths();
  }
  for (const StabilityGroupEntry& entry : groups) {
    // Tested before each entry, so a set-up failure runs no group at all, and a group that ends
    // the run still finishes its own function first.
    if (run.ended) break;
    RunStabilityGroupEntry(entry, run);
  }

  Log("Point 20: reached suite_restore, ok=" + std::to_string(run.ok));
  StopWhatStillRuns();
  // Deleted only after the stop above, since background work could still be using the fixtures
  // until then.
  if (!run.scratchFolder.empty()) DeleteDirectoryTree(run.scratchFolder);
  RestoreFindAndEncoding(saved, original, run.session);
  // Stands outside the loop, so it runs even when `ended` is set. Its failures still reach the
  // text and the result, which are read further down.
  RunStabilityGroupEntry(toolbar, run);
  RestoreMarkdownPreviewWrap(saved);
  RestoreSearchResults(saved, run.session);
  // The original session is active again before the run's own sessions go.
  if (SessionListIndex(original) >= 0) {
    SessionManager::ActivateSession(tab, original);
    if (!bootstrapCreated) RestoreViewFields(saved, original);
  }
  // Every session the run opened goes: its own, and those its groups opened (a diff hunk opens
  // its file in a tab of its own).
  for (EditorSession* s : std::vector<EditorSession*>(G_SessionList))
    if (s != original && std::find(sessionsBefore.begin(), sessionsBefore.end(), s) == sessionsBefore.end())
      DestroyEditorSession(s);
  // The loop above may have destroyed both sessions, so the pointers are dropped before anything
  // else can use them.
  run.session = run.extraSession = nullptr;
  RestoreBarsAndRecent(saved);

  // A copy: the closing lines are added to it, while the message box below shows run.failureText
  // with the failures alone.
  std::string text = run.failureText;
  text += StabilityStatusLines(run);
  text += StabilityBuildLine();
  text += StabilityTelemetryLine();
  FinishDetails(text, details);
  if (interactive) {
    if (run.ok) ShowSuiteMessage(u"RunStabilityRegressionSuite: OK", SuiteMessageIcon::kInfo);
    else
      ShowSuiteMessage(u"RunStabilityRegressionSuite: FAILED\r\n" + Utf8ToUtf16(run.failureText),
                       SuiteMessageIcon::kError);
  }
  // The sweep spared this session, so one made only for the run goes here. It must go before
  // releaseFrame, which checks the tab's session pointer against the list and clears it when the
  // session is gone.
  if (bootstrapCreated && SessionListIndex(original) >= 0) DestroyEditorSession(original);
  releaseFrame();
  return run.ok;
}

int RunStabilityRegressionSuite(int interactive, std::string* details) {
  return RunStabilitySuiteWith(StabilityGroupEntries(), StabilityToolbarEntry(), interactive, details);
}
