// The session group; see session_checks.h.
#include "selfcheck/stability/sessions/session_checks.h"

#include <filesystem>
#include <iterator>
#include <string>
#include <system_error>

#include "core/buffer/piece_table.h"
#include "core/document/io/document_open.h"
#include "core/document/session/editor_session.h"
#include "tabular/state/table_state.h"
#include "core/document/recent_files.h"
#include "selfcheck/stability/runner/saved_editor_state.h"
#include "selfcheck/stability/runner/suite_pump.h"
#include "selfcheck/stability/stability_suite_run.h"
#include "shell/startup/session_registry.h"
#include "view/carets/pointer_selection.h"
#include "view/carets/selections.h"
#include "view/rows/split_panes.h"
#include "view/state/view_metrics.h"
#include "view/wiring/view_settings.h"
#include "logs/state/live_tail_state.h"
#include "view/state/rect_selection_state.h"
#include "view/state/caret_state.h"
#include "view/state/pane_state.h"

namespace {

// Checks session opening, activation and closing, selection hit-testing, context menu states and
// the return to a file's last position. Every step takes a Group, which carries the run record and
// the two calls under test, and reports deviations through Fail. The lifecycle step fills the
// Probes record, and its sessions are cleaned up only after the hit-testing and menu steps. The
// session count is compared at that point, so the steps in between must leave the number of
// sessions unchanged.
struct Probes {
  EditorSession* a = nullptr;
  EditorSession* b = nullptr;
  EditorSession* c = nullptr;
  int64_t count0 = 0;
};

// Holds references only, so the run record and the calls must outlive it. Expect notes a failure
// and carries on; a step that cannot go on returns by itself.
struct Group {
  StabilitySuiteRun& run;
  const SessionCheckCalls& calls;

  EditorSession* Active() const { return SessionManager::GetActiveSession(run.tab); }
  void Expect(bool ok, const char* text) {
    if (!ok) run.Fail(text);
  }
  // The activation must come first: the reset works on the active session and the insert on
  // run.session, and they are the same session only after it. Text is inserted at offset 0 of the
  // emptied document.
  void Fresh(const std::u16string& fixture) {
    SessionManager::ActivateSession(run.tab, run.session);
    ResetSessionToNewDocument(Active());
    Document_Core::InsertText(run.session->text, 0, fixture);
  }
};

// Closing one probe and checking what is left: the count one less, the probe gone and the active
// session `expected` (not checked when null).
void ExpectClosed(Group& g, EditorSession* probe, int64_t countBefore, EditorSession* expected, const char* countText,
                  const char* goneText, const char* activeText) {
  g.Expect(GetSessionCount() == countBefore - 1, countText);
  g.Expect(SessionListIndex(probe) == -1, goneText);
  if (expected) g.Expect(g.Active() == expected, activeText);
}

// Closes the session that is active, so the editor has to choose a successor, and checks which one
// it takes.
void CloseActiveProbe(Group& g, Probes& p) {
  const int64_t iC = SessionListIndex(p.c);
  if (iC < 0) return g.run.Fail("Session lifecycle: cannot resolve index for probe session C.");
  if (!SessionManager::ActivateTabIndex(g.run.tab, iC))
    return g.run.Fail("Session lifecycle: failed to activate probe session C before active close.");
  const int64_t count2 = GetSessionCount();
  // Looked up again after the activation, so the close and the expected neighbour both rest on the
  // present order of the list.
  const int64_t i = SessionListIndex(p.c);
  // Stays null when there is no other session to select, and ExpectClosed then leaves out the test
  // of the active session.
  EditorSession* expected = nullptr;
  // The session after the closed one is expected, or the one before it when the last is closed.
  // With 5 sessions, closing index 2 expects the one at 3, and closing index 4 expects the one at
  // 5 - 2 = 3. The pointer is fetched before the close because the indexes shift afterwards.
  if (count2 > 1 && i >= 0) expected = GetSessionAt(i < count2 - 1 ? i + 1 : count2 - 2);
  if (i < 0) return g.run.Fail("Session lifecycle: active probe close index is invalid.");
  if (!SessionManager::CloseSessionAtIndex(g.run.tab, i))
    return g.run.Fail("Session lifecycle: CloseSessionAtIndex failed for active probe session.");
  ExpectClosed(g, p.c, count2, expected, "Session lifecycle: active close did not decrement session count.",
               "Session lifecycle: active close did not remove probe session C.",
               "Session lifecycle: active close selected unexpected next session.");
}

// Closes B while A is active. The active session is noted before the close and must be the same
// one after it.
void CloseInactiveProbe(Group& g, Probes& p) {
  if (!SessionManager::ActivateSession(g.run.tab, p.a))
    return g.run.Fail("Session lifecycle: failed to activate probe session A before non-active close.");
  EditorSession* active = g.Active();
  const int64_t iB = SessionListIndex(p.b);
  const int64_t count1 = GetSessionCount();
  if (iB < 0) return g.run.Fail("Session lifecycle: cannot resolve index for probe session B.");
  if (!SessionManager::CloseSessionAtIndex(g.run.tab, iB))
    return g.run.Fail("Session lifecycle: CloseSessionAtIndex failed for non-active probe session.");
  g.Expect(GetSessionCount() == count1 - 1, "Session lifecycle: non-active close did not decrement session count.");
  g.Expect(SessionListIndex(p.b) == -1, "Session lifecycle: non-active close did not remove probe session B.");
  g.Expect(g.Active() == active, "Session lifecycle: non-active close changed active session unexpectedly.");
}

// Opens three probes, then closes B in the background and C while active; A is left for
// CleanUpProbes. The count is taken before the first probe so that the clean-up can compare with
// it.
void SessionLifecycle(Group& g, Probes& p) {
  g.run.Log("Point 15k: Session lifecycle");
  p.count0 = GetSessionCount();
  p.a = SessionManager::NewSession(g.run.tab);
  p.b = SessionManager::NewSession(g.run.tab);
  p.c = SessionManager::NewSession(g.run.tab);
  // When only some of the probes were made, they stay in the record and CleanUpProbes destroys
  // them.
  if (!p.a || !p.b || !p.c) return g.run.Fail("Session lifecycle: failed to allocate probe sessions.");
  for (EditorSession* probe : {p.a, p.b, p.c}) {
    // Each probe is activated first because the reset is applied to the active session.
    SessionManager::ActivateSession(g.run.tab, probe);
    ResetSessionToNewDocument(g.Active());
  }
  const int64_t iA = SessionListIndex(p.a);
  // A failure here does not end the step: both close checks resolve their own indexes and still
  // run.
  if (iA < 0) g.run.Fail("Session lifecycle: cannot resolve index for probe session A.");
  else if (!SessionManager::ActivateTabIndex(g.run.tab, iA) || g.Active() != p.a)
    g.run.Fail("Session lifecycle: ActivateSessionByIndex did not activate target session.");
  CloseInactiveProbe(g, p);
  CloseActiveProbe(g, p);
}

// Also covers a lifecycle step that returned early. A probe that was closed already is no longer
// in the list and is passed over, so it is not destroyed twice. The run's own session is then
// active and empty again for what follows.
void CleanUpProbes(Group& g, const Probes& p) {
  for (EditorSession* probe : {p.a, p.b, p.c})
    if (probe && SessionListIndex(probe) >= 0) DestroyEditorSession(probe);
  if (g.run.session && SessionListIndex(g.run.session) >= 0) {
    SessionManager::ActivateSession(g.run.tab, g.run.session);
    ResetSessionToNewDocument(g.Active());
  }
  g.Expect(GetSessionCount() == p.count0, "Session lifecycle: probe cleanup changed total session count.");
}

// A point in pixels, the answer expected for it and the failure sentence used when the answer
// differs.
struct HitCase {
  int64_t x, y;
  bool inside;
  const char* text;
};

// A point expected inside fails on 0; one expected outside fails on any other answer.
void ExpectHits(Group& g, const HitCase* cases, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    const int answer = g.calls.pointInsideSelection(g.run.session, cases[i].x, cases[i].y);
    g.Expect(cases[i].inside ? answer != 0 : answer == 0, cases[i].text);
  }
}

// Tests the three kinds of selection in turn: stream, rectangle and CSV cells. Each is cleared
// before the next is set, so that a point can be inside only because of the one under test.
void HitTesting(Group& g) {
  g.run.Log("Point 15k: Right-click Selection Hit-Testing");
  EditorSession* s = g.run.session;
  g.Fresh(u"Line 0: Hello World!\nLine 1: Context Menu Test\nLine 2: 1234567890");
  // Offsets 8 to 20 cover "Hello World!", the end of the first line, which is 20 characters long.
  // Column 12 is therefore inside and column 2 outside.
  SetStreamSelection(8, 20, s);
  // The points are built from the gutter width, line height and character width in use, so they do
  // not depend on the font. A y of 5 falls on the first row and lh + 5 on the second.
  const int64_t gw = GetGutterWidthPx(s), lh = G_LineHeight, cw = G_CharWidth;
  const HitCase stream[] = {
      {gw + 12 * cw, 5, true, "IsPointInsideSelection returned #False for point inside linear selection."},
      {gw + 2 * cw, 5, false, "IsPointInsideSelection returned #True for point outside linear selection (same row)."},
      {gw + 12 * cw, lh + 5, false, "IsPointInsideSelection returned #True for point on different unselected row."},
  };
  ExpectHits(g, stream, std::size(stream));

  ClearSelectionAtCaret(s);
  SetRectSelectionAnchor(0, 5, s);
  SetSelectionActiveEnd(2, 10, s);
  const HitCase rect[] = {
      {gw + 7 * cw, lh + 5, true, "IsPointInsideSelection returned #False for point inside rectangular selection."},
      {gw + 15 * cw, lh + 5, false, "IsPointInsideSelection returned #True for point outside rectangular selection."},
  };
  ExpectHits(g, rect, std::size(rect));

  // Both the rectangle and the stream selection are dropped, so neither can answer for the grid
  // points below.
  CollapseRectSelectionToCaret(s);
  ClearSelectionAtCaret(s);
  g.Fresh(u"id,name,val\n1,alpha,100\n2,beta,200\n3,gamma,300");
  TableState& t = TableModeOf(s);
  t.CsvTableMode = t.CsvGridView = 1;
  // Anchor and cursor select rows 1 to 2 and columns 0 to 1. The point at lh + 5 is expected in
  // row 1, the one at 3 * lh + 5 in the unselected row 3, and the one at 5 in the header row,
  // which must not count as selected.
  t.CsvAnchorRow = 1;
  t.CsvCursorRow = 2;
  t.CsvAnchorColumn = 0;
  t.CsvCursorColumn = 1;
  const HitCase grid[] = {
      {70, lh + 5, true, "IsPointInsideSelection returned #False for point inside CSV cell selection."},
      {70, 3 * lh + 5, false, "IsPointInsideSelection returned #True for point on unselected CSV row."},
      {70, 5, false, "IsPointInsideSelection returned #True for CSV header row (should be False)."},
  };
  ExpectHits(g, grid, std::size(grid));
  // Table mode goes off again so that the menu checks start from a plain text session.
  t.CsvTableMode = t.CsvGridView = 0;
}

// Reads the menu states for a writable session with and without a selection, then under each lock.
// Paste is tested only under a lock, not in the two writable cases.
void ContextMenu(Group& g) {
  g.run.Log("Point 15l: Context Menu States & Read-Only Lock");
  EditorSession* s = g.run.session;
  g.Fresh(u"Sample text for context menu testing");
  SetStreamSelection(0, 6, s);
  // Both fields are cleared so that the first two checks start from a session without these locks.
  s->source.readOnly = 0;
  s->largeFile.largeFileMode = 0;
  ContextMenuItemStates m;
  // Refills `m`, which the two lambdas below read by reference, so it must be called after every
  // change to the session and before they are used.
  const auto states = [&] { g.calls.contextMenuStates(s, &m); };
  const auto locked = [&] { return !m.cut && !m.remove && !m.paste; };
  const auto readable = [&] { return locked() && m.copy == 1 && m.selectAll == 1; };

  states();
  g.Expect(m.cut == 1 && m.copy == 1 && m.remove == 1 && m.selectAll == 1,
           "GetContextMenuItemStates: writable session with selection failed (Cut/Copy/Delete/SelectAll expected "
           "#True).");
  ClearSelectionAtCaret(s);
  states();
  g.Expect(!m.cut && !m.copy && !m.remove && m.selectAll == 1,
           "GetContextMenuItemStates: writable session without selection failed (Cut/Copy/Delete expected #False).");
  // The five locked modes, each on alone over the selection: the first two still copy.
  const struct {
    void (*lock)(EditorSession*, int on);
    bool copies;
    const char* text;
  } locks[] = {
      {[](EditorSession* e, int on) { e->largeFile.largeFileMode = on; }, true,
       "GetContextMenuItemStates: LargeFileReadOnlyState failed (Cut/Delete/Paste must be #False, Copy/SelectAll "
       "must be #True)."},
      {[](EditorSession* e, int on) { e->source.readOnly = uint8_t(on); }, true,
       "GetContextMenuItemStates: bReadOnly failed (Cut/Delete/Paste must be #False, Copy/SelectAll must be "
       "#True)."},
      {[](EditorSession* e, int on) { TableModeOf(e).ParquetGridMode = on; }, false,
       "GetContextMenuItemStates: ParquetGridMode failed to lock Cut/Delete/Paste."},
      {[](EditorSession* e, int on) { LiveTailOf(e).LiveTailEnabledState = on; }, false,
       "GetContextMenuItemStates: LiveTailEnabledState failed to lock Cut/Delete/Paste."},
      {[](EditorSession* e, int on) { TableModeOf(e).JsonGridMode = on; }, false,
       "GetContextMenuItemStates: JsonGridMode failed to lock Cut/Delete/Paste."},
  };
  for (const auto& c : locks) {
    // The selection is set again for each row: without one, cut and delete would be off anyway and
    // the lock would prove nothing.
    SetStreamSelection(0, 6, s);
    c.lock(s, 1);
    states();
    g.Expect(c.copies ? readable() : locked(), c.text);
    // Taken off before the next row, so that no lock is tested while an earlier one is still on.
    c.lock(s, 0);
  }
  ClearSelectionAtCaret(s);
}

// 200 lines "restore line 000 0123…XYZ" to 199, each ended by CR LF.
std::string RestoreFixtureA() {
  std::string bytes;
  for (int i = 0; i < 200; ++i) {
    std::string n = std::to_string(i);
    bytes += "restore line " + std::string(3 - n.size(), '0') + n + " 0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ\r\n";
  }
  return bytes;
}

// With the error code a failed query gives false instead of throwing. A folder of that name does
// not count as a file.
bool Exists(const std::string& path) {
  std::error_code error;
  return std::filesystem::is_regular_file(path, error);
}

// Opens A, sets a position, opens B in the same session and reopens A, whose position must come
// back. The caret is checked after the reopen, the scroll position only after the direct restore
// by path.
void CursorRestore(Group& g) {
  g.run.Log("Point 15l: Cursor restore");
  SessionManager::ActivateSession(g.run.tab, g.run.session);
  const std::string a = g.run.Path("cursor_restore_a.txt"), b = g.run.Path("cursor_restore_b.txt");
  if (WriteFixtureFile(a, RestoreFixtureA()) != FixtureWrite::kOk) g.run.Fail("Cursor restore: create file A failed.");
  if (WriteFixtureFile(b, "other line 0\r\nother line 1\r\n") != FixtureWrite::kOk)
    g.run.Fail("Cursor restore: create file B failed.");
  // Returns without a sentence of its own because a failed write was reported above. A short write
  // leaves a file behind, so the check goes on with it.
  if (!Exists(a) || !Exists(b)) return;
  using Document_Core::LoadDocumentFromPathWithEncoding;
  if (!LoadDocumentFromPathWithEncoding(g.Active(), a, 0)) return g.run.Fail("Cursor restore: initial open of file A failed.");
  EditorSession* s = g.run.session;
  // The position is written straight into the session's fields, with values unlike those of a
  // freshly opened file, so that a load which restores nothing is noticed.
  CaretOf(s).caretLine = 120;
  CaretOf(s).caretColumn = 12;
  PaneStateOf(s).TopLineValue = 100;
  PaneStateOf(s).firstColumnPane0 = 4;
  // Both kinds of selection are dropped before the switch to B, so that only the caret and scroll
  // position are in play.
  ClearSelectionAtCaret(g.Active());
  CollapseRectSelectionToCaret(g.Active());
  if (!LoadDocumentFromPathWithEncoding(g.Active(), b, 0)) return g.run.Fail("Cursor restore: open of file B failed.");
  if (!LoadDocumentFromPathWithEncoding(g.Active(), a, 0)) return g.run.Fail("Cursor restore: reopen of file A failed.");
  g.Expect(CaretOf(s).caretLine == 120 && CaretOf(s).caretColumn == 12, "Cursor restore: caret position was not restored.");
  // Called apart from the loads, so the scroll values are checked against what is stored for the
  // path of A and not against what a load may do to the view afterwards.
  if (!Document_Core::RestoreFilePosition(g.Active(), a))
    return g.run.Fail("Cursor restore: direct restore by path key failed.");
  g.Expect(PaneStateOf(s).TopLineValue == 100 && PaneStateOf(s).firstColumnPane0 == 4,
           "Cursor restore: stored scroll metadata mismatch after direct restore.");
}

}  // namespace

// The program's own functions, in the field order of SessionCheckCalls. RunSessionChecksWith
// accepts others in their place.
SessionCheckCalls ProgramSessionCheckCalls() { return {IsPointInsideSelection, GetContextMenuItemStates}; }

void RunSessionChecksWith(StabilitySuiteRun& run, const SessionCheckCalls& calls) {
  Group g{run, calls};
  Probes probes;
  SessionLifecycle(g, probes);
  HitTesting(g);
  ContextMenu(g);
  CleanUpProbes(g, probes);
  CursorRestore(g);
}

void RunSessionChecks(StabilitySuiteRun& run) { RunSessionChecksWith(run, ProgramSessionCheckCalls()); }
