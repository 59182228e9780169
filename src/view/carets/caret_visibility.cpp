// Caret visibility and the repaint after a caret move; see caret_visibility.h.
#include "view/carets/caret_visibility.h"

#include <algorithm>

#include "core/document/session/editor_session.h"
#include "tabular/state/table_state.h"
#include "view/carets/caret_position.h"
#include "view/rows/display_columns.h"
#include "view/rows/display_rows.h"
#include "view/rows/display_text.h"
#include "view/grid/grid_columns.h"
#include "view/rows/row_mappings.h"
#include "view/rows/split_panes.h"
#include "view/state/view_metrics.h"
#include "view/wiring/view_calls.h"
#include "view/wiring/view_settings.h"
#include "view/wiring/view_slots.h"
#include "view/paint/viewport_cache.h"
#include "view/paint/viewport_lines.h"
#include "view/state/rect_selection_state.h"
#include "view/state/pane_state.h"
#include "view/state/caret_state.h"

namespace {

// Scrolls the active pane until the caret shows, then repaints the rows that a move changed.
// EnsureCaretVisible settles the vertical position first and then picks one horizontal rule: word
// wrap, grid columns or text columns. The repaint functions run after it and compare the values
// noted before the move with the session's present state. They narrow the work to a band of rows
// only while display rows equal document lines; otherwise they refresh the whole editor.
// RepaintLineRange is the common end of the narrow paths.
int64_t ActivePaneOf(const EditorSession* s) {
  const SessionPaneState& panes = PaneStateOf(s);
  return panes.splitMode != 0 && panes.activePane == 1 ? 1 : 0;
}

// A cursor left of the first visible column becomes that column itself. Otherwise columns are
// dropped from the left until the cursor's right edge fits: with columns of 100 pixels, an area of
// 250, first column 0 and cursor 3, the edge goes 400, 300, 200 and the first column ends at 2. A
// column wider than the area ends up as the first one.
void ScrollGridColumnIntoView(EditorSession* s) {
  TableState& t = TableModeOf(s);
  const int64_t n = GetVisibleCsvColumnCount(s);
  t.CsvCursorColumn = std::clamp<int64_t>(t.CsvCursorColumn, 0, n - 1);
  t.CsvAnchorColumn = std::clamp<int64_t>(t.CsvAnchorColumn, 0, n - 1);
  t.CsvScrollColumn = std::clamp<int64_t>(t.CsvScrollColumn, 0, n - 1);
  const int64_t area = std::max<int64_t>(36, GetEditorTextAreaWidthPx(s, ActivePaneOf(s), 0.0f));
  if (t.CsvCursorColumn < t.CsvScrollColumn) t.CsvScrollColumn = t.CsvCursorColumn;
  int64_t x = 0;
  for (int64_t p = t.CsvScrollColumn; p < t.CsvCursorColumn; ++p) x += GetCsvColumnWidthPx(s, p);
  const int64_t w = GetCsvColumnWidthPx(s, t.CsvCursorColumn);
  while (t.CsvScrollColumn < t.CsvCursorColumn && x + w > area) {
    x -= GetCsvColumnWidthPx(s, t.CsvScrollColumn);
    ++t.CsvScrollColumn;
  }
  t.CsvScrollColumn = std::max<int64_t>(0, t.CsvScrollColumn);
}

// Works in visual columns, not buffer columns, and shifts by the least amount: with 80 columns
// from 0, a caret at 80 makes column 1 the first.
void ScrollTextColumnIntoView(EditorSession* s) {
  const int64_t cols = GetSessionTextColumns(s);
  const int64_t old = GetActivePaneScrollColumn(s);
  int64_t v = LineBufferToVisualColumn(s, CaretOf(s).caretLine, CaretOf(s).caretColumn);
  if (IsSideBySideDiffActive()) v += kDiffMarkerColumns;  // the caret is drawn after the row's marker
  int64_t first = old;
  if (v < first) first = v;
  else if (v >= first + cols) first = v - cols + 1;
  first = std::max<int64_t>(0, first);
  if (first == old) return;
  SetActivePaneScrollColumn(s, first);
  const int64_t top = PaneStateOf(s).TopLineValue;
  // A horizontal shift changes the content of every visible row, not just the caret's, so the
  // whole page is marked; painting is left to the caller.
  MarkRowsDirty(s, top, top + std::max<int64_t>(1, G_VisibleRows) - 1);
}

// Widens [lo, hi] (-1 = unset) by [a, b].
void Widen(int64_t& lo, int64_t& hi, int64_t a, int64_t b) {
  lo = lo < 0 ? a : std::min(lo, a);
  hi = hi < 0 ? b : std::max(hi, b);
}

}  // namespace

void ScrollCaretRowIntoView(EditorSession* s) {
  s = GetSessionOrActive(s);
  if (!s) return;
  // The top row counts display rows, so the caret's line must be mapped whenever the two differ,
  // for example under word wrap.
  const int64_t row = DisplayRowsDifferFromLines(s) ? LogicalToVisualRow(s, CaretOf(s).caretLine, CaretOf(s).caretColumn)
                                                    : CaretOf(s).caretLine;
  if (IsSplitViewActive(s)) {
    const int64_t top = GetActivePaneTopLine(s);
    const int64_t rows = std::max<int64_t>(1, GetActivePaneVisibleRows(s));
    const int64_t pane = PaneStateOf(s).activePane == 1 ? 1 : 0;
    if (row < top) SetPaneTopLine(pane, row, s);
    else if (row >= top + rows) SetPaneTopLine(pane, row - rows + 1, s);
    return;
  }
  int64_t& top = PaneStateOf(s).TopLineValue;
  const int64_t rows = std::max<int64_t>(1, G_VisibleRows);
  // With 30 rows from top 10, row 40 is just below the view and moves the top to 11; rows 10 to 39
  // leave it alone.
  if (row < top) top = row;
  else if (row >= top + rows) top = row - rows + 1;
  top = std::max<int64_t>(0, top);
}

void EnsureCaretVisible(EditorSession* s) {
  s = GetSessionOrActive(s);
  if (!s) return;
  ScrollCaretRowIntoView(s);
  // Resets any horizontal scroll left over from before wrapping was on.
  if (IsWordWrapActive(s)) SetActivePaneScrollColumn(s, 0);
  else if (IsCsvGridActive(s)) ScrollGridColumnIntoView(s);
  else if (EditorCanvasShown()) ScrollTextColumnIntoView(s);
  SchedulePreviewUpdate(s, PaneStateOf(s).TopLineValue);
  UpdateVerticalScrollBars();
}

namespace {

// The rows a caret move changed, also when the view scrolled with it: the canvas moves what it
// painted with the view and paints the rows the move uncovered besides these (or every row, where
// it cannot), and the scroll bars follow the view.
void RepaintMovedRows(EditorSession* s, int64_t firstRow, int64_t lastRow, int64_t oldTopLine) {
  RepaintLineRange(firstRow, lastRow);
  if (PaneStateOf(s).TopLineValue != oldTopLine && EditorCanvasShown()) UpdateScrollBars(s, 0);
}

}  // namespace

void RepaintCaretLines(int64_t oldCaretLine, int64_t oldTopLine) {
  EditorSession* s = GetSessionOrActive(nullptr);
  if (!s) return;
  // The noted values are document lines and cannot serve as row numbers here, so the whole view is
  // refreshed.
  if (DisplayRowsDifferFromLines(s)) {
    RefreshActiveEditor();
    return;
  }
  RepaintMovedRows(s, std::min(oldCaretLine, CaretOf(s).caretLine), std::max(oldCaretLine, CaretOf(s).caretLine),
                   oldTopLine);
}

void RepaintAfterCaretMove(int64_t oldCaretLine, int64_t oldTopLine, int64_t oldSelectionFlag,
                           int64_t oldSelectionStart, int64_t oldSelectionEnd) {
  EditorSession* s = GetSessionOrActive(nullptr);
  if (!s) return;
  if (DisplayRowsDifferFromLines(s) || RectSelectionOf(s).shown) {
    RefreshActiveEditor();
    return;
  }
  const int64_t start = GetSelectionStart(s), end = GetSelectionEnd(s);
  const bool had = oldSelectionFlag != 0, has = CaretOf(s).hasStreamSelection != 0;
  // The selection looks as it did, either absent both times or with the same ends, so only the two
  // caret lines need paint.
  if (had == has && !(had && (start != oldSelectionStart || end != oldSelectionEnd))) {
    RepaintCaretLines(oldCaretLine, oldTopLine);
    return;
  }
  // -1 can stand for "nothing yet" because line numbers start at 0. The result is one continuous
  // band, so lines between two separate changes are repainted too.
  int64_t lo = -1, hi = -1, a = 0, b = 0;
  if (had && has) {
    // A line inside both selections, or outside both, looks as it did: only the lines from where
    // an end of the selection was to where it is now change (a growing selection repaints a row).
    const int64_t was[2] = {oldSelectionStart, oldSelectionEnd}, now[2] = {start, end};
    for (int k = 0; k < 2; ++k)
      if (was[k] != now[k]) {
        // A selection growing from 10 .. 50 to 10 .. 60 has only its end moved, so just the lines
        // of offsets 50 to 60 are added.
        GetSelectionLineRange(was[k], now[k], &a, &b, s);
        Widen(lo, hi, a, b);
      }
  } else {
    // When the selection appeared or vanished, all its lines change their look, so the full range
    // is taken.
    if (had) {
      GetSelectionLineRange(oldSelectionStart, oldSelectionEnd, &a, &b, s);
      Widen(lo, hi, a, b);
    }
    if (has) {
      GetSelectionLineRange(start, end, &a, &b, s);
      Widen(lo, hi, a, b);
    }
  }
  Widen(lo, hi, oldCaretLine, oldCaretLine);
  Widen(lo, hi, CaretOf(s).caretLine, CaretOf(s).caretLine);
  if (lo >= 0 && lo <= hi) RepaintMovedRows(s, lo, hi, oldTopLine);
  else RepaintCaretLines(oldCaretLine, oldTopLine);
}

void RepaintLineRange(int64_t firstRow, int64_t lastRow) {
  EditorSession* s = GetSessionOrActive(nullptr);
  if (!s) return;
  // The rows must be marked before the redraw, which paints the marked ones.
  MarkRowsDirty(s, firstRow, lastRow);
  RedrawEditorCanvas();
}

void RepaintLineRows(int64_t line) {
  EditorSession* s = GetSessionOrActive(nullptr);
  if (!s) return;
  // The line may stand at different rows in the two panes, so a single row range would not cover
  // both.
  if (IsSplitViewActive(s)) {
    RefreshActiveEditor();
    return;
  }
  if (DisplayRowsDifferFromLines(s)) {
    if (line < 0 || line >= GetSessionLineCount(s)) return;
    // A hidden line has no row of its own; mapping it would repaint some other line's row.
    if (IsLineFilterActive(s) && !IsLineVisibleInFilter(s, line)) return;
    if (!IsLineShownByLevelFilter(s, line)) return;
    const int64_t first = LogicalToVisualRow(s, line, 0);
    // A wrapped line covers several rows: the first comes from column 0 and the last from the
    // line's end.
    const int64_t last = std::max(first, LogicalToVisualRow(s, line, GetSessionLineLength(s, line)));
    RepaintLineRange(first, last);
    return;
  }
  const int64_t top = PaneStateOf(s).TopLineValue;
  // A line outside the view needs no paint.
  if (line >= top && line <= top + std::max<int64_t>(1, G_VisibleRows) - 1) RepaintLineRange(line, line);
}
