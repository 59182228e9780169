// Caret position helpers; see caret_position.h.
#include "view/carets/caret_position.h"

#include <algorithm>
#include <utility>

#include "core/document/session/editor_session.h"
#include "tabular/state/table_state.h"
#include "view/rows/display_rows.h"
#include "view/rows/display_text.h"
#include "view/rows/row_mappings.h"
#include "view/rows/split_panes.h"
#include "view/wiring/view_calls.h"
#include "view/state/pane_state.h"
#include "view/state/caret_state.h"

// Converts the caret between its stored line and column and a text offset, and pulls the pair into
// what the view shows. Only the pair is stored, so GetCaretPos works the offset out on each call.
// ClampSessionCaret also carries the caret's line over to the grid's cell cursor;
// SetSessionCaretFromPos leaves the grid alone, so a caller that needs the grid to follow clamps
// afterwards.
int64_t GetCaretPos(EditorSession* s) {
  s = GetSessionOrActive(s);
  if (!s) return 0;
  return LineColToSessionPos(s, CaretOf(s).caretLine, CaretOf(s).caretColumn);
}

// The line is settled before the column, because the column's limit is the length of the line
// finally chosen.
void ClampSessionCaret(EditorSession* s) {
  s = GetSessionOrActive(s);
  if (!s) return;
  SessionCaretState& c = CaretOf(s);
  // A record grid's caret stands on its rows (the header row included), which need not be the
  // document's lines: an NDJSON file without a final line break has one row more.
  const bool recordGrid = ShownRecordGrid(s) != kNoGrid;
  // At least 1, so that an empty view still gives the valid range 0 .. 0.
  const int64_t count = std::max<int64_t>(1, recordGrid ? RecordGridRowCount(s) : GetSessionViewLineCount(s));
  c.caretLine = std::clamp<int64_t>(c.caretLine, 0, count - 1);
  // Onto a line the pane shows (the filters and the grid's projections hide the others).
  if (!recordGrid && !IsDocumentLineShown(s, c.caretLine)) {
    // A negative result means that no line is shown; the caret then keeps its clamped line.
    const int64_t shown = NearestShownDocumentLine(s, c.caretLine, 1);
    if (shown >= 0) c.caretLine = shown;
  }
  const int64_t length =
      recordGrid ? int64_t(RecordGridRowText(s, c.caretLine).size()) : GetSessionLineLength(s, c.caretLine);
  c.caretColumn = std::clamp<int64_t>(c.caretColumn, 0, std::max<int64_t>(0, length));
  if (IsCsvGridActive(s)) {
    TableState& t = TableModeOf(s);
    const int64_t cursorRow = t.CsvCursorRow, anchorRow = t.CsvAnchorRow;
    if (t.CsvCursorRow != c.caretLine) {
      t.CsvCursorRow = c.caretLine;
      if (!c.hasStreamSelection) t.CsvAnchorRow = c.caretLine;
    }
    if (t.CsvCursorColumn < 0) t.CsvCursorColumn = 0;
    // Without a stream selection the anchor column collapses even when the row stayed the same, so
    // a caller that wants to keep a range of cells must save the anchor first and put it back.
    if (!c.hasStreamSelection) t.CsvAnchorColumn = t.CsvCursorColumn;
    if (t.CsvAnchorRow < 0) t.CsvAnchorRow = t.CsvCursorRow;
    if (t.CsvAnchorColumn < 0) t.CsvAnchorColumn = t.CsvCursorColumn;
    if (t.CsvCursorRow != cursorRow || t.CsvAnchorRow != anchorRow) MarkSessionChanged(s, kDirtyContent);
  }
  ShellUpdateStatusBar();
}

void SetSessionCaretFromPos(int64_t offset, EditorSession* s) {
  s = GetSessionOrActive(s);
  if (!s) return;
  offset = std::clamp<int64_t>(offset, 0, GetSessionTextLength(s));
  SessionCaretState& c = CaretOf(s);
  c.caretLine = GetSessionLineFromPos(s, offset);
  // The upper bound matters for an offset inside a two-unit line break: with a line of 5 starting
  // at 10, offset 16 gives 6 and is lowered to 5, the line's end.
  c.caretColumn = std::clamp<int64_t>(offset - LineColToSessionPos(s, c.caretLine, 0), 0,
                                      GetSessionLineLength(s, c.caretLine));
  if (!IsDocumentLineShown(s, c.caretLine)) {
    const int64_t shown = NearestShownDocumentLine(s, c.caretLine, 1);
    if (shown >= 0) c.caretLine = shown;
    c.caretColumn = std::min(c.caretColumn, GetSessionLineLength(s, c.caretLine));
  }
}

void GetSelectionLineRange(int64_t start, int64_t end, int64_t* firstLine, int64_t* lastLine, EditorSession* s) {
  s = GetSessionOrActive(s);
  int64_t first = 0, last = 0;
  if (s) {
    if (start > end) std::swap(start, end);
    const int64_t length = GetSessionTextLength(s);
    first = GetSessionLineFromPos(s, std::clamp<int64_t>(start, 0, length));
    last = GetSessionLineFromPos(s, std::clamp<int64_t>(end, 0, length));
  }
  if (firstLine) *firstLine = first;
  if (lastLine) *lastLine = last;
}

// The range includes the line's own break, since it runs up to the next line's start. Null is not
// replaced by the active session here.
void GetLineOffsetRange(EditorSession* s, int64_t line, int64_t* start, int64_t* end) {
  int64_t from = 0, to = 0;
  const int64_t count = s ? GetSessionViewLineCount(s) : 0;
  if (count >= 1) {
    line = std::clamp<int64_t>(line, 0, count - 1);
    from = LineColToSessionPos(s, line, 0);
    to = line + 1 < count ? LineColToSessionPos(s, line + 1, 0) : GetSessionTextLength(s);
    to = std::max(to, from);
  }
  if (start) *start = from;
  if (end) *end = to;
}

int64_t GetActivePaneTopLine(EditorSession* s) {
  s = GetSessionOrActive(s);
  if (!s) return 0;
  if (PaneStateOf(s).splitMode != 0 && PaneStateOf(s).activePane == 1) return GetSecondaryPaneTopLine(s);
  return PaneStateOf(s).TopLineValue;
}

// 999 lines have 3 digits and give 41 pixels, 1000 have 4 and give 50; 0 counts as one digit and
// gets the minimum of 41.
int64_t GutterWidthForLines(int64_t lines) {
  int64_t digits = 1;
  for (int64_t n = lines; n >= 10; n /= 10) ++digits;
  return std::max<int64_t>(3, digits) * 9 + 14;
}

int64_t GetLineNumberGutterWidth(EditorSession* s) { return s ? GutterWidthForLines(GetSessionLineCount(s)) : 60; }

int64_t GetPaneCanvasGadget(EditorSession* s, int64_t pane) {
  if (pane != 1) return 23;
  return IsSideBySideDiffActive() || (s && (PaneStateOf(s).splitMode == 1 || PaneStateOf(s).splitMode == 2)) ? 24 : 23;
}
