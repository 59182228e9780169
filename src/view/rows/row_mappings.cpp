// Row mappings without wrap; see row_mappings.h.
#include "view/rows/row_mappings.h"

#include <algorithm>

#include "core/document/document_hooks.h"
#include "core/document/io/document_open.h"
#include "core/document/session/editor_session.h"
#include "tabular/state/table_state.h"
#include "view/rows/display_rows.h"
#include "view/rows/display_text.h"
#include "view/rows/split_panes.h"
#include "view/state/view_metrics.h"
#include "view/wiring/view_slots.h"
#include "view/paint/viewport_cache.h"
#include "search/state/line_filter_state.h"
#include "view/state/pane_state.h"

namespace {

// Stricter than IsLineFilterActive, which looks at the flag alone. The mappings consult the
// filter's arrays only when this holds, so a pending rebuild never has its old arrays read.
bool FilterApplies(const EditorSession* s) {
  const SessionLineFilter& f = LineFilterOf(s);
  return f.filterAsYouType && !f.filterText.empty() && !f.filterState[1];
}

int64_t ClampLine(EditorSession* s, int64_t line) {
  // An empty document is treated as having one line, so the upper bound stays at 0 and std::clamp
  // gets a valid range.
  return std::clamp<int64_t>(line, 0, std::max<int64_t>(1, GetSessionLineCount(s)) - 1);
}

bool SortProjection(EditorSession* s) {
  return G_ViewTabularSlots.sortProjectionActive && G_ViewTabularSlots.sortProjectionActive(s);
}

// The line-to-row slot is part of the test because ProjectedGridRow calls it without checking.
bool FilterProjection(EditorSession* s) {
  return G_ViewTabularSlots.filterProjectionActive && G_ViewTabularSlots.filterProjectionActive(s) &&
         G_ViewTabularSlots.filterProjectionLineToRow;
}

}  // namespace

int IsLineFilterActive(EditorSession* s) { return s && LineFilterOf(s).filterAsYouType ? 1 : 0; }

// The map holds a view row per document line, negative for a hidden one. An empty map hides
// nothing, while a line beyond a filled map counts as hidden.
int IsLineVisibleInFilter(EditorSession* s, int64_t line) {
  if (!s || line < 0 || line >= GetSessionLineCount(s)) return 0;
  if (!FilterApplies(s)) return 1;
  const std::vector<int32_t>& map = LineFilterOf(s).lineMap;
  if (map.empty()) return 1;
  if (line >= int64_t(map.size())) return 0;
  return map[size_t(line)] >= 0 ? 1 : 0;
}

int64_t DocLineToFilterRow(EditorSession* s, int64_t line) {
  if (!s) return -1;
  line = ClampLine(s, line);
  const std::vector<int32_t>& map = LineFilterOf(s).lineMap;
  if (FilterApplies(s) && !map.empty() && line < int64_t(map.size())) {
    const int64_t row = map[size_t(line)];
    return row < 0 ? -1 : row;
  }
  return line;
}

int64_t FilterViewRowToDocLine(EditorSession* s, int64_t row) {
  if (!s) return 0;
  const std::vector<int32_t>& rows = LineFilterOf(s).viewToDocument;
  if (FilterApplies(s) && !rows.empty()) return rows[size_t(std::clamp<int64_t>(row, 0, int64_t(rows.size()) - 1))];
  return ClampLine(s, row);
}

int64_t GetFilterVisibleLineCount(EditorSession* s) {
  if (!s) return 0;
  // A built map may show no line at all, so 0 is a valid count here; callers that need a row must
  // raise it themselves.
  if (FilterApplies(s) && !LineFilterOf(s).lineMap.empty()) return std::max<int64_t>(0, LineFilterOf(s).visibleCount);
  return GetSessionViewLineCount(s);
}

// If neither direction has a shown line, the clamped starting line comes back although it is
// hidden, so the result alone does not prove that a line is visible.
int64_t FindNearestVisibleLine(EditorSession* s, int64_t line, int64_t direction) {
  if (!s) return 0;
  const int64_t count = GetSessionLineCount(s);
  line = std::clamp<int64_t>(line, 0, count - 1);
  if (IsLineVisibleInFilter(s, line)) return line;
  const int64_t first = direction >= 0 ? 1 : -1;
  for (int64_t l = line + first; l >= 0 && l < count; l += first)
    if (IsLineVisibleInFilter(s, l)) return l;
  for (int64_t l = line - first; l >= 0 && l < count; l -= first)
    if (IsLineVisibleInFilter(s, l)) return l;
  return line;
}

namespace {

// The projection's own row of a line, before a header row is put above it.
int64_t ProjectedGridRow(EditorSession* s, int64_t line) {
  // The projections are tried in order of precedence: SQL row map, column filter, sort, then the
  // line filter. The first that applies decides alone; their mappings are not combined here.
  if (SqlRowMapShown(s)) return G_ViewDataToolsSlots.sqlLineToRow ? G_ViewDataToolsSlots.sqlLineToRow(s, line) : -1;
  if (FilterProjection(s)) {
    const int64_t row = G_ViewTabularSlots.filterProjectionLineToRow(s, line);
    // Rows at or beyond the filter's count are not shown and become -1. The floor of 1 keeps row 0
    // valid even with a count of 0.
    const int64_t rows = std::max<int64_t>(1, TableModeOf(s).CsvFilterRowCount);
    return row < 0 || row >= rows ? -1 : row;
  }
  if (SortProjection(s) && G_ViewTabularSlots.sortLineToRow) return G_ViewTabularSlots.sortLineToRow(s, line);
  return DocLineToFilterRow(s, line);
}

// The projection's document row of a view row, before a header row is put above it.
int64_t ProjectedDocRow(EditorSession* s, int64_t row) {
  return G_ViewTabularSlots.csvViewRowToDocRow ? G_ViewTabularSlots.csvViewRowToDocRow(s, row)
                                               : FilterViewRowToDocLine(s, row);
}

bool CsvGridOfText(EditorSession* s) {
  const auto& hook = Document_Core::G_DocumentHooks.isCsvGridView;
  return hook && hook(s) && ShownRecordGrid(s) == kNoGrid;
}

}  // namespace

int GridHeaderRowAdded(EditorSession* s) {
  if (!s) return 0;
  if (SqlRowMapShown(s)) return 1;
  if (ShownRecordGrid(s) != kNoGrid) return 0;
  return TableModeOf(s).CsvFreezeHeader && CsvGridOfText(s) && ProjectedDocRow(s, 0) != 0 ? 1 : 0;
}

int64_t DocLineToGridRow(EditorSession* s, int64_t line) {
  if (!s) return -1;
  if (ShownRecordGrid(s) != kNoGrid) {
    // A record grid refuses rows out of range, whereas the text path below clamps them.
    if (line < 0 || line >= RecordGridRowCount(s)) return -1;
    if (!SqlRowMapShown(s) || line == 0) return line;  // the rows the query matched, under the header
    const int64_t row = ProjectedGridRow(s, line);
    return row < 0 ? -1 : row + 1;
  }
  line = ClampLine(s, line);
  if (!GridHeaderRowAdded(s)) return ProjectedGridRow(s, line);
  // The header is answered before the projection is asked, since the projection may leave it out
  // and would report -1. Other rows move down by one: projection row 2 is grid row 3.
  if (line == 0) return 0;
  const int64_t row = ProjectedGridRow(s, line);
  return row < 0 ? -1 : row + 1;
}

// The diff comes first because its aligned rows replace the other mappings. When no branch applies
// the line is returned as given, without clamping.
int64_t DocLineToDisplayRow(EditorSession* s, int64_t line) {
  if (!s) return -1;
  const auto& diff = Document_Core::G_DocumentHooks.isSideBySideDiffActive;
  if (diff && diff() && G_ViewSearchSlots.sideBySideRowOfLine) return G_ViewSearchSlots.sideBySideRowOfLine(s, line);
  if (SortProjection(s) || GridHeaderRowAdded(s)) return DocLineToGridRow(s, line);
  if (IsLineFilterActive(s)) return DocLineToFilterRow(s, line);
  return line;
}

int64_t GridViewRowToDocLine(EditorSession* s, int64_t row) {
  if (!s) return 0;
  if (SqlRowMapShown(s)) return CsvViewRowToDocRow(s, row);
  // The outer max makes a grid without rows answer 0 instead of -1.
  if (ShownRecordGrid(s) != kNoGrid) return std::max<int64_t>(0, std::min(row, RecordGridRowCount(s) - 1));
  if (!SortProjection(s) || !G_ViewTabularSlots.sortRowToLine) return FilterViewRowToDocLine(s, row);
  const int64_t rows = TableModeOf(s).CsvSortRowCount;
  // Without this exit the clamp below would get an upper bound of -1, which std::clamp does not
  // allow.
  if (rows < 1) return 0;
  return std::max<int64_t>(0, G_ViewTabularSlots.sortRowToLine(s, std::clamp<int64_t>(row, 0, rows - 1)));
}

int SqlRowMapShown(EditorSession* s) {
  return s && G_ViewDataToolsSlots.sqlRowMapActive && G_ViewDataToolsSlots.sqlRowMapActive(s)
             ? 1
             : 0;
}

// Undoes the shift of DocLineToGridRow: with an added header, grid row 3 asks the projection for
// its row 2. Row 0 and anything above it stand for the header line.
int64_t CsvViewRowToDocRow(EditorSession* s, int64_t row) {
  if (!s) return 0;
  if (GridHeaderRowAdded(s)) {
    // The header is the grid's row 0; the projection's rows follow it.
    if (row <= 0) return 0;
    --row;
  }
  return std::max<int64_t>(0, ProjectedDocRow(s, row));
}

// Marks rows but asks for no redraw, unlike InvalidateVisibleRows. `toEnd` is for edits that move
// the lines below, so the cache is then dropped from `line` on without an upper limit.
void InvalidateEditedRows(EditorSession* s, int64_t line, int toEnd) {
  if (!s) return;
  line = std::max<int64_t>(line, 0);
  const int64_t top = PaneStateOf(s).TopLineValue;
  const int64_t last = std::max(top, top + std::max<int64_t>(1, G_VisibleRows) - 1);
  // Under wrap, display rows are not line numbers, and one edited line can move the rows below it,
  // so the whole view is marked.
  if (IsWordWrapActive(s)) {
    MarkRowsDirty(s, top, last);
    return;
  }
  // An edit below the view would give a range that ends before it starts; taking the larger end
  // prevents that.
  const int64_t to = toEnd ? std::max(line, last) : line;
  if (DocumentLinesMayBeHidden(s)) {
    // Rows are not lines under a filter: the line's text is dropped, the rows in view repainted.
    InvalidateLineCacheRange(s, line, toEnd ? INT64_MAX : to);
    MarkRowsDirty(s, top, last);
    return;
  }
  // Rows cached below the view (shown before a scroll) change too when lines moved.
  InvalidateLineCacheRange(s, line, toEnd ? INT64_MAX : to);
  MarkRowsDirty(s, line, to);
}

void InvalidateVisibleRows(EditorSession* s) {
  if (!s) return;
  const int64_t top = PaneStateOf(s).TopLineValue;
  MarkRowsDirty(s, top, top + std::max<int64_t>(1, G_VisibleRows) - 1);
  if (G_ViewWindowSlots.redrawEditorCanvas) G_ViewWindowSlots.redrawEditorCanvas();
}

// Both the grammar number and the extension have to match. Trailing spaces and tabs are cut from
// the extension before it is compared.
int IsLogDocument(EditorSession* s) {
  if (!s || s->language.CurrentHostGrammarID != 5) return 0;
  std::string ext = Document_Core::LowerExtension(s->path);
  while (!ext.empty() && (ext.back() == ' ' || ext.back() == '\t')) ext.pop_back();
  return ext == "log" ? 1 : 0;
}

int64_t GetDiffHunkCount() { return G_ViewSearchSlots.diffHunkCount ? G_ViewSearchSlots.diffHunkCount() : 0; }
