// The find core route group; see find_route_checks.h.
#include "selfcheck/stability/find/find_route_checks.h"

#include <functional>
#include <string>
#include <utility>

#include "core/buffer/piece_table.h"
#include "core/document/session/editor_session.h"
#include "tabular/state/table_state.h"
#include "core/document/find_hooks.h"
#include "core/work/background_op.h"
#include "search/editor/filter/line_filter.h"
#include "search/editor/find/find_bar_slots.h"
#include "search/editor/results/async_find.h"
#include "selfcheck/stability/stability_suite_run.h"
#include "shell/startup/session_registry.h"
#include "tabular/editor/grid/csv_table_mode.h"
#include "view/carets/caret_position.h"
#include "view/carets/selections.h"
#include "view/find/find_scope.h"
#include "view/open/session_text_range.h"
#include "view/rows/row_mappings.h"
#include "search/state/line_filter_state.h"
#include "search/state/find_texts_state.h"
#include "view/state/rect_selection_state.h"
#include "view/state/caret_state.h"

namespace {

// Limits the steps, not the time, that BackgroundFind gives a search before it counts as stuck.
constexpr int kAsyncGuardSteps = 6000;

// Holds the run by reference and asks for the active session again on each use, since a command
// may have changed it. Methods that read the selection treat a missing session as an empty one.
struct Routes {
  StabilitySuiteRun& run;

  EditorSession* Active() const { return SessionManager::GetActiveSession(run.tab); }

  // Activates the test session, empties it and inserts the fixture; `placeCaret` also drops any
  // selection and puts the caret at 0.
  EditorSession* Fresh(const std::u16string& fixture, bool clearSelection = true, bool placeCaret = true) {
    // Comes first because the reset works on the active session while the insert goes to
    // run.session. Both have to be the same one, or the fixture would land in a document that was
    // not emptied.
    SessionManager::ActivateSession(run.tab, run.session);
    ResetSessionToNewDocument(Active());
    Document_Core::InsertText(run.session->text, 0, fixture);
    EditorSession* s = Active();
    if (s && clearSelection) {
      ClearSelectionAtCaret(s);
      CollapseRectSelectionToCaret(s);
      if (placeCaret) SetSessionCaretFromPos(0, s);
    }
    return s;
  }
  void Search(const std::u16string& text) {
    SessionFindTexts& f = FindTextsOf(run.session);
    f.SearchText = text;
    // Options left from an earlier search would change what matches, so all three are switched off
    // together with the new text.
    f.matchCase = f.wholeWord = f.regex = 0;
    ++f.findRevision;
  }
  std::u16string Selected() {
    EditorSession* s = Active();
    if (!s) return {};
    const int64_t start = GetSelectionStart(s);
    return GetSessionTextRange(s, start, GetSelectionEnd(s) - start);
  }
  int64_t SelectionLength() {
    EditorSession* s = Active();
    return s ? GetSelectionEnd(s) - GetSelectionStart(s) : 0;
  }
  // The three selection steps shared by the synchronous and the background find; stops at the
  // first failure.
  void ExpectSelected(const std::u16string& want, const char* none, const char* empty, const char* wrong) {
    // The order separates three faults: no selection at all, a selection of length 0, and one over
    // the wrong text. Each is reported only if those before it did not apply.
    if (!CaretOf(run.session).hasStreamSelection) run.Fail(none);
    else if (SelectionLength() <= 0) run.Fail(empty);
    else if (Selected() != want) run.Fail(wrong);
  }
};

void SyncFindNext(Routes& r) {
  r.run.Log("Point 14: Find core route sync");
  // The caret is at 0 and the match on the second line, so the search has to move forward and
  // select it.
  r.Fresh(u"sync probe start\nneedle_sync\nsync probe end");
  r.Search(u"needle_sync");
  G_FindScope = kFindInDocument;
  if (!Hook_ExecuteFindNext(r.Active())) {
    r.run.Fail("Find core route: ExecuteFindNext sync probe failed.");
    return;
  }
  r.ExpectSelected(u"needle_sync", "Find core route: ExecuteFindNext did not produce selection.",
                   "Find core route: ExecuteFindNext selected empty range.",
                   "Find core route: ExecuteFindNext selected unexpected text.");
}

void CsvGridFindNext(Routes& r) {
  TableState& t = TableModeOf(r.run.session);
  // One array of pointers serves both saving and restoring, so the two loops cannot get out of
  // step. A field added here also needs saved and both loop limits enlarged.
  int64_t* const fields[] = {&t.CsvTableMode, &t.CsvGridView,    &t.CsvCursorRow,
                             &t.CsvCursorColumn, &t.CsvAnchorRow, &t.CsvAnchorColumn};
  int64_t saved[6];
  for (int i = 0; i < 6; ++i) saved[i] = *fields[i];
  EditorSession* s = r.Fresh(u"id,name\n1,alpha\n2,needle_csv_anchor");
  t.CsvTableMode = t.CsvGridView = 1;
  // Cursor and anchor start in column 0 while the match is in column 1, so a cursor that did not
  // follow the match, or an anchor left behind, can be told from a correct result.
  t.CsvCursorRow = t.CsvCursorColumn = 0;
  if (s) SetCsvCellSelectionAnchor(s, 0, 0);
  r.Search(u"needle_csv_anchor");
  G_FindScope = kFindInDocument;
  if (!Hook_ExecuteFindNext(s)) r.run.Fail("CSV grid Find Next anchor regression: find failed.");
  else if (t.CsvCursorColumn != 1)
    r.run.Fail("CSV grid Find Next anchor regression: selected column did not follow match.");
  else if (t.CsvAnchorRow != t.CsvCursorRow || t.CsvAnchorColumn != t.CsvCursorColumn)
    r.run.Fail("CSV grid Find Next anchor regression: anchor was not reset to current cell.");
  // The chain above has no return, so the table state is put back whatever the outcome.
  for (int i = 0; i < 6; ++i) *fields[i] = saved[i];
}

std::u16string AsyncFixture() {
  std::u16string text;
  for (int i = 0; i < 900; ++i) {
    if (i > 0) text += u'\n';
    const std::string line = i == 713 ? "find_async_route needle_async" : "find_async_route line_" + std::to_string(i);
    text.append(line.begin(), line.end());
  }
  return text;
}

void BackgroundFind(Routes& r) {
  EditorSession* s = r.Fresh(AsyncFixture());
  r.Search(u"needle_async");
  G_FindScope = kFindInDocument;
  if (!Hook_BeginAsyncFind(s, 0, 0)) {
    r.run.Fail("Find core route: BeginAsyncFind async probe failed.");
    return;
  }
  // The check performs the steps itself instead of waiting for events. The loop ends when the
  // search is no longer active or the guard is used up.
  for (int steps = 0; G_AsyncFindState.active && steps < kAsyncGuardSteps; ++steps) RunBackgroundOpStep(r.Active());
  if (G_AsyncFindState.active) {
    r.run.Fail("Find core route: async probe did not finalize in guard.");
    // The cancel flag is set before the finish, so the stuck search is closed as cancelled and
    // does not stay active during the checks that follow.
    G_AsyncFindState.cancel = 1;
    Hook_FinishAsyncFind(r.Active());
    return;
  }
  r.ExpectSelected(u"needle_async", "Find core route: async probe completed without selection.",
                   "Find core route: async probe selected empty range.",
                   "Find core route: async probe selected unexpected text.");
}

void LatestWins(Routes& r) {
  EditorSession* s = r.Fresh(u"alpha needle omega", true, false);
  r.Search(u"needle");
  if (!Hook_BeginAsyncFind(s, 0, 0)) {
    r.run.Fail("Latest-wins test: BeginAsyncFind failed.");
    return;
  }
  // The search is not stepped; its state is filled in by hand as a finished one with a match.
  // Position 6 is where "needle" starts in "alpha needle omega", so the selection would be a valid
  // one if it were applied.
  G_AsyncFindState.found = 1;
  G_AsyncFindState.matchPosition = 6;
  G_AsyncFindState.done = 1;
  // Starting and ending another operation makes the find no longer the latest one. The finish
  // below must therefore drop its match and leave no selection, stream or rectangular.
  EndBackgroundOp(BeginBackgroundOp(kOpFindInFiles));
  Hook_FinishAsyncFind(r.Active());
  EditorSession* a = r.Active();
  if (CaretOf(r.run.session).hasStreamSelection || (a && HasRectSelection(a))) {
    r.run.Fail("Latest-wins test: stale async find finalize applied selection.");
    if (a) {
      // Removes the wrongly applied selection, so that this failure does not carry over into the
      // next check.
      ClearSelectionAtCaret(a);
      CollapseRectSelectionToCaret(a);
    }
  }
}

void LineRange(Routes& r) {
  SessionManager::ActivateSession(r.run.tab, r.run.session);
  ResetSessionToNewDocument(r.Active());
  EditorSession* s = r.Active();
  // The line filter and the table mode are switched off before the text goes in, so the check runs
  // on plain document lines.
  SetFilterAsYouType(s, 0);
  if (TableModeOf(r.run.session).CsvTableMode) ToggleCsvTableMode(s);
  Document_Core::InsertText(r.run.session->text, 0, u"l0\nhit one\nskip\nhit two");
  r.Search(u"hit");
  FindTextsOf(r.run.session).ReplaceText = u"X";
  G_FindScope = kFindInLineRange;
  G_FindLineRangeFirst = 2;
  G_FindLineRangeLast = 3;
  // The steps run in a lambda so that the first failure can leave them early and the scope is
  // still set back afterwards.
  [&] {
    int64_t start = 0, end = 0;
    if (!GetFindScopeTextRange(s, &start, &end) || end <= start) return r.run.Fail("Line-range scope resolve failed.");
    int64_t at = 0, length = 0;
    if (!Hook_FindMatchInSession(s, 1, 0, 1, &at, &length)) return r.run.Fail("Line-range find failed.");
    if (GetSessionLineFromPos(s, at) != 1) return r.run.Fail("Line-range find returned wrong line.");
    if (!Hook_ReplaceAllInDocument()) return r.run.Fail("Line-range replace-all returned failure.");
    const std::u16string text = Document_Core::GetText(r.run.session->text, 0, GetSessionTextLength(r.Active()));
    if (text != u"l0\nX one\nskip\nhit two") r.run.Fail("Line-range replace-all text mismatch.");
  }();
  // G_FindScope is global; left on the line range, it would also limit later searches.
  G_FindScope = kFindInDocument;
}

void FilterAsYouType(Routes& r) {
  r.Fresh(u"INFO\nERROR one\nWARN\nERROR two", false);
  r.Search(u"ERROR");
  // The setting is switched on before the filter is applied by hand, since nothing is typed here
  // that would trigger it.
  SetFilterAsYouType(r.Active(), 1);
  ApplyLineFilter(r.Active(), 1);
  EditorSession* s = r.Active();
  // A missing session counts as 0 visible lines and fails the check as well. Rows count from 0, so
  // the two ERROR lines are rows 1 and 3, and row 0 must be hidden.
  if ((s ? LineFilterOf(s).visibleCount : 0) != 2) r.run.Fail("Filter-as-you-type visible count mismatch.");
  if (IsLineVisibleInFilter(s, 0)) r.run.Fail("Filter-as-you-type should hide non-matching rows.");
  if (!IsLineVisibleInFilter(s, 1) || !IsLineVisibleInFilter(s, 3))
    r.run.Fail("Filter-as-you-type should keep matching rows visible.");
  SetFilterAsYouType(r.Active(), 0);
}

}  // namespace

void RunFindRouteChecks(StabilitySuiteRun& run) {
  // The checks set the session's find fields themselves: a find bar beside them (a main window)
  // must not read its own fields over them, so it is left out until they end.
  const std::function<void(EditorSession*)> readBar = std::exchange(G_FindBarSlots.readOptions, nullptr);
  Routes r{run};
  SyncFindNext(r);
  CsvGridFindNext(r);
  BackgroundFind(r);
  LatestWins(r);
  LineRange(r);
  FilterAsYouType(r);
  // Put back after the last check. The checks return only from their own functions, so a failed
  // one does not skip this line.
  G_FindBarSlots.readOptions = readBar;
}
