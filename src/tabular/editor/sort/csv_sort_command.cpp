// The sort command, the installed and cached orders and the job record; see csv_sort_job.h.
#include <algorithm>
#include <chrono>

#include "core/document/document_hooks.h"
#include "core/document/session/editor_session.h"
#include "tabular/state/table_state.h"
#include "core/document/large/large_file_buffer.h"
#include "core/document/background/progress_status.h"
#include "core/work/background_op.h"
#include "tabular/editor/sort/csv_sort_record.h"
#include "tabular/grid/csv_table_format.h"
#include "tabular/sort/parallel_parts.h"
#include "tabular/editor/grid/csv_grid_geometry.h"
#include "tabular/editor/rows/csv_projections.h"
#include "tabular/editor/rows/csv_view_resets.h"
#include "tabular/editor/sort/csv_sort_job.h"
#include "view/carets/caret_position.h"
#include "view/carets/caret_visibility.h"
#include "view/paint/viewport_cache.h"
#include "view/rows/display_rows.h"
#include "view/rows/row_mappings.h"
#include "view/state/view_metrics.h"
#include "view/wiring/view_calls.h"
#include "search/state/line_filter_state.h"

namespace {

// Answers a request to sort a CSV tab by a column, taking the cheapest way that fits.
// BeginAsyncCsvSort checks the tab, tries the installed order, then the cached one, and after that
// fills the job record and starts the worker. An order is a pair of arrays: view row to document
// row, and its inverse. The projection and the cache share one pair, so a flag tells which of them
// the arrays belong to, and both carry the direction. A big reversal takes the pair out of the
// session and goes through the same job record as a sort.
int64_t NowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// The digits and the minus sign of to_string are ASCII, so widening char by char gives valid
// UTF-16.
std::u16string N(int64_t v) {
  std::u16string out;
  for (char c : std::to_string(v)) out.push_back(char16_t(c));
  return out;
}

bool IsActive(EditorSession* s) { return s && s == GetSessionOrActive(nullptr); }

// A message about a tab that is not in front is dropped, not kept for later.
void StatusIfActive(EditorSession* s, const std::u16string& text) {
  if (IsActive(s)) Document_Core::ShowStatusText(text);
}

// A line filter that is switched on with an empty text does not count.
bool LineFilterEffective(EditorSession* s) {
  return IsLineFilterActive(s) && !LineFilterOf(s).filterText.empty();
}

// Document rows (m in this file), at least 1 so that an empty document still has one row.
int64_t SortLineCount(EditorSession* s) { return std::max<int64_t>(1, GetSessionLineCount(s)); }

// View rows (n in this file). With a line filter on this can be smaller than the document's row
// count.
int64_t SortRowCount(EditorSession* s) { return std::max<int64_t>(1, GetDisplayLineCount(s, 0)); }

// Callers check IsActive first, as the last steps act on the active editor. The row caches go
// before the caret is clamped, so that it is not clamped against rows of the old order.
void RefreshAfterNewOrder(EditorSession* s) {
  ResetDisplayRowCaches(s);
  InvalidateViewportCache(s);
  ShellRequestStatusRefresh();
  ResetCsvGridState(s, 1);
  ClampSessionCaret(s);
  EnsureCaretVisible(s);
  UpdateVerticalScrollBars();
  RefreshActiveEditor();
}

// Fills the job record for a new kind-7 job of the session (BeginAsyncCsvSort's steps).
void OpenSortJob(EditorSession* s, int64_t column, int ascending, int mode, int64_t n, int64_t m, bool headerKept) {
  // The reset clears the token, the stamp and G_CsvSortJobReverses, so it comes before the fields
  // are filled, and callers set their extra fields after this call.
  ResetAsyncCsvSort(0);
  CsvSortProgress& p = G_CsvSortProgress;
  p.stamp = StampSessionRequest(s);
  p.token = BeginBackgroundOp(kOpCsvSort);
  p.active = 1;
  p.sortColumn = column;
  p.ascending = ascending ? 1 : 0;
  p.mode = mode;
  p.totalRows = n;
  p.lineCount = m;
  p.headerKept = headerKept ? 1 : 0;
  // A header row that stays in place counts as done from the start.
  p.rowsAtStart = p.rowsDone = headerKept ? 1 : 0;
  p.allNumeric = mode == 1 ? 0 : 1;
  p.startTimeMs = G_ElapsedMsClock();
  p.phaseBoundaryMs[0] = p.startTimeMs;
}

// The token is read before the reset, which sets it to 0; EndBackgroundOp needs the old value.
void AbandonSortJob(EditorSession* s) {
  const int64_t token = G_CsvSortProgress.token;
  ResetAsyncCsvSort(0);
  EndBackgroundOp(token);
  UpdateCommandStates();
  StatusIfActive(s, u"CSV sort: failed to start background worker.");
}

// A big installed order is reversed on the sort worker: its arrays leave the session at once
// (the rows show in document order meanwhile) and come back reversed through the staged
// results, as a sort's do. 1 when the worker started; 0 (everything as it was) when not.
int ReverseOnWorker(EditorSession* s, int64_t column, int ascending, int mode, int64_t n) {
  TableState& t = TableModeOf(s);
  const int64_t m = t.CsvSortDocToViewCount;
  const int64_t numeric = t.CsvSortNumeric;
  OpenSortJob(s, column, ascending, mode, n, m, n > 1 && t.CsvSortViewToDoc[0] == 0);
  // Set after OpenSortJob, whose reset would clear it.
  G_CsvSortJobReverses = 1;
  G_CsvSortProgress.phase = 2;
  G_CsvSortProgress.numericResult = numeric;
  CsvRowArray order = std::move(t.CsvSortViewToDoc), inverse = std::move(t.CsvSortDocToView);
  if (!StartCsvReverseThread(order, inverse, n, m, numeric)) {
    // The session's sort fields have not been touched yet, so handing the arrays back restores the
    // installed order, and ApplyCsvSortOrder goes on to reverse it on the GUI thread.
    t.CsvSortViewToDoc = std::move(order);
    t.CsvSortDocToView = std::move(inverse);
    const int64_t token = G_CsvSortProgress.token;
    ResetAsyncCsvSort(0);
    EndBackgroundOp(token);
    return 0;
  }
  // Dropped once the worker runs: with the arrays gone, the session must not claim an active
  // order.
  FreeCsvSortProjection(s);
  t.CsvSortActive = 0;
  t.CsvSortColumn = -1;
  if (IsActive(s)) {
    RefreshAfterNewOrder(s);
    FormatProgressStatus();
  }
  UpdateCommandStates();
  return 1;
}

}  // namespace

// With n = m = 4, order {0,3,1,2} keeps its leading 0 and swaps entries 1 and 3, giving {0,2,1,3};
// the inverse becomes {0,2,1,3} too. The order needs at least n entries, the inverse at least m,
// and no document row may appear twice.
void ReverseCsvSortOrder(CsvRowArray& order, CsvRowArray& inverse, int64_t n, int64_t m) {
  const int64_t from = n > 1 && order[0] == 0 ? 1 : 0;
  const int parts = n >= kCsvWorkerReverseRows ? 4 : 1;
  // Rounded down, so an odd middle entry stays: n = 6 with a kept row 0 swaps 1 with 5 and 2 with
  // 4, and 3 stays.
  const int64_t half = (n - from) / 2;
  RunInParallelParts(parts, [&](int k) {
    // Each part swaps its own pairs, so no two parts touch the same entry. With half = 10 the four
    // parts start at 0, 2, 5 and 7.
    for (int64_t i = half * k / parts, end = half * (k + 1) / parts; i < end; ++i)
      std::swap(order[size_t(from + i)], order[size_t(n - 1 - i)]);
    // Document rows that no view row shows, as under a line filter, keep this -1.
    std::fill(inverse.begin() + m * k / parts, inverse.begin() + m * (k + 1) / parts, -1);
  });
  // A second run, because it reads the swapped order and writes over the -1 entries; it needs the
  // first run to have ended.
  RunInParallelParts(parts, [&](int k) {
    for (int64_t p = n * k / parts, end = n * (k + 1) / parts; p < end; ++p) {
      const int32_t d = order[size_t(p)];
      if (d >= 0 && d < m) inverse[size_t(d)] = int32_t(p);
    }
  });
}

// Automatic mode (0) is turned down: whether the column compares as numbers is not settled by the
// request, so there is nothing to hold against CsvSortNumeric. A request for the direction already
// installed succeeds without moving a row.
int ApplyCsvSortOrder(EditorSession* s, int64_t column, int ascending, int mode) {
  if (mode != 1 && mode != 2) return 0;
  const int64_t numeric = mode == 2 ? 1 : 0;
  if (!s || G_CsvSortProgress.active) return 0;
  TableState& t = TableModeOf(s);
  if (!t.CsvSortActive || t.CsvSortColumn != column || t.CsvSortNumeric != numeric) return 0;
  if (t.CsvSortViewToDoc.empty() || t.CsvSortDocToView.empty()) return 0;
  // The order must still fit the tab: exactly as many view rows as when it was made, and an
  // inverse that covers every document row.
  const int64_t n = SortRowCount(s);
  if (n != t.CsvSortRowCount || t.CsvSortViewToDocCount < n || int64_t(t.CsvSortViewToDoc.size()) < n) return 0;
  if (t.CsvSortDocToViewCount < SortLineCount(s) || int64_t(t.CsvSortDocToView.size()) < t.CsvSortDocToViewCount)
    return 0;
  const int64_t started = NowMs();
  const int64_t asc = ascending ? 1 : 0;
  // Answers 1 although the reversed order arrives later. When no worker starts, the code falls
  // through and reverses here.
  if (t.CsvSortAscending != asc && n >= kCsvWorkerReverseRows && ReverseOnWorker(s, column, ascending, mode, n))
    return 1;
  if (t.CsvSortAscending != asc)
    ReverseCsvSortOrder(t.CsvSortViewToDoc, t.CsvSortDocToView, n, t.CsvSortDocToViewCount);
  t.CsvSortAscending = asc;
  // A shared cache describes these same arrays, so its direction has to turn with them.
  if (t.CsvSortCacheShared) t.CsvSortCacheAscending = asc;
  const int64_t ms = std::max<int64_t>(0, NowMs() - started);
  if (IsActive(s)) {
    RefreshAfterNewOrder(s);
    Document_Core::ShowStatusText(u"CSV sort: column " + N(column + 1) + (asc ? u" ascending" : u" descending") +
                                  u" (cached) in " + N(ms) + u"ms.");
  }
  return 1;
}

// Puts a dropped order back when everything it was built from is unchanged. A shared cache is
// refused, since its arrays are then in the projection and the cache's own are empty.
int TryApplyCachedCsvSort(EditorSession* s, int64_t column, int ascending, int mode) {
  if (mode != 1 && mode != 2) return 0;
  if (!s || G_CsvSortProgress.active) return 0;
  TableState& t = TableModeOf(s);
  if (!t.CsvSortCacheValid || t.CsvSortCacheShared || t.CsvSortCacheColumn != column) return 0;
  if (t.CsvSortCacheRevision != s->serials.textRevision || t.CsvSortCacheDelimiter != GetSessionDelimiter(s)) return 0;
  // A nonzero filterState[1] means the line filter is still indexing, so its row count is not
  // final.
  if (t.CsvSortCacheLineFilterActive != (IsLineFilterActive(s) ? 1 : 0) || LineFilterOf(s).filterState[1]) return 0;
  if (t.CsvSortCacheLineFilterText != LineFilterOf(s).filterText ||
      t.CsvSortCacheLineFilterFlags != LineFilterOf(s).filterFlags)
    return 0;
  if (t.CsvSortCacheNumeric != (mode == 2 ? 1 : 0)) return 0;
  const int64_t n = SortRowCount(s), m = SortLineCount(s);
  if (n != t.CsvSortCacheRowCount || t.CsvSortCacheViewToDocCapacity < n || t.CsvSortCacheDocToViewCapacity < m)
    return 0;
  // The cached arrays move back into the projection; from then on the two share them again.
  FreeCsvSortProjection(s);
  t.CsvSortViewToDoc = std::move(t.CsvSortCacheViewToDoc);
  t.CsvSortDocToView = std::move(t.CsvSortCacheDocToView);
  t.CsvSortViewToDocCount = n;
  // Kept within the array's real size; ApplyCsvSortOrder refuses the order if that is fewer than
  // the document's rows.
  t.CsvSortDocToViewCount = std::min<int64_t>(int64_t(t.CsvSortDocToView.size()), std::max(m, t.CsvSortCacheDocToViewCapacity));
  t.CsvSortRowCount = n;
  t.CsvSortActive = 1;
  t.CsvSortColumn = t.CsvSortCacheColumn;
  t.CsvSortNumeric = t.CsvSortCacheNumeric;
  t.CsvSortAscending = t.CsvSortCacheAscending;
  // Set before ApplyCsvSortOrder, so that a reversal there also updates the cache's direction.
  t.CsvSortCacheShared = 1;
  if (ApplyCsvSortOrder(s, column, ascending, mode)) return 1;
  // The arrays have already left the cache, so a refused order is taken down again rather than
  // left half installed.
  ResetCsvSortState(s);
  return 0;
}

// Grows the arrays and does not shrink them; a request for 0 entries counts as 1. Each capacity is
// written after its resize, so when memory runs out it still tells the size the array has.
int EnsureCsvSortCacheCapacity(EditorSession* s, int64_t viewEntries, int64_t docEntries) {
  if (!s) return 0;
  TableState& t = TableModeOf(s);
  try {
    if (t.CsvSortCacheViewToDocCapacity < std::max<int64_t>(1, viewEntries)) {
      t.CsvSortCacheViewToDoc.resize(size_t(std::max<int64_t>(1, viewEntries)));
      t.CsvSortCacheViewToDocCapacity = int64_t(t.CsvSortCacheViewToDoc.size());
    }
    if (t.CsvSortCacheDocToViewCapacity < std::max<int64_t>(1, docEntries)) {
      t.CsvSortCacheDocToView.resize(size_t(std::max<int64_t>(1, docEntries)));
      t.CsvSortCacheDocToViewCapacity = int64_t(t.CsvSortCacheDocToView.size());
    }
  } catch (const std::bad_alloc&) {
    return 0;
  }
  return 1;
}

void StoreCsvSortCache(EditorSession* s) {
  if (!s) return;
  TableState& t = TableModeOf(s);
  const int64_t n = std::max<int64_t>(1, t.CsvSortRowCount);
  // Without a complete installed order there is nothing to name, and the old cache is given up as
  // well.
  if (!t.CsvSortActive || t.CsvSortViewToDoc.empty() || t.CsvSortDocToView.empty() || t.CsvSortViewToDocCount < n) {
    t.CsvSortCacheValid = 0;
    t.CsvSortCacheShared = 0;
    return;
  }
  // The cache names the installed arrays instead of copying them (two arrays of n entries);
  // they move into the cache when the projection is dropped (ResetCsvSortState).
  CsvRowArray().swap(t.CsvSortCacheViewToDoc);
  CsvRowArray().swap(t.CsvSortCacheDocToView);
  // The cache's arrays are empty now; these are the sizes of the shared ones, which
  // TryApplyCachedCsvSort checks once they have moved in.
  t.CsvSortCacheViewToDocCapacity = n;
  t.CsvSortCacheDocToViewCapacity = std::max<int64_t>(1, t.CsvSortDocToViewCount);
  t.CsvSortCacheShared = 1;
  t.CsvSortCacheValid = 1;
  t.CsvSortCacheColumn = t.CsvSortColumn;
  t.CsvSortCacheAscending = t.CsvSortAscending;
  t.CsvSortCacheNumeric = t.CsvSortNumeric;
  t.CsvSortCacheRowCount = n;
  // From here on, what the order depends on besides its column is recorded; a later difference in
  // any of it makes TryApplyCachedCsvSort refuse.
  t.CsvSortCacheRevision = s->serials.textRevision;
  t.CsvSortCacheLineFilterActive = IsLineFilterActive(s) ? 1 : 0;
  t.CsvSortCacheLineFilterText = LineFilterOf(s).filterText;
  t.CsvSortCacheLineFilterFlags = LineFilterOf(s).filterFlags;
  t.CsvSortCacheDelimiter = GetSessionDelimiter(s);
}

void ResetAsyncCsvSort(int keepJob) {
  CsvSortProgress& p = G_CsvSortProgress;
  // Swapping with an empty vector gives the memory back, where clear() would keep it.
  std::vector<int32_t>().swap(p.viewToDoc);
  std::vector<int32_t>().swap(p.docToView);
  if (keepJob) return;
  G_CsvSortJobReverses = 0;
  p.active = 0;
  p.cancel.store(0);
  p.token = 0;
  p.stamp = SessionRequestStamp{};
  p.phase = p.sortColumn = p.mode = p.totalRows = p.lineCount = p.rowsDone = p.rowsAtStart = 0;
  p.headerKept = p.numericResult = p.mappedKeys = p.startTimeMs = p.percent = 0;
  p.ascending = p.allNumeric = 1;
  for (int64_t& ms : p.phaseBoundaryMs) ms = 0;
  // -1 means not measured; FinishAsyncCsvSort fills totalMs in while it is negative.
  p.collectMs = p.sortMs = p.applyMs = p.totalMs = -1;
}

// A 0 can come without a status text, as when another kind of background work is running.
int BeginAsyncCsvSort(EditorSession* s, int64_t column, int ascending, int mode) {
  if (!s || !TableModeOf(s).CsvTableMode || !TableModeOf(s).CsvGridView) return 0;
  TableState& t = TableModeOf(s);
  // The record grids show rows of their own, not the document's lines the worker reads.
  if (t.JsonGridMode || t.NdjsonGridMode || t.ParquetGridMode) return 0;
  if (t.CsvFilterActive || t.CsvFilterRunning) {
    StatusIfActive(s, kCsvSortClearFilterFirst);
    return 0;
  }
  column = std::max<int64_t>(0, column);
  if (mode != 1 && mode != 2) mode = 0;
  if (LineFilterEffective(s) && LineFilterOf(s).filterState[1]) {
    StatusIfActive(s, kCsvSortWaitForIndexing);
    return 0;
  }
  if (G_CsvSortProgress.active) {
    StatusIfActive(s, kCsvSortWaitForSort);
    return 0;
  }
  const int running = G_RunningBackgroundKind.load();
  if (running != kOpNone && running != kOpCsvSort) return 0;
  // Tried before the large-file question, so an order at hand needs no confirmation.
  if (ApplyCsvSortOrder(s, column, ascending, mode) || TryApplyCachedCsvSort(s, column, ascending, mode)) {
    UpdateCommandStates();
    return 1;
  }
  const bool mapped = IsMappedLargeFile(s);
  if (mapped) {
    if (!IsActive(s)) return 0;
    const int answer = Document_Core::ShowMessage(
        u"CSV sort",
        u"This file is opened in mapped large-file mode.\r\nSorting can take a long time and use significant "
        u"memory. Undo for this sort view may be unavailable.\r\nContinue?",
        Document_Core::kMsgYesNo | Document_Core::kMsgIconWarning);
    if (answer != Document_Core::kAnswerYes) {
      Document_Core::ShowStatusText(u"CSV sort: canceled in large-file mode.");
      return 0;
    }
  }
  int64_t n = SortRowCount(s);
  const int64_t m = SortLineCount(s);
  if (mapped && !IsWordWrapActive(s) && !LineFilterEffective(s)) n = CsvDataLineCount(s);
  const bool headerKept = n > 1 && FilterViewRowToDocLine(s, 0) == 0;

  // The record is complete before the thread starts, as StartCsvSortThread works from it.
  OpenSortJob(s, column, ascending, mode, n, m, headerKept);
  G_CsvSortProgress.mappedKeys = mapped ? 1 : 0;
  if (StartCsvSortThread(s)) {
    FormatProgressStatus();
    UpdateCommandStates();
    return 1;
  }
  AbandonSortJob(s);
  return 0;
}
