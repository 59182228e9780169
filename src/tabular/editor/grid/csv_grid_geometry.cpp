// Grid geometry and pointer; see csv_grid_geometry.h.
#include "tabular/editor/grid/csv_grid_geometry.h"

#include <algorithm>
#include <set>

#include "core/document/session/editor_session.h"
#include "tabular/state/table_state.h"
#include "tabular/fields/csv_cells.h"
#include "tabular/grid/csv_row_fields.h"
#include "tabular/grid/csv_table_format.h"
#include "view/grid/grid_columns.h"
#include "view/paint/viewport_lines.h"
#include "view/rows/display_rows.h"
#include "view/rows/display_text.h"
#include "view/rows/split_panes.h"
#include "view/state/view_metrics.h"
#include "view/wiring/view_calls.h"
#include "view/wiring/view_settings.h"
#include "view/wiring/view_slots.h"
#include "view/state/pane_state.h"

namespace {

// Maps canvas pixels to cells and keeps the horizontal scroll, the hover fields and the row cache
// in TableState in step with the document. UpdateCsvGridColumnCount is the pass that fills the
// cache: it resets on a new text revision or delimiter, measures the header and the rows around
// the screen, prunes the rest and clamps the scroll column. Hit testing and EnsureCsvColumnVisible
// both start from that scroll column. Changes of hover or scroll end in MarkSessionChanged. The
// line height is taken as at least 1, since the pointer code divides by it.
int64_t Lh() { return std::max<int64_t>(1, G_LineHeight); }

// JSON mode counts only once its model exists; until then the rows are the document's own lines.
bool InRecordGrid(const EditorSession* s) {
  const TableState& t = TableModeOf(s);
  return (t.JsonGridMode && t.jsonGridModel) || t.ParquetGridMode || t.NdjsonGridMode;
}

// The display rows the grid shows (a row past them maps to nothing).
int64_t GridDisplayRows(EditorSession* s) { return std::max<int64_t>(1, GetDisplayLineCount(s, 0)); }

// The text the row cache is filled from: the grid model's row (into `held`), else the screen's
// cached line itself, or of a line longer than the cache keeps only its head (into `held`): a
// line of millions of characters is neither decoded whole nor copied to be measured.
const std::u16string& ScanText(EditorSession* s, int64_t row, std::u16string& held) {
  if (InRecordGrid(s) && G_CsvGridModelRowTextSlot) {
    // The returned reference may point into `held`, so the buffer must outlive it, and the next
    // call with the same buffer may overwrite the text.
    held = G_CsvGridModelRowTextSlot(s, row);
    return held;
  }
  if (GetDisplayLineLength(row, s) <= kCsvRowHeadUnits) return GetViewportLineText(s, row);
  // One unit past the limit, so a cut line is still longer than kCsvRowHeadUnits, while a line of
  // exactly that length takes the path above.
  held = ViewportLineHead(s, row, kCsvRowHeadUnits + 1);
  return held;
}

// An estimate from a nominal width, not from the real column widths: with 8 px characters a column
// counts as 144 px, so a 1000 px text area fits 6. The result is at least 1.
int64_t ColumnsThatFit(EditorSession* s) {
  const int64_t each = std::max<int64_t>(48, 18 * G_CharWidth);
  return std::max<int64_t>(1, GetEditorTextAreaWidthPx(s, 0, 0.0f) / each);
}

}  // namespace

// Adds up column widths from the first shown column until the right edge passes x. With a gutter
// of 50 and widths 100 and 80, x = 160 is past the edge at 150 but before 230, so the second shown
// column is hit. A pixel exactly on an edge belongs to the next column.
int64_t Tabular::HitTestCsvColumn(EditorSession* s, int64_t x) {
  if (!s) return 0;
  const int64_t first = std::max<int64_t>(0, TableModeOf(s).CsvScrollColumn);
  int64_t right = GetGutterWidthPx(s);
  if (x < right) return first;
  // Bounds the walk for an x far to the right, so the result can lie past the last column.
  const int64_t stop = first + std::max<int64_t>(1, TableModeOf(s).CsvGridColumnCount) + 512;
  for (int64_t p = first; p < stop; ++p) {
    right += GetCsvColumnWidthPx(s, p);
    if (right > x) return p;
  }
  return stop;
}

void EnsureCsvColumnVisible(EditorSession* s, int64_t position) {
  if (!s) return;
  TableState& t = TableModeOf(s);
  const int64_t W = std::max<int64_t>(1, GetEditorTextAreaWidthPx(s, 0, 0.0f));
  if (position < t.CsvScrollColumn) {
    t.CsvScrollColumn = std::max<int64_t>(0, position);
    MarkSessionChanged(s, 1);
    return;
  }
  int64_t total = 0;
  for (int64_t p = t.CsvScrollColumn; p <= position; ++p) total += GetCsvColumnWidthPx(s, p);
  if (total <= W) return;
  // Drops columns from the left until the rest fits. With W = 300, four columns of 120 px and
  // position 3, the total goes 480, 360, 240 and the scroll column becomes 2. The wanted column
  // itself is never dropped, so one wider than W ends up first and is cut.
  int64_t f = t.CsvScrollColumn;
  while (total > W && f < position) total -= GetCsvColumnWidthPx(s, f++);
  t.CsvScrollColumn = f;
  MarkSessionChanged(s, 1);
}

void HandleCsvGridMouseMove(EditorSession* s, int64_t x, int64_t y) {
  if (!IsCsvGridActive(s)) return;
  TableState& t = TableModeOf(s);
  int64_t row = -1, column = -1, separator = -1, marker = -1;
  if (y < Lh()) {
    row = 0;
    column = Tabular::HitTestCsvColumn(s, x);
    if (t.CsvFreezeHeader) {
      const double scale = G_ViewWindowSlots.displayScale ? G_ViewWindowSlots.displayScale() : 1.0;
      const int64_t width = G_ViewWindowSlots.editorCanvasWidth ? G_ViewWindowSlots.editorCanvasWidth() : 0;
      separator = HitTestCsvColumnSeparator(s, x, int64_t(double(width) * scale));
      marker = CsvHiddenColumnGapAt(s, x);
    }
  } else {
    // With top row 200 and a line height of 20, y = 65 gives display row 203. Past the last row
    // nothing is mapped and row and column stay -1.
    const int64_t display = PaneStateOf(s).TopLineValue + y / Lh();
    int64_t line = -1, start = 0, length = 0, continuation = 0;
    if (display >= 0 && display < GridDisplayRows(s) &&
        GetVisualRowInfo(s, display, &line, &start, &length, &continuation, 0) && line >= 0) {
      row = line;
      column = Tabular::HitTestCsvColumn(s, x);
    }
  }
  // Runs before the comparison below, so the cursor is set even when the hover has not changed.
  if (separator >= 0) {
    if (G_ViewWindowSlots.setCursorSizeWE) G_ViewWindowSlots.setCursorSizeWE();
  } else if (G_ViewWindowSlots.setCursorArrow) {
    G_ViewWindowSlots.setCursorArrow();
  }
  if (row == t.CsvHoverRow && column == t.CsvHoverColumn && separator == t.CsvHoverSeparator &&
      marker == t.CsvColumnMarkerIndex)
    return;
  t.CsvHoverRow = row;
  t.CsvHoverColumn = column;
  t.CsvHoverSeparator = separator;
  t.CsvColumnMarkerIndex = marker;
  MarkSessionChanged(s, 1);
}

void ClearCsvGridHover(EditorSession* s) {
  if (!s) return;
  TableState& t = TableModeOf(s);
  if (t.CsvHoverRow < 0 && t.CsvHoverColumn < 0 && t.CsvHoverSeparator < 0 && t.CsvColumnMarkerIndex < 0) return;
  t.CsvHoverRow = t.CsvHoverColumn = t.CsvHoverSeparator = t.CsvColumnMarkerIndex = -1;
  MarkSessionChanged(s, 1);
}

void UpdateCsvGridColumnCount(EditorSession* s) {
  if (!IsCsvGridActive(s)) return;
  TableState& t = TableModeOf(s);
  const std::u16string delimiter = GetSessionDelimiter(s);
  const int64_t revision = s->serials.textRevision;
  if (t.CsvRowCacheRevision != revision || t.CsvRowCacheDelimiter != delimiter) {
    // The reset must come before the two assignments, because it sets the cached revision to -1
    // and clears the delimiter; the other way round, each call would reset again.
    ResetCsvGridState(s, 1);
    t.CsvRowCacheRevision = revision;
    t.CsvRowCacheDelimiter = delimiter;
  }
  const int64_t top = PaneStateOf(s).TopLineValue;
  const int64_t lastRow = GridDisplayRows(s) - 1;
  const int64_t from = std::max<int64_t>(0, top - kCsvRowScanAbove);
  // With top row 1000 and 40 visible rows the window is 952 to 1087, cut at the last row and never
  // ending before its start.
  const int64_t to = std::max(from, std::min(lastRow, top + std::max<int64_t>(1, G_VisibleRows) + kCsvRowScanBelow));
  const int64_t lines = InRecordGrid(s) ? lastRow + 1 : GetSessionLineCountOrZero(s);
  std::u16string model;
  // The header is measured even when scrolled far away, so its columns count towards the grid's
  // width.
  if (lines > 0) GetCsvRowFieldCount(s, 0, ScanText(s, 0, model));
  std::set<int64_t> scanned;
  for (int64_t display = from; display <= to; ++display) {
    int64_t line = -1, start = 0, length = 0, continuation = 0;
    if (!GetVisualRowInfo(s, display, &line, &start, &length, &continuation, 0) || line < 0) continue;
    if (line != 0) GetCsvRowFieldCount(s, line, ScanText(s, line, model));  // the header was read above
    scanned.insert(line);
  }
  // Keeping only row 0 and this window stops the cache from growing as a large file is scrolled
  // through.
  for (auto it = t.CsvRowCache.begin(); it != t.CsvRowCache.end();) {
    if (it->first != 0 && !scanned.count(it->first)) it = t.CsvRowCache.erase(it);
    else ++it;
  }
  // Has to follow the scan, which may have raised the column count: with 20 columns and 6 that
  // fit, the scroll stops at 14.
  t.CsvScrollColumn = std::clamp<int64_t>(t.CsvScrollColumn, 0,
                                          std::max<int64_t>(0, t.CsvGridColumnCount - ColumnsThatFit(s)));
}

void ResetCsvGridState(EditorSession* s, int keepScroll) {
  if (!s) return;
  TableState& t = TableModeOf(s);
  ClearCsvRowCacheBuffers(s);
  t.CsvRowCache.clear();
  t.CsvRowCacheRevision = -1;
  t.CsvRowCacheDelimiter.clear();
  // Back to 1; the next UpdateCsvGridColumnCount learns the real count from the rows again.
  t.CsvGridColumnCount = 1;
  if (keepScroll != 1) t.CsvScrollColumn = 0;
  // Valid cursor and anchor positions survive a reset. The cursor is repaired first because a
  // missing anchor is then placed on it.
  if (t.CsvCursorColumn < 0) t.CsvCursorColumn = 0;
  if (t.CsvCursorRow < 0) t.CsvCursorRow = 0;
  if (t.CsvAnchorColumn < 0) t.CsvAnchorColumn = t.CsvCursorColumn;
  if (t.CsvAnchorRow < 0) t.CsvAnchorRow = t.CsvCursorRow;
  t.CsvHoverColumn = t.CsvHoverRow = t.CsvHoverSeparator = -1;
  ClearCsvColumnResize(s);
}

int TrimSessionViewportCache(EditorSession* s) {
  TrimViewportCache(s);
  return 0;
}
