// Grid column geometry; see grid_columns.h.
#include "view/grid/grid_columns.h"

#include <algorithm>
#include <cstdlib>

#include "core/document/session/editor_session.h"
#include "tabular/state/table_state.h"
#include "view/rows/split_panes.h"
#include "view/state/view_metrics.h"
#include "view/wiring/view_slots.h"

namespace {

// Translates between display positions, data columns and canvas pixels, and drives the drag that
// resizes a column. A position is mapped through CsvVisibleColumns to a data column, whose width
// is looked up in CsvColumnWidths; x positions are sums of those widths, starting from the
// scrolled-to column. Begin records the separator, mouse x and starting width in the session's
// TableState, Update derives new widths from that record, and Finish or Clear wipes it.
// Hidden-column gaps are found by comparing neighbours in the visible list with their places in
// CsvColumnOrder.
void ClearResizeRecord(TableState& t) {
  t.CsvResizeActive = 0;
  t.CsvResizeColumn = -1;
  t.CsvResizeStartX = t.CsvResizeStartWidth = 0;
}

bool Hidden(const EditorSession* s, int64_t dataColumn) { return TableModeOf(s).CsvHiddenColumns.count(dataColumn) != 0; }

int64_t FullOrderPosition(const EditorSession* s, int64_t dataColumn) {
  const std::vector<int64_t>& order = TableModeOf(s).CsvColumnOrder;
  const auto it = std::find(order.begin(), order.end(), dataColumn);
  return it == order.end() ? -1 : int64_t(it - order.begin());
}

// The range is clamped to the order's size, and an empty range answers false, so callers can pass
// the neighbours' positions plus one unchecked.
bool AnyHidden(const EditorSession* s, int64_t from, int64_t to) {  // full-order positions [from, to)
  const std::vector<int64_t>& order = TableModeOf(s).CsvColumnOrder;
  for (int64_t p = std::max<int64_t>(0, from); p < std::min<int64_t>(to, int64_t(order.size())); ++p)
    if (Hidden(s, order[size_t(p)])) return true;
  return false;
}

}  // namespace

int64_t CsvDisplayToDataColumn(EditorSession* s, int64_t position) {
  if (!s || position < 0 || position >= int64_t(TableModeOf(s).CsvVisibleColumns.size())) return position;
  return TableModeOf(s).CsvVisibleColumns[size_t(position)];
}

int64_t CsvCursorDataColumn(EditorSession* s) { return s ? CsvDisplayToDataColumn(s, TableModeOf(s).CsvCursorColumn) : 0; }

int64_t GetCsvColumnDisplayIndex(EditorSession* s, int64_t dataColumn) {
  if (!s) return dataColumn;
  const std::vector<int64_t>& shown = TableModeOf(s).CsvVisibleColumns;
  const auto it = std::find(shown.begin(), shown.end(), dataColumn);
  // The fallback can equal another column's position: with columns 0 and 2 shown, hidden column 1
  // answers 1, which is where column 2 stands.
  return it == shown.end() ? dataColumn : int64_t(it - shown.begin());
}

// Answers a data column, not a position: with the visible order 2, 0, 1, the one before column 0
// is 2. The first shown column has none and gives -1.
int64_t GetPrevDisplayColumn(EditorSession* s, int64_t dataColumn) {
  if (!s) return -1;
  const int64_t p = GetCsvColumnDisplayIndex(s, dataColumn);
  const int64_t n = int64_t(TableModeOf(s).CsvVisibleColumns.size());
  if (p < 1 || p >= n) return -1;
  return TableModeOf(s).CsvVisibleColumns[size_t(p - 1)];
}

int64_t GetCsvColumnWidth(EditorSession* s, int64_t dataColumn) {
  if (!s) return kDefaultColumnWidth;
  const auto it = TableModeOf(s).CsvColumnWidths.find(std::max<int64_t>(0, dataColumn));
  return it != TableModeOf(s).CsvColumnWidths.end() && it->second >= kMinimumColumnWidth ? it->second : kDefaultColumnWidth;
}

int64_t GetCsvColumnWidthPx(EditorSession* s, int64_t position) {
  return GetCsvColumnWidth(s, CsvDisplayToDataColumn(s, position));
}

void SetCsvColumnWidth(EditorSession* s, int64_t position, int64_t width) {
  if (!s) return;
  const int64_t column = CsvDisplayToDataColumn(s, std::max<int64_t>(0, position));
  // The clamp comes before the comparison with the default, so a width of 5 is stored as 20, while
  // exactly 144 leaves no entry behind.
  width = std::max(width, kMinimumColumnWidth);
  if (width == kDefaultColumnWidth) {
    TableModeOf(s).CsvColumnWidths.erase(column);
  } else {
    TableModeOf(s).CsvColumnWidths[column] = width;
  }
}

// At most one of the two loops runs. With a gutter of 50, widths of 144 and scroll 2, position 4
// lies at 50 + 288 = 338, and position 1, scrolled off to the left, at 50 - 144 = -94.
int64_t GetCsvColumnX(EditorSession* s, int64_t position) {
  const int64_t scroll = s ? std::max<int64_t>(0, TableModeOf(s).CsvScrollColumn) : 0;
  int64_t x = GetGutterWidthPx(s);
  for (int64_t p = scroll; p < position; ++p) x += GetCsvColumnWidthPx(s, p);
  for (int64_t p = position; p < scroll; ++p) x -= GetCsvColumnWidthPx(s, p);
  return x;
}

int64_t GetCsvColumnsPerPage(EditorSession* s) {
  // An estimate from the character width, not from the real column widths: with 8-pixel characters
  // a column counts as 144, so a 1000-pixel area holds 6.
  const int64_t assumed = std::max<int64_t>(48, 18 * std::max<int64_t>(1, G_CharWidth));
  return std::max<int64_t>(1, GetEditorTextAreaWidthPx(s, 0, 0.0f) / assumed);
}

int64_t HitTestCsvColumnSeparator(EditorSession* s, int64_t x, int64_t areaWidth) {
  if (!s || areaWidth < GetGutterWidthPx(s) + 8) return -1;
  const int64_t first = std::max<int64_t>(0, TableModeOf(s).CsvScrollColumn);
  // Real columns can be narrower than the estimate, so extra positions are scanned: a page of 6
  // gives 13 candidates.
  const int64_t positions = std::max<int64_t>(GetCsvColumnsPerPage(s) + 6, 4) + 1;
  for (int64_t d = first; d < first + positions; ++d) {
    if (Hidden(s, CsvDisplayToDataColumn(s, d))) continue;
    const int64_t right = GetCsvColumnX(s, d) + GetCsvColumnWidthPx(s, d);
    // Column widths read as at least 20, so two separators can't both lie within 5 pixels of x and
    // the first match is the only one.
    if (std::llabs(x - right) <= 5 && right <= areaWidth + 5) return d;
    if (right > areaWidth + 5) break;
  }
  return -1;
}

int BeginCsvColumnResize(EditorSession* s, int64_t x, int64_t areaWidth) {
  if (!s || !TableModeOf(s).CsvFreezeHeader) return 0;
  const int64_t d = HitTestCsvColumnSeparator(s, x, areaWidth);
  if (d < 0) return 0;
  TableState& t = TableModeOf(s);
  t.CsvHoverSeparator = d;
  t.CsvResizeActive = 1;
  // This is a display position; SetCsvColumnWidth turns it into a data column on each update.
  t.CsvResizeColumn = d;
  t.CsvResizeStartX = x;
  t.CsvResizeStartWidth = GetCsvColumnWidthPx(s, d);
  if (G_ViewWindowSlots.captureCanvasMouse) G_ViewWindowSlots.captureCanvasMouse();
  if (G_ViewWindowSlots.setCursorSizeWE) G_ViewWindowSlots.setCursorSizeWE();
  return 1;
}

int UpdateCsvColumnResize(EditorSession* s, int64_t x) {
  if (!s) return 1;
  const TableState& t = TableModeOf(s);
  if (!t.CsvResizeActive) return 1;
  // The width is computed from the start of the drag, not from the last move, so clamping loses
  // nothing when the mouse comes back. A 144-pixel column grabbed at x 300 becomes 174 at 330 and
  // stops at 20 at 100.
  SetCsvColumnWidth(s, t.CsvResizeColumn, t.CsvResizeStartWidth + (x - t.CsvResizeStartX));
  if (G_ViewWindowSlots.setCursorSizeWE) G_ViewWindowSlots.setCursorSizeWE();
  MarkSessionChanged(s, 1);
  return 0;
}

int IsCsvColumnResizing(EditorSession* s) { return s && TableModeOf(s).CsvResizeActive ? 1 : 0; }

void FinishCsvColumnResize(EditorSession* s) {
  if (!s) return;
  if (G_ViewWindowSlots.releaseCanvasMouse) G_ViewWindowSlots.releaseCanvasMouse();
  if (G_ViewWindowSlots.setCursorArrow) G_ViewWindowSlots.setCursorArrow();
  ClearResizeRecord(TableModeOf(s));
  // The sidecar hook runs once the drag record is cleared and the final width is already in the
  // map; UpdateCsvColumnResize does not call it.
  if (G_SessionHooks.writeCsvSidecar) G_SessionHooks.writeCsvSidecar(s);
  MarkSessionChanged(s, 1);
}

void ClearCsvColumnResize(EditorSession* s) {
  if (s) ClearResizeRecord(TableModeOf(s));
}

int HasHiddenCsvColumnsAtGap(EditorSession* s, int64_t gap) {
  if (!s) return 0;
  const std::vector<int64_t>& shown = TableModeOf(s).CsvVisibleColumns;
  const int64_t n = int64_t(shown.size());
  if (gap < 0 || gap > n || n == 0) return 0;
  if (gap == 0) {
    const int64_t at = FullOrderPosition(s, shown.front());
    return at > 0 && AnyHidden(s, 0, at) ? 1 : 0;
  }
  if (gap == n) {
    const int64_t at = FullOrderPosition(s, shown.back());
    return at >= 0 && AnyHidden(s, at + 1, int64_t(TableModeOf(s).CsvColumnOrder.size())) ? 1 : 0;
  }
  // With order 0, 1, 2, 3 and column 1 hidden, gap 1 lies between columns 0 and 2 and checks
  // position 1, so it answers 1. Gap 2 lies between columns 2 and 3, has nothing between them and
  // answers 0.
  int64_t a = FullOrderPosition(s, shown[size_t(gap - 1)]);
  int64_t b = FullOrderPosition(s, shown[size_t(gap)]);
  if (a < 0 || b < 0) return 0;
  // The shown neighbours may stand in the opposite order in CsvColumnOrder; AnyHidden needs the
  // lower position first.
  if (a > b) std::swap(a, b);
  return AnyHidden(s, a + 1, b) ? 1 : 0;
}

int HasCsvColumnMarkerAt(EditorSession* s, int64_t boundary) { return HasHiddenCsvColumnsAtGap(s, boundary); }

int64_t CsvHiddenColumnGapAt(EditorSession* s, int64_t x) {
  if (!s || TableModeOf(s).CsvHiddenColumns.empty()) return -1;
  const int64_t gutter = GetGutterWidthPx(s);
  if (x >= gutter && x <= gutter + 3 && HasHiddenCsvColumnsAtGap(s, 0)) return 0;
  const int64_t shown = int64_t(TableModeOf(s).CsvVisibleColumns.size());
  for (int64_t i = std::max<int64_t>(0, TableModeOf(s).CsvScrollColumn); i < shown; ++i) {
    const int64_t right = GetCsvColumnX(s, i) + GetCsvColumnWidthPx(s, i);
    if (x >= right - 2 && x <= right + 1 && HasHiddenCsvColumnsAtGap(s, i + 1)) return i + 1;
    // Right edges only grow from here, so no later marker can reach back to x.
    if (right > x + 2) break;
  }
  return -1;
}
