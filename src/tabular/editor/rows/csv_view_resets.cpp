// Projection resets; see csv_view_resets.h.
#include "tabular/editor/rows/csv_view_resets.h"

#include "core/document/session/editor_session.h"
#include "core/document/background/worker_events.h"
#include "tabular/editor/filter/csv_filter_events.h"
#include "tabular/state/table_state.h"
#include "core/document/background/progress_records.h"
#include "tabular/state/filter_run_stop.h"
#include "tabular/editor/grid/csv_grid_geometry.h"
#include "tabular/editor/rows/csv_projections.h"
#include "tabular/editor/sort/csv_sort_record.h"
#include "tabular/grid/csv_table_format.h"
#include "view/carets/caret_position.h"
#include "view/carets/caret_visibility.h"
#include "view/paint/viewport_cache.h"
#include "view/rows/display_rows.h"
#include "view/wiring/view_calls.h"

// Clears the sort, the column filter and their staged results when the rows or the mode change,
// and refreshes the view. The sort projection and the sort cache can share one pair of arrays:
// while CsvSortCacheShared is set, the cache's description refers to the projection's arrays.
// Freeing those arrays therefore invalidates the cache, whereas ResetCsvSortState first moves them
// into the cache. The filter reset stops a running worker, drops staged and installed results and
// finally resets the grid.
void FreeCsvSortProjection(EditorSession* s) {
  if (!s) return;
  TableState& t = TableModeOf(s);
  if (t.CsvSortCacheShared) {  // the cache named these arrays
    t.CsvSortCacheShared = 0;
    t.CsvSortCacheValid = 0;
  }
  CsvRowArray().swap(t.CsvSortDocToView);
  CsvRowArray().swap(t.CsvSortViewToDoc);
  t.CsvSortDocToViewCount = t.CsvSortViewToDocCount = t.CsvSortRowCount = 0;
}

// Returns the sort cache to its empty state. The invalid flag, column -1 and revision -1 keep the
// old order from being taken for a current one.
void ResetCsvRowIndex(EditorSession* s) {
  if (!s) return;
  TableState& t = TableModeOf(s);
  CsvRowArray().swap(t.CsvSortCacheDocToView);
  CsvRowArray().swap(t.CsvSortCacheViewToDoc);
  t.CsvSortCacheDocToViewCapacity = t.CsvSortCacheViewToDocCapacity = 0;
  t.CsvSortCacheValid = 0;
  t.CsvSortCacheShared = 0;
  t.CsvSortCacheColumn = -1;
  t.CsvSortCacheAscending = 1;
  t.CsvSortCacheNumeric = 0;
  t.CsvSortCacheRowCount = 0;
  t.CsvSortCacheRevision = -1;
  t.CsvSortCacheLineFilterActive = 0;
  t.CsvSortCacheLineFilterFlags = 0;
  t.CsvSortCacheLineFilterText.clear();
  t.CsvSortCacheDelimiter.clear();
}

void ResetCsvSortState(EditorSession* s) {
  if (!s) return;
  TableState& t = TableModeOf(s);
  // A running sort of this tab stops; its result would no longer fit the rows.
  if (G_CsvSortProgress.active && G_CsvSortProgress.stamp.session == s) G_CsvSortProgress.cancel.store(1);
  if (t.CsvSortCacheShared) {
    // The cache keeps the order the projection had.
    t.CsvSortCacheShared = 0;
    // The arrays are moved, not copied, and the shared flag is already 0 by now. Were it still
    // set, FreeCsvSortProjection below would mark the cache invalid.
    t.CsvSortCacheViewToDoc = std::move(t.CsvSortViewToDoc);
    t.CsvSortCacheDocToView = std::move(t.CsvSortDocToView);
    // Read after the moves, so the capacities describe the arrays the cache now owns.
    t.CsvSortCacheViewToDocCapacity = int64_t(t.CsvSortCacheViewToDoc.size());
    t.CsvSortCacheDocToViewCapacity = int64_t(t.CsvSortCacheDocToView.size());
    // The direction is stored with the arrays because the projection's own value goes back to 1
    // below.
    t.CsvSortCacheAscending = t.CsvSortAscending;
  }
  FreeCsvSortProjection(s);
  t.CsvSortActive = 0;
  t.CsvSortColumn = -1;
  t.CsvSortAscending = 1;
  t.CsvSortNumeric = 0;
  // In table mode the cached order is kept for a later sort; outside it the memory is released.
  if (!t.CsvTableMode) ResetCsvRowIndex(s);
  ResetDisplayRowCaches(s);
  ShellRequestStatusRefresh();
}

void ClearCsvColumnFilterPatterns(EditorSession* s) {
  if (!s) return;
  TableModeOf(s).CsvFilterPatterns.clear();
  TableModeOf(s).CsvFilterPatternFlags.clear();
  TableModeOf(s).CsvFilterPattern.clear();
  TableModeOf(s).CsvFilterFlags = 0;
}

void DropCsvStagedFilter(EditorSession* s) {
  if (!s) return;
  TableState& t = TableModeOf(s);
  CsvRowArray().swap(t.PendingFilterDocToView);
  CsvRowArray().swap(t.PendingFilterViewToDoc);
  t.PendingFilterReady = t.PendingFilterActive = 0;
  t.PendingFilterDocToViewCount = t.PendingFilterViewToDocCount = t.PendingFilterRowCount = 0;
  // These two fields are shared with the staged sort, so they are cleared only when no sort is
  // waiting as well.
  if (!t.PendingSortReady) t.PendingResults = t.PendingResultsGeneration = 0;
}

void DropCsvStagedResults(EditorSession* s) {
  if (!s) return;
  TableState& t = TableModeOf(s);
  CsvRowArray().swap(t.PendingSortDocToView);
  CsvRowArray().swap(t.PendingSortViewToDoc);
  t.PendingSortDocToViewCount = t.PendingSortViewToDocCount = 0;
  // PendingSortReady must be 0 before DropCsvStagedFilter runs; otherwise that call would leave
  // the shared result fields set.
  t.PendingSortReady = t.PendingSortRowCount = t.PendingSortColumn = t.PendingSortAscending = 0;
  t.PendingSortNumeric = t.PendingSortActive = 0;
  DropCsvStagedFilter(s);
}

void ResetCsvColumnFilter(EditorSession* s, int clearPatterns) {
  if (!s) return;
  TableState& t = TableModeOf(s);
  if (t.CsvFilterRunning && t.CsvFilterStop) {
    // The running worker stops at its next row, and its late result finds a newer generation.
    StopCsvFilterRun(s);
    BeginSessionRequest(s);
  }
  // Released only after the stop request above, which is made while the run's stop object is still
  // held.
  t.CsvFilterStop.reset();
  DropCsvStagedFilter(s);  // a staged result belongs to the rows as they were
  t.CsvFilterRunning = t.CsvFilterActive = t.CsvFilterRowCount = 0;
  // Stamps the cleared filter with the present text revision and delimiter.
  t.CsvFilterRevision = s->serials.textRevision;
  t.CsvFilterDelimiter = GetSessionDelimiter(s);
  FreeCsvFilterProjection(s);
  // With clearPatterns 0 the patterns stay, so the same filter can be run again on the changed
  // rows.
  if (clearPatterns) ClearCsvColumnFilterPatterns(s);
  ResetCsvGridState(s, 1);
}

// A new delimiter moves the cell boundaries, so the filter result and the sort order no longer
// fit. The filter patterns and the horizontal scroll are kept.
void ResetCsvViewsAfterDelimiterChange(EditorSession* s) {
  if (!s) return;
  ResetCsvColumnFilter(s, 0);
  ResetCsvSortState(s);
  ResetCsvGridState(s, 1);
}

// The row caches are dropped first, so that clamping the caret, scrolling to it and sizing the
// scroll bars work from the new rows. The repaint comes last.
void RefreshShownRows(EditorSession* s) {
  ResetDisplayRowCaches(s);
  InvalidateViewportCache(s);
  ClampSessionCaret(s);
  EnsureCaretVisible(s);
  UpdateVerticalScrollBars();
  ShellRequestStatusRefresh();
  RefreshActiveEditor();
}
