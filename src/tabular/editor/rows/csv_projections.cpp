// Row projections; see csv_projections.h.
#include "tabular/editor/rows/csv_projections.h"

#include <algorithm>

#include "core/buffer/piece_table.h"
#include "core/document/session/editor_session.h"
#include "tabular/state/table_state.h"
#include "core/document/large/large_file_buffer.h"
#include "tabular/editor/grid/csv_grid_geometry.h"
#include "tabular/grid/csv_column_layout.h"
#include "view/rows/display_text.h"
#include "view/rows/row_mappings.h"
#include "view/wiring/view_calls.h"
#include "search/state/line_filter_state.h"

namespace {

// Translates between grid rows and document rows and counts the rows shown. The lookups and counts
// test the projections in a fixed order and let the first active one decide, falling back to the
// document's lines. CsvProjection_ShiftDocRows renumbers the stored arrays after an edit, and the
// free and drop functions release them. The row cache is keyed by row, so a shift or a dropped row
// map also resets the grid state.
bool LineFilterShown(EditorSession* s) {
  const SessionLineFilter& f = LineFilterOf(s);
  return IsLineFilterActive(s) && !f.filterText.empty() && !f.filterState[1];
}

// Checks the index against both the stored count and the array's real size, and gives -1 outside
// either.
int64_t Entry(const CsvRowArray& a, int64_t count, int64_t i) {
  return i >= 0 && i < count && i < int64_t(a.size()) ? a[size_t(i)] : -1;
}

// Renumbers the view-to-document array in place, then rebuilds its inverse from it. Inserting 3
// rows at 5 turns document row 5 into 8 and leaves 4 alone. Deleting 2 rows at 5 turns 7 into 5
// and marks 5 and 6 as -1. View rows keep their positions, and inserted rows get no view row here.
void ShiftOne(CsvRowArray& viewToDoc, int64_t rows, CsvRowArray& docToView, int64_t inverseCount, int64_t from,
              int64_t delta) {
  rows = std::min<int64_t>(rows, int64_t(viewToDoc.size()));
  for (int64_t v = 0; v < rows; ++v) {
    int32_t& d = viewToDoc[size_t(v)];
    if (d < 0) continue;
    if (delta > 0) {
      if (d >= from) d = int32_t(d + delta);
    } else if (d >= from - delta) {
      d = int32_t(d + delta);
    } else if (d >= from) {
      d = -1;
    }
  }
  inverseCount = std::min<int64_t>(inverseCount, int64_t(docToView.size()));
  if (inverseCount < 1) return;
  // The inverse is cleared first, so no stale entry survives. The view array 3, -1, 0 with an
  // inverse count of 4 gives 2, -1, -1, 0.
  std::fill(docToView.begin(), docToView.begin() + inverseCount, -1);
  for (int64_t v = 0; v < rows; ++v) {
    const int64_t d = viewToDoc[size_t(v)];
    if (d >= 0 && d < inverseCount) docToView[size_t(d)] = int32_t(v);
  }
}

}  // namespace

// An active map with an empty array counts as no map here, although VisibleRowCount still takes
// its count.
int HasCsvRowMap(EditorSession* s) {
  return s && TableModeOf(s).CsvRowMapActive && !TableModeOf(s).CsvRowMapViewToDoc.empty() ? 1 : 0;
}

int CsvRowMapShown(EditorSession* s) { return HasCsvRowMap(s) && RecordGridRowCount(s) < 0 ? 1 : 0; }

int IsCsvFilterProjectionActive(EditorSession* s) {
  if (!s) return 0;
  const TableState& t = TableModeOf(s);
  // While a filter run is in progress the projection is off, so rows map through the next one in
  // order.
  return t.CsvTableMode && t.CsvGridView && t.CsvFilterActive && !t.CsvFilterRunning && !t.CsvFilterPatterns.empty() &&
                 !t.CsvFilterViewToDoc.empty() && !t.CsvFilterDocToView.empty()
             ? 1
             : 0;
}

int Tabular::IsCsvSortProjectionActive(EditorSession* s) {
  if (!s) return 0;
  const TableState& t = TableModeOf(s);
  return t.CsvTableMode && t.CsvGridView && t.CsvSortActive && !t.CsvSortViewToDoc.empty() &&
                 !t.CsvSortDocToView.empty() && t.CsvSortViewToDocCount >= 1 && t.CsvSortDocToViewCount >= 1
             ? 1
             : 0;
}

// Needs a session. A view row past the end is clamped to the last one, and a stored -1 is passed
// on as it is.
int64_t CsvSortViewRowToDocRow(EditorSession* s, int64_t viewRow) {
  const TableState& t = TableModeOf(s);
  const int64_t row = std::clamp<int64_t>(viewRow, 0, std::max<int64_t>(1, t.CsvSortRowCount) - 1);
  if (row >= t.CsvSortViewToDocCount || row >= int64_t(t.CsvSortViewToDoc.size())) return 0;
  return t.CsvSortViewToDoc[size_t(row)];
}

int64_t CsvSortDocRowToViewRow(EditorSession* s, int64_t docRow) {
  if (!s) return -1;
  const TableState& t = TableModeOf(s);
  const int64_t v = Entry(t.CsvSortDocToView, t.CsvSortDocToViewCount, docRow);
  // The view row must also lie below the row count, otherwise the document row counts as not
  // shown.
  return v >= 0 && v < t.CsvSortRowCount ? v : -1;
}

int64_t CsvFilterDocRowToViewRow(EditorSession* s, int64_t docRow) {
  if (!s) return -1;
  const TableState& t = TableModeOf(s);
  const int64_t v = Entry(t.CsvFilterDocToView, t.CsvFilterDocToViewCount, docRow);
  return v >= 0 && v < t.CsvFilterRowCount ? v : -1;
}

int64_t Tabular::CsvViewRowToDocRow(EditorSession* s, int64_t viewRow) {
  if (!s) return 0;
  viewRow = std::max<int64_t>(0, viewRow);
  const TableState& t = TableModeOf(s);
  if (HasCsvRowMap(s)) {
    // Unlike the projections below, the row map does not clamp: a row past its end is -1, which
    // callers must expect.
    if (viewRow >= t.CsvRowMapRowCount || viewRow >= int64_t(t.CsvRowMapViewToDoc.size())) return -1;
    return t.CsvRowMapViewToDoc[size_t(viewRow)];
  }
  if (IsCsvFilterProjectionActive(s)) {
    // With 10 filtered rows, view row 25 is read as row 9. The floor in the return below means
    // this branch never gives a negative row.
    const int64_t row = std::clamp<int64_t>(viewRow, 0, std::max<int64_t>(t.CsvFilterRowCount, 1) - 1);
    if (row >= t.CsvFilterViewToDocCount || row >= int64_t(t.CsvFilterViewToDoc.size())) return 0;
    return std::max<int32_t>(0, t.CsvFilterViewToDoc[size_t(row)]);
  }
  const int64_t grid = RecordGridRowCount(s);
  // A record grid's rows are already its document rows, so the view row is only clamped.
  if (grid >= 0) return std::clamp<int64_t>(viewRow, 0, std::max<int64_t>(1, grid) - 1);
  if (Tabular::IsCsvSortProjectionActive(s)) return CsvSortViewRowToDocRow(s, viewRow);
  return FilterViewRowToDocLine(s, viewRow);
}

namespace {

// The rows under every projection but the column filter; `exact` counts the lines of a mapped
// file whose index is still being built (which indexes it whole), else they are estimated.
int64_t VisibleRowCount(EditorSession* s, bool exact) {
  if (!s) return 1;
  const TableState& t = TableModeOf(s);
  // Tests the flag alone, so an active map without rows reports 0 instead of falling through to
  // the document.
  if (t.CsvRowMapActive) return t.CsvRowMapRowCount;
  const int64_t grid = RecordGridRowCount(s);
  if (grid >= 0) return std::max<int64_t>(1, grid);
  if (Tabular::IsCsvSortProjectionActive(s)) return std::max<int64_t>(1, t.CsvSortRowCount);
  if (LineFilterShown(s)) return std::max<int64_t>(1, GetFilterVisibleLineCount(s));
  if (!exact && IsMappedLargeFile(s) && !LargeFile_Buffer::IsIndexComplete(s->largeIndex))
    return GetSessionLineCount(s);
  return CsvDataLineCount(s);
}

}  // namespace

int64_t GetCsvVisibleRowCount(EditorSession* s) { return VisibleRowCount(s, true); }

int64_t GetCsvShownRowCount(EditorSession* s) { return VisibleRowCount(s, false); }

int IsCsvTrailingEmptyLine(EditorSession* s, int64_t line) {
  if (!s) return 0;
  const int64_t n = GetSessionLineCount(s);
  // A document of a single line keeps that line as a row even when it is empty.
  if (n <= 1 || line != n - 1) return 0;
  if (IsMappedLargeFile(s)) {
    int64_t start = 0, end = 0;
    return LargeFile_Buffer::GetLineBounds(s->largeIndex, line, &start, &end) && end == start ? 1 : 0;
  }
  return Document_Core::GetLineStart(s->text, line) >= Document_Core::GetLength(s->text) ? 1 : 0;
}

int64_t CsvDataLineCount(EditorSession* s) {
  if (!s) return 1;
  const int64_t n = std::max<int64_t>(1, GetSessionLineCount(s));
  // "a\nb\n" has three lines but gives 2 rows; an empty document gives 1.
  return IsCsvTrailingEmptyLine(s, n - 1) ? n - 1 : n;
}

void FreeCsvFilterProjection(EditorSession* s) {
  if (!s) return;
  TableState& t = TableModeOf(s);
  // Swapping with an empty temporary releases the memory, where clear() would usually keep the
  // capacity.
  CsvRowArray().swap(t.CsvFilterDocToView);
  CsvRowArray().swap(t.CsvFilterViewToDoc);
  t.CsvFilterDocToViewCount = t.CsvFilterViewToDocCount = t.CsvFilterRowCount = 0;
}

void DropCsvRowMap(EditorSession* s) {
  if (!s) return;
  TableState& t = TableModeOf(s);
  CsvRowArray().swap(t.CsvRowMapViewToDoc);
  CsvRowArray().swap(t.CsvRowMapDocToView);
  t.CsvRowMapActive = t.CsvRowMapViewToDocCapacity = t.CsvRowMapDocToViewCount = t.CsvRowMapRowCount = 0;
  // The hidden columns were replaced only if the map brought its own columns. They are put back
  // before the rebuild, which must see the restored set.
  if (!t.CsvRowMapColumns.empty()) {
    t.CsvRowMapColumns.clear();
    t.CsvHiddenColumns = t.CsvRowMapSavedHidden;
    t.CsvRowMapSavedHidden.clear();
    RebuildCsvVisibleColumns(s);
  }
  ResetCsvGridState(s, 1);
}

void ClearCsvRowMap(EditorSession* s) {
  if (!s) return;
  DropCsvRowMap(s);
  ShellRequestStatusRefresh();
  RefreshActiveEditor();
}

int CsvProjection_ShiftDocRows(EditorSession* s, int64_t fromRow, int64_t delta) {
  if (!s || delta == 0) return 1;
  TableState& t = TableModeOf(s);
  // Each installed projection is shifted, not just the one that decides the rows now, because
  // another can take over once that one is dropped.
  if (HasCsvRowMap(s))
    ShiftOne(t.CsvRowMapViewToDoc, t.CsvRowMapRowCount, t.CsvRowMapDocToView, t.CsvRowMapDocToViewCount, fromRow, delta);
  if (IsCsvFilterProjectionActive(s))
    ShiftOne(t.CsvFilterViewToDoc, t.CsvFilterRowCount, t.CsvFilterDocToView, t.CsvFilterDocToViewCount, fromRow, delta);
  // Tests the sort's own flag and array instead of IsCsvSortProjectionActive, so the order also
  // stays in step while the grid is not shown.
  if (t.CsvSortActive && !t.CsvSortViewToDoc.empty())
    ShiftOne(t.CsvSortViewToDoc, t.CsvSortRowCount, t.CsvSortDocToView, t.CsvSortDocToViewCount, fromRow, delta);
  ResetCsvGridState(s, 1);
  ShellRequestStatusRefresh();
  return 0;
}
