// The cell editor's geometry; see csv_edit_geometry.h.
#include "tabular/editor/grid/csv_edit_geometry.h"

#include <algorithm>

#include "core/document/session/editor_session.h"
#include "tabular/state/table_state.h"
#include "tabular/grid/csv_column_layout.h"
#include "view/grid/grid_columns.h"
#include "view/rows/display_rows.h"
#include "view/rows/row_mappings.h"
#include "view/rows/split_panes.h"
#include "view/wiring/view_settings.h"
#include "view/wiring/view_slots.h"
#include "view/state/pane_state.h"

namespace {

// Scrolls a row into view for the cell editor and works out the cell's rectangle on the canvas.
// Both steps turn the document row into a grid row, keeping the document row when it has no
// mapping, and share the pane's TopLineValue. Scrolling has to come first, since the rectangle is
// given only for a cell that fits at the current scroll position.
int64_t DisplayRowOf(EditorSession* s, int64_t row) {
  const int64_t line = DocLineToGridRow(s, row);
  return line < 0 ? row : line;
}

}  // namespace

int EnsureGridRowVisibleForEdit(EditorSession* s, int64_t row) {
  if (!s) return 0;
  const int64_t v = GetActivePaneVisibleRows(s);
  const int64_t maxTop = std::max<int64_t>(0, GetDisplayLineCount(s, 0) - v);
  const int64_t line = DisplayRowOf(s, row);
  // A frozen header covers the pane's first row, so the target must sit one row lower.
  const int64_t pinned = TableModeOf(s).CsvFreezeHeader && line >= 1 ? 1 : 0;
  int64_t top = PaneStateOf(s).TopLineValue;
  bool moved = false;
  if (line > 0 && line < top + pinned) {
    top = line - pinned;
    moved = true;
  } else if (line >= top + v - 1) {
    top = line - v + 2;
    moved = true;
  }
  if (moved) {
    PaneStateOf(s).TopLineValue = std::clamp<int64_t>(top, 0, maxTop);
    MarkSessionChanged(s, kDirtyContent);
  }
  return 0;
}

int GetCsvCellRect(EditorSession* s, int64_t row, int64_t column, int64_t* xOut, int64_t* yOut, int64_t* wOut,
                   int64_t* hOut) {
  if (!s || !TableModeOf(s).CsvTableMode || !TableModeOf(s).CsvGridView) return 0;
  const int64_t canvasW = G_ViewWindowSlots.editorCanvasWidth ? G_ViewWindowSlots.editorCanvasWidth() : 0;
  const int64_t canvasH = G_ViewWindowSlots.editorCanvasHeight ? G_ViewWindowSlots.editorCanvasHeight() : 0;
  const int64_t h = std::max<int64_t>(1, G_LineHeight);
  const int64_t line = DisplayRowOf(s, row);
  const int64_t top = PaneStateOf(s).TopLineValue;
  int64_t y = (line - top) * h;
  if (TableModeOf(s).CsvFreezeHeader) {
    if (line == 0) y = 0;
    else if (line <= top) return 0;
  }
  if (y < 0 || y + h > canvasH) return 0;
  if (IsCsvColumnHidden(s, CsvDisplayToDataColumn(s, column))) return 0;
  const int64_t x = GetCsvColumnX(s, column);
  if (x < GetGutterWidthPx(s) || x >= canvasW) return 0;
  int64_t w = GetCsvColumnWidthPx(s, column);
  // Only the right side is clipped: x 900 and width 200 on a 1000-pixel canvas leave 100.
  if (x + w > canvasW) w = canvasW - x;
  if (w < 1) return 0;
  if (xOut) *xOut = x;
  if (yOut) *yOut = y;
  if (wOut) *wOut = w;
  if (hOut) *hOut = h;
  return 1;
}
