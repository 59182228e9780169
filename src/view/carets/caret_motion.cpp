// Caret motion; see caret_motion.h.
#include "view/carets/caret_motion.h"

#include <algorithm>
#include <string>

#include "core/buffer/undo/undo_history.h"
#include "core/document/session/editor_session.h"
#include "tabular/state/table_state.h"
#include "view/carets/caret_position.h"
#include "view/carets/caret_visibility.h"
#include "view/carets/live_tail_follow.h"
#include "view/rows/display_rows.h"
#include "view/paint/viewport_lines.h"
#include "view/rows/display_text.h"
#include "view/rows/row_mappings.h"
#include "view/carets/selections.h"
#include "view/state/view_metrics.h"
#include "view/wiring/view_calls.h"
#include "view/carets/word_motion.h"
#include "view/rows/word_wrap.h"
#include "logs/state/live_tail_state.h"
#include "view/state/pane_state.h"
#include "view/state/caret_state.h"

namespace {

// Step 3 of the frame: moves the caret of the session; false when the grid took the move (the
// frame then ends).
template <class Move>
void RunCaretMove(int extend, bool collapseCells, Move move) {
  EditorSession* s = GetSessionOrActive(nullptr);
  if (!s) return;
  SessionCaretState& c = CaretOf(s);
  const int64_t oldLine = c.caretLine, oldTop = PaneStateOf(s).TopLineValue, oldPos = GetCaretPos(s);
  const int64_t oldFlag = c.hasStreamSelection, oldStart = GetSelectionStart(s), oldEnd = GetSelectionEnd(s);
  const int64_t oldPaneTop = GetActivePaneTopLine(s);
  if (!move(s)) return;
  ClampSessionCaret(s);
  EnsureCaretVisible(s);
  // A key that scrolled takes the road of the wheel and the bar: Live Tail freezes or follows.
  if (LiveTailOf(s).LiveTailEnabledState && GetActivePaneTopLine(s) != oldPaneTop)
    ScrollSessionToTop(s, IsSplitViewActive(s) && PaneStateOf(s).activePane == 1 ? 1 : 0, GetActivePaneTopLine(s));
  if (extend) {
    if (!oldFlag) c.selectionAnchor = oldPos;
    c.selectionActive = GetCaretPos(s);
    c.hasStreamSelection = c.selectionAnchor != c.selectionActive ? 1 : 0;
  } else {
    ClearSelectionAtCaret(s);
    if (collapseCells) CollapseCsvCellSelection(s);
  }
  CollapseRectSelectionToCaret(s);
  Document_Core::BreakTypingRun(s->text);
  c.blinkPhase = 1;
  RepaintAfterCaretMove(oldLine, oldTop, oldFlag, oldStart, oldEnd);
}

int64_t LastViewLine(EditorSession* s) { return std::max<int64_t>(1, GetSessionViewLineCount(s)) - 1; }

void PlaceAt(EditorSession* s, int64_t line, int64_t column) {
  CaretOf(s).caretLine = line;
  CaretOf(s).caretColumn = column;
}

// The caret on a new line, its column lowered to that line's length.
void MoveToLine(EditorSession* s, int64_t line) {
  CaretOf(s).caretLine = line;
  CaretOf(s).caretColumn = std::min(CaretOf(s).caretColumn, GetSessionLineLength(s, line));
}

// Under word wrap: the display row `row` at the caret's column inside its wrap segment.
void MoveToDisplayRow(EditorSession* s, int64_t row, int64_t visualColumn) {
  int64_t line = 0, column = 0;
  VisualToLogicalPosition(s, row, visualColumn, &line, &column);
  PlaceAt(s, line, column);
}

// A vertical move by `rows` display rows (negative: up); the grid had its turn before.
bool MoveVertically(EditorSession* s, int64_t rows) {
  if (!IsWordWrapActive(s)) {
    const int64_t line = CaretOf(s).caretLine;
    if (!DocumentLinesMayBeHidden(s)) {
      MoveToLine(s, std::clamp<int64_t>(line + rows, 0, LastViewLine(s)));
      return true;
    }
    // The rows a filter leaves: the caret steps over the lines it hides, a page is a page of
    // rows shown.
    const int64_t lastRow = std::max<int64_t>(1, GetDisplayLineCount(s, 0)) - 1;
    const int64_t row = std::clamp<int64_t>(LogicalToVisualRow(s, line, CaretOf(s).caretColumn) + rows, 0, lastRow);
    int64_t target = -1;
    if (GetVisualRowInfo(s, row, &target, nullptr, nullptr, nullptr, 0) && target >= 0) MoveToLine(s, target);
    return true;
  }
  const int64_t visualColumn = GetCaretVisualColumn(s);
  const int64_t lastRow = std::max<int64_t>(1, GetDisplayLineCount(s, 0)) - 1;
  const int64_t row = LogicalToVisualRow(s, CaretOf(s).caretLine, CaretOf(s).caretColumn);
  MoveToDisplayRow(s, std::clamp<int64_t>(row + rows, 0, std::max(row, lastRow)), visualColumn);
  return true;
}

int64_t PageRows() { return std::max<int64_t>(1, G_VisibleRows); }

}  // namespace

void MoveCaretLeft(int extend) {
  RunCaretMove(extend, false, [extend](EditorSession* s) {
    if (!IsWordWrapActive(s) && MoveCsvGridCursorColumn(s, -1, extend)) return false;
    const SessionCaretState& c = CaretOf(s);
    if (GetCaretPos(s) <= 0) return true;
    if (c.caretColumn > 0 || c.caretLine <= 0) {
      SetSessionCaretFromPos(GetCaretPos(s) - 1, s);
      return true;
    }
    // Across a line break by lines (a mapped file's break may be two bytes), to the end of the
    // line shown above; none above leaves the caret where it is.
    const int64_t above = ShownDocumentLineFrom(s, c.caretLine - 1, -1);
    if (above >= 0) PlaceAt(s, above, GetSessionLineLength(s, above));
    return true;
  });
}

void MoveCaretRight(int extend) {
  RunCaretMove(extend, false, [extend](EditorSession* s) {
    if (!IsWordWrapActive(s) && MoveCsvGridCursorColumn(s, 1, extend)) return false;
    const SessionCaretState& c = CaretOf(s);
    const int64_t pos = GetCaretPos(s);
    if (pos >= GetSessionTextLength(s)) return true;
    if (c.caretColumn >= GetSessionLineLength(s, c.caretLine) && c.caretLine < LastViewLine(s)) {
      // To the start of the line shown below; none below leaves the caret where it is.
      const int64_t below = ShownDocumentLineFrom(s, c.caretLine + 1, 1);
      if (below >= 0) PlaceAt(s, below, 0);
      return true;
    }
    SetSessionCaretFromPos(pos + 1, s);
    return true;
  });
}

void MoveCaretUp(int extend) {
  RunCaretMove(extend, false, [extend](EditorSession* s) {
    if (!IsWordWrapActive(s) && MoveCsvGridCursorRow(s, -1, extend)) return false;
    return MoveVertically(s, -1);
  });
}

void MoveCaretDown(int extend) {
  RunCaretMove(extend, false, [extend](EditorSession* s) {
    if (!IsWordWrapActive(s) && MoveCsvGridCursorRow(s, 1, extend)) return false;
    return MoveVertically(s, 1);
  });
}

void MoveCaretPageUp(int extend) {
  RunCaretMove(extend, false, [extend](EditorSession* s) {
    if (!IsWordWrapActive(s) && MoveCsvGridCursorRow(s, -PageRows(), extend)) return false;
    return MoveVertically(s, -PageRows());
  });
}

void MoveCaretPageDown(int extend) {
  RunCaretMove(extend, false, [extend](EditorSession* s) {
    if (!IsWordWrapActive(s) && MoveCsvGridCursorRow(s, PageRows(), extend)) return false;
    return MoveVertically(s, PageRows());
  });
}

void MoveCaretLineStart(int extend) {
  RunCaretMove(extend, false, [](EditorSession* s) {
    SessionCaretState& c = CaretOf(s);
    c.caretColumn = IsWordWrapActive(s) ? GetWrapSegmentStart(s, c.caretLine, c.caretColumn, 0) : 0;
    return true;
  });
}

void MoveCaretLineEnd(int extend) {
  RunCaretMove(extend, false, [](EditorSession* s) {
    SessionCaretState& c = CaretOf(s);
    c.caretColumn = IsWordWrapActive(s) ? GetWrapSegmentEnd(s, c.caretLine, c.caretColumn, 0)
                                        : GetSessionLineLength(s, c.caretLine);
    return true;
  });
}

void MoveCaretDocumentStart(int extend) {
  RunCaretMove(extend, true, [](EditorSession* s) {
    // The first row shown, not a line a filter hides.
    const int64_t first = FirstShownDocumentLine(s);
    if (first >= 0) PlaceAt(s, first, 0);
    else SetSessionCaretFromPos(0, s);
    return true;
  });
}

void MoveCaretWordRight(int extend) {
  RunCaretMove(extend, true, [](EditorSession* s) {
    SessionCaretState& c = CaretOf(s);
    const int64_t next = NextWordStartInLine(s, c.caretLine, c.caretColumn);
    const int64_t below = next >= 0 ? -1 : ShownDocumentLineFrom(s, c.caretLine + 1, 1);
    if (next >= 0) c.caretColumn = next;
    else if (below >= 0) PlaceAt(s, below, 0);
    else c.caretColumn = GetSessionLineLength(s, c.caretLine);
    return true;
  });
}

void MoveCaretWordLeft(int extend) {
  RunCaretMove(extend, true, [](EditorSession* s) {
    SessionCaretState& c = CaretOf(s);
    const int64_t previous = PrevWordStartInLine(s, c.caretLine, c.caretColumn);
    const int64_t above = previous >= 0 ? -1 : ShownDocumentLineFrom(s, c.caretLine - 1, -1);
    if (previous >= 0) c.caretColumn = previous;
    else if (above >= 0) PlaceAt(s, above, GetSessionLineLength(s, above));
    else c.caretColumn = 0;
    return true;
  });
}

namespace {

// Steps 5 and 6 shared by both grid moves: the cell anchor survives the caret's clamp. The
// clamp collapses the anchor and redraws the status line, so the status line is redrawn again
// once the anchor is back (else it shows the totals of the collapsed selection).
void FinishGridMove(EditorSession* s) {
  TableState& t = TableModeOf(s);
  const int64_t anchorRow = t.CsvAnchorRow, anchorColumn = t.CsvAnchorColumn;
  ClearSelectionAtCaret(s);
  CollapseRectSelectionToCaret(s);
  ClampSessionCaret(s);
  EnsureCaretVisible(s);
  t.CsvAnchorRow = anchorRow;
  t.CsvAnchorColumn = anchorColumn;
  Document_Core::BreakTypingRun(s->text);
  CaretOf(s).blinkPhase = 1;
  ShellUpdateStatusBar();
  RefreshActiveEditor();
}

}  // namespace

int MoveCsvGridCursorColumn(EditorSession* s, int64_t delta, int extend) {
  if (!IsCsvGridActive(s) || TableModeOf(s).CsvEditModeActive) return 0;
  TableState& t = TableModeOf(s);
  t.CsvCursorColumn = std::clamp<int64_t>(t.CsvCursorColumn + delta, 0, GetVisibleCsvColumnCount(s) - 1);
  t.CsvCursorRow = std::max<int64_t>(0, t.CsvCursorRow);
  PlaceAt(s, t.CsvCursorRow, 0);
  if (!extend) SetCsvCellSelectionAnchor(s, t.CsvCursorRow, t.CsvCursorColumn);
  FinishGridMove(s);
  return 1;
}

int MoveCsvGridCursorRow(EditorSession* s, int64_t delta, int extend) {
  if (!IsCsvGridActive(s)) return 0;
  TableState& t = TableModeOf(s);
  const int64_t rows = std::max<int64_t>(1, GetDisplayLineCount(s, 0));
  int64_t current = DocLineToGridRow(s, t.CsvCursorRow);
  if (current < 0) current = DocLineToGridRow(s, CaretOf(s).caretLine);
  if (current < 0) current = PaneStateOf(s).TopLineValue;
  current = std::clamp<int64_t>(current, 0, rows - 1);
  const int64_t target = std::clamp<int64_t>(current + delta, 0, rows - 1);
  const int64_t row = std::max<int64_t>(0, CsvViewRowToDocRow(s, target));
  PlaceAt(s, row, 0);
  t.CsvCursorRow = row;
  t.CsvCursorColumn = std::max<int64_t>(0, t.CsvCursorColumn);
  if (!extend) SetCsvCellSelectionAnchor(s, row, t.CsvCursorColumn);
  FinishGridMove(s);
  return 1;
}
