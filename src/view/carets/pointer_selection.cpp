// Pointer hit-testing and mouse selection; see pointer_selection.h.
#include "view/carets/pointer_selection.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "core/buffer/undo/undo_history.h"
#include "core/document/session/editor_session.h"
#include "tabular/state/table_state.h"
#include "core/work/background_op.h"
#include "view/carets/caret_position.h"
#include "view/carets/caret_visibility.h"
#include "view/rows/display_columns.h"
#include "view/rows/display_rows.h"
#include "view/paint/viewport_lines.h"
#include "view/rows/display_text.h"
#include "view/rows/row_mappings.h"
#include "view/carets/selections.h"
#include "view/rows/split_panes.h"
#include "view/state/view_metrics.h"
#include "view/wiring/view_calls.h"
#include "view/wiring/view_settings.h"
#include "view/wiring/view_slots.h"
#include "view/carets/word_motion.h"
#include "logs/levels/session_log_levels.h"
#include "view/carets/session_mouse_selection.h"
#include "view/state/rect_selection_state.h"
#include "view/state/pane_state.h"
#include "view/state/caret_state.h"

namespace {

// Mouse points become text positions or grid cells, and those become caret and selection changes
// in the session. A press goes through PlaceCaretAtPoint, which leaves the anchor that
// ExtendSelectionByDrag later measures from, so the press has to come first. Word and line
// selection place the caret the same way, then widen it to a unit and store the unit's bounds for
// the drag. The diff view, the grid, split panes and word wrap each take their own path. The state
// from before a move is noted first, so that the repaint can compare old with new. The floor of 1
// on both metrics keeps the divisions valid.
int64_t LineHeight() { return std::max<int64_t>(1, G_LineHeight); }
int64_t CharWidth() { return std::max<int64_t>(1, G_CharWidth); }

// A y above the canvas counts as the top row: with top row 10 and 20-pixel lines, y 45 gives row
// 12 and y -5 gives row 10. The result has no upper limit, so callers clamp the line themselves.
int64_t RowAt(int64_t topRow, int64_t y) { return std::max<int64_t>(0, topRow + std::max<int64_t>(0, y) / LineHeight()); }

// The line a display row shows under the filters (the row itself when nothing maps it).
int64_t LineOfRow(EditorSession* s, int64_t row) {
  int64_t line = row;
  // The call may fail or leave a negative line; both fall back to the row.
  if (!GetVisualRowInfo(s, row, &line, nullptr, nullptr, nullptr, 0) || line < 0) line = row;
  return line;
}

// The text position under a point of a pane with the given top row and first visible column.
void PointToPosition(EditorSession* s, int64_t x, int64_t y, int64_t topRow, int64_t firstColumn, int64_t* line,
                     int64_t* column) {
  const int64_t gutter = GetGutterWidthPx(s);
  const int64_t row = RowAt(topRow, y);
  if (IsWordWrapActive(s)) {
    // Wrapped rows ignore the first visible column; the column counts from the row's own left
    // edge.
    VisualToLogicalPosition(s, row, x > gutter ? (x - gutter) / CharWidth() : 0, line, column);
    return;
  }
  *line = IsLineFilterActive(s) || SessionLogLevelsOf(s).levelFilterActive ? LineOfRow(s, row) : row;
  // With a 50-pixel gutter, 8-pixel characters and first column 10, x 90 gives 10 + 40 / 8 = 15.
  const int64_t visual = x > gutter ? firstColumn + (x - gutter) / CharWidth() : firstColumn;
  *column = LineVisualToBufferColumn(s, *line, visual);
}

// The position under a point in the view the session shows: its pane in split view (which
// becomes the active pane), else the first pane.
void PositionUnderPoint(EditorSession* s, int64_t x, int64_t y, int64_t* line, int64_t* column) {
  if (IsSplitViewActive(s)) {
    SplitPaneHit hit;
    HitTestSplitPane(s, x, y, &hit);
    const int64_t pane = hit.pane == 1 ? 1 : 0;
    // This is a side effect of the hit test, so a drag also changes the active pane when the hit
    // lands in the other one.
    PaneStateOf(s).activePane = pane;
    PointToPosition(s, hit.x, hit.y, hit.topRow, GetPaneScrollColumn(s, pane), line, column);
    return;
  }
  PointToPosition(s, x, y, PaneStateOf(s).TopLineValue, GetPaneScrollColumn(s, 0), line, column);
}

// A snapshot of what RepaintAfterCaretMove compares with; it must be taken before the caret, the
// top row or the selection changes. It holds neither the rectangle nor the grid's cell cursor, so
// changes to those need a full refresh.
struct Noted {
  int64_t line = 0, top = 0, flag = 0, start = 0, end = 0;
};
Noted Note(EditorSession* s) {
  return {CaretOf(s).caretLine, PaneStateOf(s).TopLineValue, CaretOf(s).hasStreamSelection, GetSelectionStart(s),
          GetSelectionEnd(s)};
}
void Repaint(const Noted& n) { RepaintAfterCaretMove(n.line, n.top, n.flag, n.start, n.end); }

// The side-by-side diff: the half of the canvas under x holds the caret; a plain placement.
void PlaceCaretInDiffView(EditorSession* s, int64_t x, int64_t y) {
  const int64_t canvas = G_ViewWindowSlots.editorCanvasWidth ? G_ViewWindowSlots.editorCanvasWidth() : 0;
  // The halves are separated by 6 pixels: a canvas of 1006 gives halves of 500, the right one
  // starting at x 506, and x 500 to 505 still belong to the left. The lower bound keeps a half
  // wider than the gutter when the canvas is narrow or its width is not available.
  const int64_t half = std::max((canvas - 6) / 2, GetGutterWidthPx(s) + 8);
  G_DiffActiveSide = 0;
  if (x >= half + 6) {
    G_DiffActiveSide = 1;
    x -= half + 6;
  }
  SessionCaretState& c = CaretOf(s);
  c.caretLine = std::clamp<int64_t>(RowAt(PaneStateOf(s).TopLineValue, y), 0, std::max<int64_t>(1, GetSessionViewLineCount(s)) - 1);
  const int64_t gutter = GetGutterWidthPx(s);
  const int64_t first = GetPaneScrollColumn(s, 0);
  const int64_t visual = x > gutter ? first + (x - gutter) / CharWidth() : first;
  c.caretColumn = std::clamp<int64_t>(LineVisualToBufferColumn(s, c.caretLine, visual), 0, GetSessionLineLength(s, c.caretLine));
  ClearSelectionAtCaret(s);
  CollapseRectSelectionToCaret(s);
  c.blinkPhase = 1;
  EnsureCaretVisible(s);
  ShellUpdateMainWindowTitle(s);
  UpdateCommandStates();
  RefreshActiveEditor();
}

// Puts the caret at the point and selects the unit (word or line) there.
template <class Bounds>
void SelectUnitAtPoint(int64_t x, int64_t y, int64_t unit, Bounds bounds) {
  EditorSession* s = GetSessionOrActive(nullptr);
  if (!s) return;
  const Noted noted = Note(s);
  // The bounds functions read the caret's line and column, so the caret has to be placed first.
  // The snapshot above comes earlier still, because this call already replaces the old selection.
  PlaceCaretAtPoint(x, y, 0);
  int64_t start = 0, end = 0;
  bounds(s, &start, &end);
  SessionUnitStart(s) = start;
  SessionUnitEnd(s) = end;
  SessionSelectionUnit(s) = unit;
  SetStreamSelection(start, end, s);
  // The caret goes to the unit's end, matching the active end of the selection just set.
  SetSessionCaretFromPos(end, s);
  EnsureCaretVisible(s);
  Repaint(noted);
}

void CaretLineRange(EditorSession* s, int64_t* start, int64_t* end) { GetLineOffsetRange(s, CaretOf(s).caretLine, start, end); }
void CaretWordRange(EditorSession* s, int64_t* start, int64_t* end) {
  GetWordBoundsAt(s, CaretOf(s).caretLine, CaretOf(s).caretColumn, start, end);
}

// Dragging in the grid moves the cell cursor; it selects no text.
void DragGridCursor(EditorSession* s, int64_t x, int64_t y) {
  SessionCaretState& c = CaretOf(s);
  c.caretLine = y < LineHeight() ? 0 : LineOfRow(s, RowAt(PaneStateOf(s).TopLineValue, y));
  c.caretColumn = 0;
  TableModeOf(s).CsvCursorRow = c.caretLine;
  TableModeOf(s).CsvCursorColumn = HitTestCsvColumn(s, x);
  ClampSessionCaret(s);
  EnsureCaretVisible(s);
  // Only the cursor cell moves; the anchor cell set by the press stays, so the two span the block
  // of cells that IsPointInsideSelection tests.
  ClearSelectionAtCaret(s);
  CollapseRectSelectionToCaret(s);
  c.blinkPhase = 1;
  ShellUpdateStatusBar();
  RefreshActiveEditor();
}

}  // namespace

int64_t& SessionSelectionUnit(EditorSession* s) { return SessionMouseOf(s).wordAnchor[0]; }
int64_t& SessionUnitStart(EditorSession* s) { return SessionMouseOf(s).wordAnchor[1]; }
int64_t& SessionUnitEnd(EditorSession* s) { return SessionMouseOf(s).wordAnchor[2]; }

int64_t UpdateMultiClickCount(EditorSession* s, int64_t x, int64_t y) {
  if (!s) return 1;
  int64_t time = G_ViewWindowSlots.doubleClickTimeMs ? G_ViewWindowSlots.doubleClickTimeMs() : 0;
  int64_t distance = G_ViewWindowSlots.doubleClickDistance ? G_ViewWindowSlots.doubleClickDistance() : 0;
  if (time <= 0) time = 500;
  if (distance < 1) distance = 4;
  SessionMouseSelection& m = SessionMouseOf(s);
  const int64_t now = G_ElapsedMsClock();
  // Time and distance are measured from the previous press, not from the first of the series,
  // since each press overwrites the stored values.
  const bool series = now - m.lastClickTime <= time && std::llabs(x - m.lastClickX) <= distance &&
                      std::llabs(y - m.lastClickY) <= distance;
  // A fourth quick press starts over: 1, 2, 3, 1.
  m.clickCount = series ? (m.clickCount >= 3 ? 1 : m.clickCount + 1) : 1;
  m.lastClickTime = now;
  m.lastClickX = x;
  m.lastClickY = y;
  return m.clickCount;
}

void PlaceCaretAtPoint(int64_t x, int64_t y, int extend) {
  EditorSession* s = GetSessionOrActive(nullptr);
  if (!s) return;
  // An open cell edit is committed before the caret or the cell cursor moves away from its cell.
  if (TableModeOf(s).CsvEditModeActive && G_ViewTabularSlots.commitCsvCellEdit) G_ViewTabularSlots.commitCsvCellEdit(s);
  const Noted noted = Note(s);
  // Read before the caret moves, since an extending click may need it as the anchor.
  const int64_t oldPos = GetCaretPos(s);
  if (!extend) G_FindHighlightsDismissed = 1;
  if (IsSideBySideDiffActive()) {
    PlaceCaretInDiffView(s, x, y);
    return;
  }
  SessionCaretState& c = CaretOf(s);
  TableState& t = TableModeOf(s);
  bool cellsSet = false, header = false;
  if (!IsSplitViewActive(s) && !IsWordWrapActive(s) && IsCsvGridActive(s)) {
    const int64_t column = HitTestCsvColumn(s, x);
    cellsSet = true;
    // A header click moves only the cell cursor. The text caret stays where it was, which is why
    // the clamp further down is skipped.
    if (y < LineHeight()) {
      header = true;
      t.CsvCursorRow = 0;
      t.CsvCursorColumn = column;
    } else {
      c.caretLine = LineOfRow(s, RowAt(PaneStateOf(s).TopLineValue, y));
      c.caretColumn = 0;
      t.CsvCursorRow = c.caretLine;
      t.CsvCursorColumn = column;
    }
    // A plain click makes anchor and cursor the same cell; an extending one keeps the old anchor,
    // so the block grows from there.
    if (!extend) SetCsvCellSelectionAnchor(s, t.CsvCursorRow, column);
  } else {
    PositionUnderPoint(s, x, y, &c.caretLine, &c.caretColumn);
  }
  if (!header) ClampSessionCaret(s);
  EnsureCaretVisible(s);
  if (extend) {
    // Only the first extension takes the old caret as anchor. From caret 10, extending to 25
    // selects 10 to 25; extending again to 5 keeps anchor 10 and selects 5 to 10.
    if (!noted.flag) c.selectionAnchor = oldPos;
    c.selectionActive = GetCaretPos(s);
    c.hasStreamSelection = c.selectionAnchor != c.selectionActive ? 1 : 0;
  } else {
    ClearSelectionAtCaret(s);
  }
  CollapseRectSelectionToCaret(s);
  Document_Core::BreakTypingRun(s->text);
  c.blinkPhase = 1;
  if (cellsSet) RefreshActiveEditor();
  else Repaint(noted);
}

int IsPointInsideSelection(EditorSession* s, int64_t x, int64_t y) {
  if (!s) return 0;
  if (IsCsvGridActive(s)) {
    if (y < LineHeight()) return 0;
    const TableState& t = TableModeOf(s);
    const int64_t line = LineOfRow(s, RowAt(PaneStateOf(s).TopLineValue, y));
    const int64_t column = HitTestCsvColumn(s, x);
    // Anchor and cursor may lie in either order, and both end cells count as inside.
    return line >= std::min(t.CsvAnchorRow, t.CsvCursorRow) && line <= std::max(t.CsvAnchorRow, t.CsvCursorRow) &&
                   column >= std::min(t.CsvAnchorColumn, t.CsvCursorColumn) &&
                   column <= std::max(t.CsvAnchorColumn, t.CsvCursorColumn)
               ? 1
               : 0;
  }
  if (!HasAnySelection(s)) return 0;
  if (!HasRectSelection(s)) {
    if (!CaretOf(s).hasStreamSelection) return 0;
    int64_t line = 0, column = 0;
    PointToPosition(s, x, y, PaneStateOf(s).TopLineValue, GetPaneScrollColumn(s, 0), &line, &column);
    const int64_t offset = LineColToSessionPos(s, line, column);
    // The end is exclusive: for a selection from 10 to 25, offset 10 is inside and 25 is not.
    return offset >= GetSelectionStart(s) && offset < GetSelectionEnd(s) ? 1 : 0;
  }
  const int64_t line = RowAt(PaneStateOf(s).TopLineValue, y);
  const int64_t gutter = GetGutterWidthPx(s);
  const int64_t first = GetPaneScrollColumn(s, 0);
  const int64_t visual = x > gutter ? first + (x - gutter) / CharWidth() : first;
  const int64_t column = LineVisualToBufferColumn(s, line, visual);
  int64_t firstLine = 0, lastLine = 0, firstColumn = 0, lastColumn = 0;
  GetRectSelectionBounds(&firstLine, &lastLine, &firstColumn, &lastColumn, s);
  // Unlike the stream test, the last column counts as inside here.
  return line >= firstLine && line <= lastLine && column >= firstColumn && column <= lastColumn ? 1 : 0;
}

void SelectLineAtPoint(int64_t x, int64_t y) { SelectUnitAtPoint(x, y, kSelectLines, CaretLineRange); }
void SelectWordAtPoint(int64_t x, int64_t y) { SelectUnitAtPoint(x, y, kSelectWords, CaretWordRange); }

void ExtendSelectionByDrag(int64_t x, int64_t y) {
  EditorSession* s = GetSessionOrActive(nullptr);
  if (!s) return;
  const Noted noted = Note(s);
  // Kept apart because the snapshot has no rectangle flag; a change of it forces the full refresh
  // at the end.
  const int64_t oldRect = RectSelectionOf(s).shown;
  if (IsSideBySideDiffActive()) {
    // In the diff view a drag just places the caret again and selects nothing.
    PlaceCaretAtPoint(x, y, 0);
    return;
  }
  if (!IsSplitViewActive(s) && !IsWordWrapActive(s) && IsCsvGridActive(s)) {
    DragGridCursor(s, x, y);
    return;
  }
  SessionCaretState& c = CaretOf(s);
  PositionUnderPoint(s, x, y, &c.caretLine, &c.caretColumn);
  ClampSessionCaret(s);
  EnsureCaretVisible(s);
  const int64_t unit = SessionSelectionUnit(s);
  // The rectangle drag is tested first, so it wins over a word or line unit.
  if (RectSelectionOf(s).dragState) {
    SetSelectionActiveEnd(c.caretLine, c.caretColumn, s);
  } else if (unit == kSelectWords || unit == kSelectLines) {
    int64_t from = 0, to = 0;
    (unit == kSelectWords ? CaretWordRange : CaretLineRange)(s, &from, &to);
    // The anchor switches ends so that the clicked unit stays selected. If it spans 10 to 15,
    // dragging to a word at 20 to 26 selects 10 to 26; dragging back to one at 2 to 6 anchors at
    // 15 and selects 2 to 15.
    if (from >= SessionUnitStart(s)) {
      c.selectionAnchor = SessionUnitStart(s);
      c.selectionActive = to;
    } else {
      c.selectionAnchor = SessionUnitEnd(s);
      c.selectionActive = from;
    }
    // The caret snaps to the unit's far edge before the rectangle is collapsed, because the
    // collapse copies the caret's position.
    SetSessionCaretFromPos(c.selectionActive, s);
    c.hasStreamSelection = c.selectionAnchor != c.selectionActive ? 1 : 0;
    CollapseRectSelectionToCaret(s);
  } else {
    // By characters only the active end moves; the anchor is the one the press left.
    c.selectionActive = GetCaretPos(s);
    c.hasStreamSelection = c.selectionAnchor != c.selectionActive ? 1 : 0;
    CollapseRectSelectionToCaret(s);
  }
  c.blinkPhase = 1;
  // Scrolling or a rectangle change repaints everything, a changed selection or caret line goes to
  // the narrower repaint, and a move that changes none of these paints nothing.
  if (PaneStateOf(s).TopLineValue != noted.top || RectSelectionOf(s).shown != oldRect) RefreshActiveEditor();
  else if (c.hasStreamSelection != noted.flag || GetSelectionStart(s) != noted.start ||
           GetSelectionEnd(s) != noted.end || c.caretLine != noted.line)
    Repaint(noted);
}
