// The column filter's launch, inline run, install and staging; see csv_column_filter.h.
#include "tabular/editor/filter/csv_column_filter.h"

#include <algorithm>
#include <new>

#include "core/document/document_hooks.h"
#include "core/document/session/editor_session.h"
#include "tabular/state/table_state.h"
#include "core/document/background/worker_events.h"
#include "tabular/state/filter_run_stop.h"
#include "core/document/background/worker_results.h"
#include "core/text/number_text.h"
#include "core/text/regex/regex.h"
#include "tabular/editor/filter/csv_filter_events.h"
#include "tabular/fields/csv_fields.h"
#include "tabular/editor/filter/csv_filter_worker.h"
#include "tabular/editor/grid/csv_grid_geometry.h"
#include "tabular/editor/rows/csv_projections.h"
#include "tabular/editor/rows/csv_view_resets.h"
#include "tabular/filter/csv_filter_match.h"
#include "tabular/grid/csv_column_layout.h"
#include "tabular/grid/csv_table_format.h"
#include "view/carets/caret_position.h"
#include "view/carets/caret_visibility.h"
#include "view/paint/viewport_cache.h"
#include "view/rows/display_rows.h"
#include "view/rows/row_mappings.h"
#include "view/wiring/view_calls.h"
#include "search/state/line_filter_state.h"

namespace {

// Filters the grid's rows by a pattern on one column and keeps the result as two maps, view row to
// document row and back. LaunchCsvColumnFilter checks the request, records it in the table state,
// then runs it at once for a small view or starts a worker for a larger one. The inline run
// installs its maps directly through InstallCsvFilterProjection; a worker's result goes through
// ApplyCsvFilterWorkerResult into the Pending fields, to be published later. Both ways build the
// new maps before replacing any, so a failed allocation leaves the existing maps in place.
bool IsActive(EditorSession* s) { return s && s == GetSessionOrActive(nullptr); }

void StatusIfActive(EditorSession* s, const std::u16string& text) {
  if (IsActive(s)) Document_Core::ShowStatusText(text);
}

bool InGrid(EditorSession* s) { return s && TableModeOf(s).CsvTableMode && TableModeOf(s).CsvGridView; }

// The column's lines, widened when the column lies past the grid's count: the first lines are
// split until one has the column. 0 when no line of them has it (`cols` says how many were seen).
bool ColumnExists(EditorSession* s, int64_t column, int64_t& cols) {
  cols = std::max<int64_t>(GetCsvGridColumnCount(s), 1);
  if (column < cols) return true;
  const std::u16string delimiter = GetSessionDelimiter(s);
  const int64_t lines = std::min<int64_t>(GetSessionLineCount(s), kCsvFilterWideningLines);
  std::vector<std::u16string> fields;
  // Asked for column 7 in a grid that counts 5, the loop splits lines until one yields at least 8
  // fields, then stops.
  for (int64_t line = 0; line < lines && column >= cols; ++line)
    cols = std::max(cols, CsvSplitLine(GetSessionLine(s, line), delimiter, fields));
  // The count only grows, and a wider count is kept even when the column was not found.
  if (TableModeOf(s).CsvGridColumnCount < cols) TableModeOf(s).CsvGridColumnCount = cols;
  return column < cols;
}

bool LineFilterShown(EditorSession* s) {
  return IsLineFilterActive(s) && !LineFilterOf(s).filterText.empty() && !LineFilterOf(s).filterState[1];
}

// The document rows of the rows the user sees, in view order (empty: every row is its own).
std::vector<int32_t> SourceRows(EditorSession* s, int64_t n) {
  const TableState& t = TableModeOf(s);
  // A sort takes precedence over a line filter, and its order carries over into the filtered rows.
  // The count is capped at the array's size so the copy stays in range.
  if (Tabular::IsCsvSortProjectionActive(s)) {
    const int64_t count = std::min<int64_t>(t.CsvSortViewToDocCount, int64_t(t.CsvSortViewToDoc.size()));
    return std::vector<int32_t>(t.CsvSortViewToDoc.begin(), t.CsvSortViewToDoc.begin() + count);
  }
  std::vector<int32_t> rows;
  if (LineFilterShown(s)) {
    rows.resize(size_t(n));
    for (int64_t v = 0; v < n; ++v) rows[size_t(v)] = int32_t(FilterViewRowToDocLine(s, v));
  }
  return rows;
}

std::u16string MatchedText(int64_t rows) {
  return u"CSV filter: matched " + FormatIntU16(rows) +
         u" rows. [Ctrl+Shift+P \u2192 'CSV: Copy Active Column Filter as CLI Command']";
}

// A run that gave no rows to show: nothing is shown filtered (the patterns stay for the dialog).
void EndWithoutRows(EditorSession* s, const std::u16string& status) {
  // The launch sets both flags before the run starts, so a run that fails has to take both back.
  TableModeOf(s).CsvFilterRunning = 0;
  TableModeOf(s).CsvFilterActive = 0;
  StatusIfActive(s, status);
  UpdateCommandStates();
}

int RunInline(EditorSession* s, int64_t column, const std::u16string& pattern, int64_t flags, int64_t n,
              std::vector<int32_t>& sourceRows) {
  CsvFilterTask task;
  task.userData = task.session = s;
  // The task points into sourceRows rather than owning a copy, so the vector must outlive the call
  // below. Null stands for no map.
  task.rowMap = sourceRows.empty() ? nullptr : sourceRows.data();
  task.rowMapCount = int64_t(sourceRows.size());
  task.rowCount = n;
  task.column = column;
  task.delimiter = GetSessionDelimiter(s);
  task.pattern = pattern;
  task.flags = flags;
  // The cancel callback compares this with the session's current generation, so a newer request
  // makes the run stale.
  task.generation = s->language.requestGeneration;
  task.cancelCallback = CsvFilterIsStale;
  task.lineCallback = CsvFilterGetLine;
  const int ran = CSV_ApplyColumnFilterSync(&task);
  // Tested before the general failure, which would otherwise hide the more specific message.
  if (task.state == kCsvFilterRunTooComplex) {
    EndWithoutRows(s, u"CSV filter: pattern too complex.");
    return 0;
  }
  // The install is reached only after a finished run. Its last argument hands resultRows over, so
  // the count shown below is read from the table state instead.
  if (!ran || task.state != kCsvFilterRunDone ||
      !InstallCsvFilterProjection(s, task.resultRows, task.resultCount, 1)) {
    EndWithoutRows(s, u"CSV filter: failed to apply.");
    return 0;
  }
  // A tab in the background gets its maps but no refresh or message.
  if (IsActive(s)) {
    RefreshShownRows(s);
    Document_Core::ShowStatusText(MatchedText(TableModeOf(s).CsvFilterRowCount));
  }
  UpdateCommandStates();
  return 1;
}

// The maps of `count` matched rows over `lines` document lines: the rows taken with handOver,
// else copied; an inverse built off the GUI thread (one entry per line) used as it is. False
// without memory, with `rows` as they were given.
bool BuildFilterMaps(std::vector<int32_t>& rows, int64_t count, int handOver, int64_t lines,
                     std::vector<int32_t>* prebuilt, std::vector<int32_t>& viewToDoc, std::vector<int32_t>& docToView) {
  try {
    if (handOver) {
      viewToDoc = std::move(rows);
      // The callers clamp count to the size of rows, so this only cuts off the tail.
      viewToDoc.resize(size_t(count));
    } else {
      viewToDoc.assign(rows.begin(), rows.begin() + count);
    }
    // A prebuilt inverse is used only if it has one entry per current line; otherwise it is built
    // here. Using it skips the pass over the matches below.
    if (prebuilt && int64_t(prebuilt->size()) == lines) {
      docToView = std::move(*prebuilt);
      return true;
    }
    // A line that keeps -1 is not shown by the filter.
    docToView.assign(size_t(lines), -1);
  } catch (const std::bad_alloc&) {
    // The move may already have happened when the second allocation fails, so the rows go back to
    // the caller.
    if (handOver && rows.empty()) rows = std::move(viewToDoc);
    return false;
  }
  // Matches {4, 1, 7} over 8 lines set entries 4, 1 and 7 to 0, 1 and 2. A row outside the
  // document gets no inverse entry, and for a duplicate the later position wins.
  for (int64_t i = 0; i < count; ++i) {
    const int32_t d = viewToDoc[size_t(i)];
    if (d >= 0 && d < lines) docToView[size_t(d)] = int32_t(i);
  }
  return true;
}

}  // namespace

// A null session also counts as stale, which ends the run.
int CsvFilterIsStale(EditorSession* s, int64_t generation) {
  return !s || s->language.requestGeneration != generation ? 1 : 0;
}

std::u16string CsvFilterGetLine(EditorSession* s, int64_t line) { return GetSessionLine(s, line); }

// A filter still running counts as applied, before any of its rows are shown.
int IsCsvColumnFilterApplied(EditorSession* s) {
  return s && (TableModeOf(s).CsvFilterActive || TableModeOf(s).CsvFilterRunning) ? 1 : 0;
}

int LaunchCsvColumnFilter(EditorSession* s, int64_t column, const std::u16string& pattern, int64_t flags) {
  if (!InGrid(s)) return 0;
  if (IsMappedLargeFile(s)) {
    StatusIfActive(s, u"CSV filter: unavailable in read-only mapped mode.");
    return 0;
  }
  column = std::max<int64_t>(0, column);
  int64_t cols = 1;
  if (!ColumnExists(s, column, cols)) {
    StatusIfActive(s, u"CSV filter: column out of range (1-" + FormatIntU16(cols) + u").");
    return 0;
  }
  // An empty pattern is refused without a message and leaves a filter already set as it is.
  if (pattern.empty()) return 0;
  // Compiled only to test the pattern, so an invalid one is reported before any filter state
  // changes. The handle is freed at once, and the run gets the pattern as text.
  const int64_t probe = RegexCompile(pattern, uint32_t(flags), 1);
  if (!probe) {
    if (IsActive(s))
      Document_Core::ShowMessage(kCsvFilterBoxTitle, kCsvFilterInvalidPattern,
                                 Document_Core::kMsgOk | Document_Core::kMsgIconError);
    return 0;
  }
  RegexFree(probe);

  TableState& t = TableModeOf(s);
  const std::u16string delimiter = GetSessionDelimiter(s);
  const int64_t n = std::max<int64_t>(GetCsvVisibleRowCount(s), 1);
  StopCsvFilterRun(s);  // an earlier run of the tab no longer counts
  t.CsvFilterStop.reset();
  t.CsvFilterPattern = pattern;
  t.CsvFilterFlags = flags;
  // Keyed by column, so patterns recorded for other columns stay.
  t.CsvFilterPatterns[column] = pattern;
  t.CsvFilterPatternFlags[column] = flags;
  t.CsvFilterRevision = s->serials.textRevision;
  t.CsvFilterDelimiter = delimiter;
  t.CsvFilterRunning = 1;
  t.CsvFilterActive = 1;
  std::vector<int32_t> sourceRows = SourceRows(s, n);
  // Runs on the calling thread and has finished by the time this returns; from
  // kCsvFilterInlineRows rows on, a worker does it.
  if (n < kCsvFilterInlineRows) return RunInline(s, column, pattern, flags, n, sourceRows);

  CsvFilterWorkerRequest request;
  request.column = column;
  request.pattern = pattern;
  request.flags = flags;
  request.rowCount = n;
  request.sourceRows = std::move(sourceRows);
  // A worker that cannot start takes the two flags back, while the recorded pattern stays.
  if (!StartCsvColumnFilterWorker(s, request)) {
    t.CsvFilterRunning = 0;
    t.CsvFilterActive = 0;
    StatusIfActive(s, u"CSV filter: failed to apply.");
    return 0;
  }
  StatusIfActive(s, u"CSV filter: running for column " + FormatIntU16(column + 1) + u".");
  UpdateCommandStates();
  return 1;
}

int InstallCsvFilterProjection(EditorSession* s, std::vector<int32_t>& matches, int64_t count, int takeOwnership) {
  if (!s) return 0;
  count = std::clamp<int64_t>(count, 0, int64_t(matches.size()));
  const int64_t lines = std::max<int64_t>(1, GetSessionLineCount(s));
  std::vector<int32_t> viewToDoc, docToView;
  if (!BuildFilterMaps(matches, count, takeOwnership, lines, nullptr, viewToDoc, docToView)) return 0;
  // Comes after the new maps are built, so a failure above keeps the old projection, and before
  // they are stored, so it cannot discard them.
  FreeCsvFilterProjection(s);
  TableState& t = TableModeOf(s);
  t.CsvFilterViewToDoc = std::move(viewToDoc);
  t.CsvFilterViewToDocCount = count;
  t.CsvFilterDocToView = std::move(docToView);
  t.CsvFilterDocToViewCount = lines;
  // Without any recorded pattern the maps are stored but the filter is not marked active.
  t.CsvFilterActive = t.CsvFilterPatterns.empty() ? 0 : 1;
  t.CsvFilterRunning = 0;
  t.CsvFilterRowCount = count;
  t.CsvFilterRevision = s->serials.textRevision;
  t.CsvFilterDelimiter = GetSessionDelimiter(s);
  ResetCsvGridState(s, 1);
  ShellRequestStatusRefresh();
  return 1;
}

int ApplyCsvFilterResult(EditorSession* s, std::vector<int32_t>& rows, int64_t matched, int handOver,
                         int64_t generation, std::vector<int32_t>* prebuilt) {
  if (!InGrid(s)) return 0;
  matched = std::clamp<int64_t>(matched, 0, int64_t(rows.size()));
  // A generation below 1 means the caller has none, so the session's current one is used.
  if (generation < 1) generation = s->language.requestGeneration;
  const int64_t lines = std::max<int64_t>(1, GetSessionLineCount(s));
  std::vector<int32_t> viewToDoc, docToView;
  if (!BuildFilterMaps(rows, matched, handOver, lines, prebuilt, viewToDoc, docToView)) return 0;
  TableState& t = TableModeOf(s);
  // Results staged under another generation are dropped whole. Those of the same generation stay,
  // and only the filter's part is replaced below.
  if (t.PendingResults && t.PendingResultsGeneration != generation) DropCsvStagedResults(s);
  // Swapping with an empty temporary releases the old storage along with the contents.
  CsvRowArray().swap(t.PendingFilterDocToView);
  CsvRowArray().swap(t.PendingFilterViewToDoc);
  t.PendingFilterViewToDoc = std::move(viewToDoc);
  t.PendingFilterViewToDocCount = matched;
  t.PendingFilterDocToView = std::move(docToView);
  t.PendingFilterDocToViewCount = lines;
  t.PendingFilterRowCount = matched;
  t.PendingFilterActive = t.CsvFilterPatterns.empty() ? 0 : 1;
  t.PendingFilterReady = 1;
  t.PendingResults = 1;
  t.PendingResultsGeneration = generation;
  t.CsvFilterRunning = 0;
  t.CsvFilterDelimiter = GetSessionDelimiter(s);
  ResetCsvGridState(s, 1);
  ShellRequestStatusRefresh();
  // The view's change pass publishes staged results, so the session is marked changed once the
  // Pending fields are complete. Until then the live filter maps are untouched.
  MarkSessionChanged(s, kDirtyAll);
  return 1;
}

// Hands over both the rows and the inverse built by the worker, so after a success neither should
// be read from the result again.
int ApplyCsvFilterWorkerResult(EditorSession* s, CsvFilterResult& r) {
  return ApplyCsvFilterResult(s, r.rowMap, r.matchedRows, 1, r.stamp.generation, &r.docToView);
}
