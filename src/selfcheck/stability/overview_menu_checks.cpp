// The overview rail and menu dispatch groups; see overview_menu_checks.h.
#include "selfcheck/stability/overview_menu_checks.h"

#include <algorithm>
#include <string>

#include "core/buffer/piece_table.h"
#include "core/document/session/editor_session.h"
#include "core/document/background/progress_records.h"
#include "core/work/background_op.h"
#include "search/diff/diff_hunks.h"
#include "search/editor/find/find_options.h"
#include "search/editor/results/find_all.h"
#include "search/editor/results/search_panel.h"
#include "selfcheck/stability/runner/saved_editor_state.h"
#include "selfcheck/stability/stability_suite_run.h"
#include "shell/commands/command_dispatcher.h"
#include "shell/commands/command_states.h"
#include "shell/startup/session_registry.h"
#include "shell/window/panel_visibility.h"
#include "view/chrome/scroll_overview.h"
#include "view/find/find_scope.h"
#include "view/rows/word_wrap.h"
#include "view/state/view_metrics.h"
#include "view/wiring/view_calls.h"
#include "view/wiring/view_settings.h"
#include "search/state/find_marks_state.h"
#include "search/state/find_texts_state.h"

namespace {

// Builds a known log, search hits and diff hunks, has the scroll bars redrawn, and judges the
// overview rail by how many of its buckets are marked. The marks are then made to vanish and
// return by changing wrap mode and tab while the data behind them stays, which separates clearing
// the buckets from losing the results. The menu group sets find and wrap globals, runs commands by
// id and reads the same globals back. Both groups begin by emptying the test session and leave
// most globals changed; only the background kind and filter progress are put back here.
std::u16string LogFixture() {
  std::u16string text;
  for (int i = 0; i < 240; ++i) {
    if (i > 0) text += u'\n';
    std::string line = (i % 11 == 0 ? "ERROR marker line " : "INFO marker line ") + std::to_string(i);
    text.append(line.begin(), line.end());
  }
  return text;
}

// Gives both sides of the diff the same lines, so the marks fall in the same place whichever side
// the session is taken for.
DiffHunk Hunk(int64_t start, int64_t end, int64_t changes, int64_t row) {
  DiffHunk h;
  h.aStart = h.bStart = h.firstChangedA = h.firstChangedB = h.anchorLine = start;
  h.aEnd = h.bEnd = end;
  h.changes = changes;
  h.resultRow = row;
  return h;
}

void Refresh(EditorSession* s) {
  UpdateVerticalScrollBars();
  UpdateScrollBars(s, 1);
}

// The two tests are not opposites: clearing must leave no mark of any kind, and restoring must
// bring back all three, so a partial result fails either way.
bool AnyMark(const OverviewRailCounts& c) { return c.search > 0 || c.diff > 0 || c.activeDiff > 0; }
bool AllMarks(const OverviewRailCounts& c) { return c.search > 0 && c.diff > 0 && c.activeDiff > 0; }

void EmptyInto(StabilitySuiteRun& run, EditorSession* s) {
  SessionManager::ActivateSession(run.tab, s);
  ResetSessionToNewDocument(SessionManager::GetActiveSession(run.tab));
}

}  // namespace

// Counts buckets with a nonzero byte, not matches: two hits that fall into one bucket count once.
// Callers therefore test for more than zero, not for an exact number.
OverviewRailCounts CountOverviewRailMarkers() {
  const ScrollOverview& o = G_ScrollOverview;
  const auto marked = [](const std::vector<uint8_t>& v) { return int64_t(std::count_if(v.begin(), v.end(), [](uint8_t b) { return b != 0; })); };
  return {marked(o.search), marked(o.diff), marked(o.activeDiff), G_ScrollProgressPercent.load()};
}

void RunScrollOverviewChecks(StabilitySuiteRun& run) {
  run.Log("Point 16d: Scrollbar overview");
  // Also clears the run's flag for this group. It does not stop the group; a caller that cannot go
  // on returns by itself.
  const auto fail = [&run](const char* text) {
    run.Fail(text);
    run.scrollbarOverviewFlag = 0;
  };
  EmptyInto(run, run.session);
  EditorSession* s = SessionManager::GetActiveSession(run.tab);
  if (!s) {
    fail("Overview rail: active session missing.");
    return;
  }
  // While the find bar shows, the rail also marks the in-document matches of the session's find
  // text: one an earlier group left ("ERROR" of the find routes) would match the fixture's ERROR
  // lines and keep marks after the results are cleared. The suite's restore step puts it back.
  FindTextsOf(s).SearchText.clear();
  FindMarksOf(s).matchesByLine.clear();
  ++FindTextsOf(s).findRevision;
  Document_Core::InsertText(s->text, 0, LogFixture());
  // The path is set before G_DiffPathA copies it below, which ties the hunks to this session.
  s->path = run.Path("overview_source.log");
  ClearResultsForNewOperation();
  const int64_t tabIndex = SessionListIndex(s);
  for (int64_t line : {22, 180}) AddSessionMatchResult(s, tabIndex, LineColToSessionPos(s, line, 0), 5, u"ERROR marker", 0);
  ClearDiffHunks();
  G_DiffPathA = s->path;
  G_DiffPathB = run.Path("overview_target.log");
  G_DiffHunks = {Hunk(30, 31, 2, 0), Hunk(150, 152, 3, 1)};
  G_CurrentDiffHunk = 0;
  G_FindBarVisible = 1;
  RequestStatusRefresh();
  Refresh(s);
  OverviewRailCounts c = CountOverviewRailMarkers();
  if (c.search <= 0) fail("Overview rail search markers missing.");
  if (c.diff <= 0) fail("Overview rail diff markers missing.");
  if (c.activeDiff <= 0) fail("Overview rail active-diff marker missing.");

  // The results and hunks are left alone under wrap, so going back to mode 0 and refreshing must
  // be enough to bring all three marks back.
  SetWordWrapMode(s, 2);
  Refresh(s);
  if (AnyMark(CountOverviewRailMarkers())) fail("Overview rail wrap-mode invalidation did not clear buckets.");
  SetWordWrapMode(s, 0);
  Refresh(s);
  if (!AllMarks(CountOverviewRailMarkers())) fail("Overview rail no-wrap restoration did not rebuild buckets.");

  // The second session has no hits, and its path is neither of the two diff paths, so its rail
  // must be empty although the global results and hunks still exist.
  if (EditorSession* other = SessionManager::NewSession(run.tab)) {
    EmptyInto(run, other);
    other->path = run.Path("overview_other.log");
    Refresh(other);
    if (AnyMark(CountOverviewRailMarkers()))
      fail("Overview rail tab-switch test did not clear markers for unrelated session.");
    SessionManager::ActivateSession(run.tab, s);
    Refresh(s);
    if (!AllMarks(CountOverviewRailMarkers())) fail("Overview rail tab-switch test did not restore active-session markers.");
    // Destroyed only if it is still in the session list. The first session is activated again
    // afterwards, so the rest of the check does not depend on which tab the removal left active.
    if (SessionListIndex(other) >= 0) DestroyEditorSession(other);
    SessionManager::ActivateSession(run.tab, s);
  } else {
    fail("Overview rail tab-switch test could not create secondary session.");
  }

  ClearResultsForNewOperation();
  UpdateScrollBars(s, 1);
  // AnyMark counts diff buckets too, so clearing the results is expected to take the hunks' marks
  // away as well.
  if (AnyMark(CountOverviewRailMarkers())) fail("Overview rail marker buckets did not clear after search reset.");

  // A line filter reported at 42 %, no worker running: the rail shows its progress.
  const int savedKind = G_RunningBackgroundKind.load();
  const LineFilterProgress savedFilter = G_LineFilterProgress;
  G_RunningBackgroundKind.store(kOpLineFilter);
  G_LineFilterProgress.active = 1;
  G_LineFilterProgress.percent = 42;
  UpdateScrollBars(s, 0);
  // The reading is kept and both globals are put back before the failure is reported, so the
  // pretended filter is gone on either outcome.
  const bool seen = CountOverviewRailMarkers().progress > 0;
  G_RunningBackgroundKind.store(savedKind);
  G_LineFilterProgress = savedFilter;
  UpdateScrollBars(s, 0);
  if (!seen) fail("Overview rail async progress indicator missing.");
}

void RunMenuDispatchChecks(StabilitySuiteRun& run) {
  EmptyInto(run, run.session);
  EditorSession* s = SessionManager::GetActiveSession(run.tab);
  SetWordWrapMode(s, 0);
  G_FindScope = kFindInLineRange;
  G_FindLineRangeFirst = 2;
  G_FindLineRangeLast = 3;
  UpdateCommandStates(s);
  int quit = 0;
  // The new mode is checked only when the command ran, so a command that fails is reported once
  // and not a second time for its missing effect.
  if (!ExecuteCommand(Cmd_WrapByCharacters, &quit))
    run.Fail("Menu dispatch: Wrap Chars command failed through UI route.");
  else if (G_WordWrapMode != 1) run.Fail("Menu dispatch: Wrap Chars command did not update wrap mode.");
  if (!ExecuteCommand(Cmd_NoWrap, &quit))
    run.Fail("Menu dispatch: No Wrap command failed through UI route.");
  else if (G_WordWrapMode != 0) run.Fail("Menu dispatch: No Wrap command did not update wrap mode.");
  if (!ExecuteCommand(Cmd_ClearLineRange, &quit)) {
    run.Fail("Menu dispatch: Clear Line Range command failed through UI route.");
  } else if (G_FindLineRangeFirst != 1 ||
             G_FindLineRangeLast != GetSessionLineCount(SessionManager::GetActiveSession(run.tab)) ||
             G_FindScope != kFindInDocument) {
    run.Fail("Menu dispatch: Clear Line Range command did not reset find scope/range.");
  }
}
