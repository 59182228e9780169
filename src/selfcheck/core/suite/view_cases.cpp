// The view sections of the core editing suite: the JSON grids, split-pane rows, insert at the
// caret, the rectangular selection, scroll stability, multiple carets and the viewport cache on
// the active session S, then go-to-line on the private session G.
#include <memory>

#include "core/buffer/piece_table.h"
#include "core/document/io/document_open.h"
#include "core/document/session/editor_session.h"
#include "tabular/state/table_state.h"
#include "search/editor/filter/line_filter.h"
#include "search/editor/lines/column_block.h"
#include "selfcheck/core/core_check_helpers.h"
#include "selfcheck/core/json_grid_cases.h"
#include "selfcheck/core/suite/core_suite.h"
#include "selfcheck/core/suite/core_suite_sections.h"
#include "tabular/editor/grid/csv_table_mode.h"
#include "view/carets/caret_position.h"
#include "view/carets/selections.h"
#include "view/editing/caret_editing.h"
#include "view/editing/clipboard_edits.h"
#include "view/editing/edit_queue.h"
#include "view/editing/typing_edits.h"
#include "view/paint/viewport_lines.h"
#include "view/rows/split_panes.h"
#include "view/state/view_metrics.h"
#include "view/wiring/view_calls.h"
#include "view/paint/session_viewport.h"
#include "view/state/rect_selection_state.h"
#include "view/state/pane_state.h"
#include "view/state/caret_state.h"

namespace DC = Document_Core;

namespace {

// Drives editor sessions through short scripted edits and compares the resulting text, caret or
// cache with literal expected values. RunViewCases takes the active session through its sections
// in order; the rectangle, caret and cache sections each set up their own text, while PlainState
// switches off the display modes before the scroll and multiple-caret sections. Failures collect
// in the CoreSuiteRun, through its Check and Fail or, for helpers that word their own failures,
// through SubCheck. RunGotoLineCases needs no active session, since it builds its own.
std::u16string TextOf(EditorSession* s) { return DC::GetText(s->text, 0, DC::GetLength(s->text)); }

// Replaces the text alone. The caret and the selection keep their old values, so callers place
// them again afterwards.
void Fresh(EditorSession* s, const std::u16string& text) {
  DC::Reset(s->text);
  DC::InsertText(s->text, 0, text);
}

void SplitPaneRows(CoreSuiteRun& r) {
  // 333 / 49 is about 6.8 and 491 / 49 about 10.02, so both must round up, to 7 and 11. The second
  // pair would expose rounding to the nearest row, which gives 10.
  for (const auto& [height, expected] : {std::pair<int64_t, int64_t>{333, 7}, {491, 11}}) {
    const int64_t rows = ComputeEditSplitPaneRows(height, 49);
    if (rows != expected)
      r.Fail("ComputeEditSplitPaneRows ceiling division failed for " + std::to_string(height) + "px: got " +
             std::to_string(rows) + ", expected " + std::to_string(expected) + ".");
  }
}

// A sub-check's own failure text ends in CR LF already.
void SubCheck(CoreSuiteRun& r, int result, const std::string& text) {
  if (result) return;
  // This bypasses Fail, so the flag has to be cleared here; otherwise the run would carry failure
  // text and still count as passed.
  r.allPassed = 0;
  r.failures += text;
}

void RectSelection(CoreSuiteRun& r, EditorSession* s) {
  Fresh(s, u"abcd\nwxyz");
  SetSessionCaretFromPos(DC::LineColToPos(s->text, 0, 1), s);
  SetRectSelectionAnchor(0, 1, s);
  // The end column is exclusive: columns 1 to 3 over two lines select "bc" and "xy".
  SetSelectionActiveEnd(1, 3, s);
  r.Check(RectSelectionText(s) == u"bc\nxy", "RectSelectionText failed");
  DeleteRectBlock(s);
  r.Check(TextOf(s) == u"ad\nwz", "Rect delete failed");
  // No caret is set between the delete and this paste, so the paste also proves that the delete
  // left the caret at the block's top left corner.
  PasteColumnBlock(s, u"bc\nxy");
  r.Check(TextOf(s) == u"abcd\nwxyz", "Rect paste failed");
}

void PlainState(EditorSession* s) {
  SetFilterAsYouType(s, 0);
  // The call flips the mode, so it is made only when table mode is on; without the test it would
  // switch a plain session into table mode.
  if (TableModeOf(s).CsvTableMode) ToggleCsvTableMode(s);
  if (IsSideBySideDiffActive()) DC::ResetDiffViewState();
}

void MultiCarets(CoreSuiteRun& r, EditorSession* s) {
  Fresh(s, u"abcd\nwxyz\n1234");
  SetSessionCaretFromPos(DC::LineColToPos(s->text, 0, 2), s);
  SetRectSelectionAnchor(0, 2, s);
  // Anchor and active end share column 2, which makes a rectangle of no width over three lines:
  // one caret on each line.
  SetSelectionActiveEnd(2, 2, s);
  r.Check(IsMultiCaretActive(s) != 0, "Rect multicaret activate failed");
  // 33 is the character code of "!". The typing and delete calls take no session, so s must be the
  // active one here.
  HandleTypedChar(33);
  r.Check(TextOf(s) == u"ab!cd\nwx!yz\n12!34", "Rect multicaret insert failed");
  DeleteBackward();
  r.Check(TextOf(s) == u"abcd\nwxyz\n1234", "Rect multicaret backspace failed");
  DeleteForward();
  r.Check(TextOf(s) == u"abd\nwxz\n124", "Rect multicaret delete failed");
  // A block of a single line goes in at each caret, so Q lands at column 2 of all three lines.
  PasteColumnBlock(s, u"Q");
  r.Check(TextOf(s) == u"abQd\nwxQz\n12Q4", "Rect multicaret paste failed");
}

void ViewportCache(CoreSuiteRun& r, EditorSession* s) {
  G_WordWrapMode = 0;  // the suite puts the user's mode back when it ends
  ResetEditorSession(s);
  SetSessionCaretFromPos(0, s);
  PaneStateOf(s).rowsPerPage = 10;
  SessionViewportOf(s).cacheRevision = s->serials.textRevision;
  InsertTextAtCaret(s, u"1");
  GetViewportLineText(s, 0);
  r.Check(SessionViewportOf(s).ViewportCache.count(0) == 1, "Viewport cache test: line 0 was not cached after GetViewportLineText");
  InsertTextAtCaret(s, u"2");
  r.Check(SessionViewportOf(s).ViewportCache.count(0) == 0,
          "Viewport cache test: stale line 0 was not invalidated after character input");
}

}  // namespace

void RunJsonGridSection(CoreSuiteRun& r) {
  if (!r.active) return r.Fail("JSON grid cases: there is no active editor session.");
  const std::string failures = RunJsonGridCoreCases(r.active, r.folder + "/build");
  if (failures.empty()) return;
  r.allPassed = 0;
  r.failures += failures;
}

void RunViewCases(CoreSuiteRun& r) {
  // Needs no session, so it runs before the null check.
  SplitPaneRows(r);
  EditorSession* s = r.active;
  if (!s) return r.Fail("View cases: there is no active editor session.");
  std::string text;
  // SubCheck takes the text by reference and therefore sees what the check wrote, whichever
  // argument is evaluated first. A by-value parameter could be copied before the check ran.
  SubCheck(r, CheckInsertAtCaret(s, &text), text);
  RectSelection(r, s);
  PlainState(s);
  text.clear();
  SubCheck(r, CheckScrollStability(s, &text), text);
  MultiCarets(r, s);
  ViewportCache(r, s);
}

void RunGotoLineCases(CoreSuiteRun& r) {
  // The run owns the session, so g stays valid after this function for as long as r.lines holds
  // it.
  r.lines = std::make_shared<EditorSession>();  // private: never in the session list
  EditorSession* g = r.lines.get();
  ResetEditorSession(g);
  DC::InsertText(g->text, 0, u"Line 1\nLine 2\nLine 3\nLine 4\nLine 5");
  // Line numbers given to gotoLine count from 1 and caretLine from 0: 3 gives 2, 99 stops at the
  // fifth line, index 4, and -5 gives 0.
  r.procs.gotoLine(g, 3);
  r.Check(CaretOf(g).caretLine == 2 && CaretOf(g).caretColumn == 0, "GotoLine test: row mismatch on line 3");
  r.procs.gotoLine(g, 99);
  r.Check(CaretOf(g).caretLine == 4, "GotoLine test: clamping max failed");
  r.procs.gotoLine(g, -5);
  r.Check(CaretOf(g).caretLine == 0, "GotoLine test: clamping min failed");
}
