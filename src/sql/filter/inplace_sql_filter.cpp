// The in-place filter's synchronous road and its row map; see inplace_sql_filter.h.
#include "sql/filter/inplace_sql_filter.h"

#include <memory>
#include <new>
#include <utility>

#include "core/document/session/editor_session.h"
#include "tabular/state/table_state.h"
#include "core/work/worker_registry.h"
#include "tabular/fields/csv_cells.h"
#include "tabular/grid/csv_column_layout.h"
#include "tabular/grid/csv_table_format.h"
#include "tabular/sort/csv_sort_source.h"

namespace {

// The JSON flag counts only together with a model, while the Parquet and NDJSON flags are enough
// alone. The source builders below rely on this to choose between grid rows and the tab's own
// text.
bool ShowsRecordGrid(const EditorSession* s) {
  const TableState& t = TableModeOf(s);
  return (t.JsonGridMode && t.jsonGridModel) || t.ParquetGridMode || t.NdjsonGridMode;
}

// The columns the query chose are shown, every other one hidden; the hidden set from before is
// kept to be given back when the row map goes.
void ShowChosenColumns(EditorSession* s, const InPlaceSqlQuery& q) {
  TableState& t = TableModeOf(s);
  // Saved before the clear, or there would be nothing to give back. InstallInPlaceSqlRowMap runs
  // clearRowMap first, so the set saved here is not one left by an earlier query.
  t.CsvRowMapSavedHidden = t.CsvHiddenColumns;
  t.CsvHiddenColumns.clear();
  const int64_t columns = GetCsvColumnCount(s, 0);
  // Hide all, then unhide the chosen: with 5 columns and a query choosing 1 and 3, the hidden set
  // ends as 0, 2, 4. A column chosen twice does no harm, as the second erase finds nothing.
  for (int64_t c = 0; c < columns; ++c) t.CsvHiddenColumns[c] = 1;
  for (int64_t c : q.Columns) t.CsvHiddenColumns.erase(c);
  RebuildCsvVisibleColumns(s);
}

// The previous map's arrays, tens of MiB for a big tab, are given back on a worker: handing that
// much memory back to the system took the GUI thread a frame's time. Small ones go here.
void ReleaseRowArrays(CsvRowArray&& viewToDoc, CsvRowArray&& docToView) {
  // Counted in entries, not bytes: 262,144 entries of 4 bytes are 1 MiB for both arrays together.
  // Below that nothing is moved out, and the caller's locals free the arrays at the end of their
  // block.
  constexpr size_t kSmallUnits = size_t(1) << 18;
  if (viewToDoc.capacity() + docToView.capacity() < kSmallUnits) return;
  auto held = std::make_shared<std::pair<CsvRowArray, CsvRowArray>>(std::move(viewToDoc), std::move(docToView));
  StartRegisteredWorker([held](WorkerHandle&) mutable { held.reset(); });  // no thread: freed here
}

}  // namespace

InPlaceSqlRowSource InPlaceSqlSourceOfSession(EditorSession* s) {
  InPlaceSqlRowSource src;
  if (!s) return src;
  src.delimiter = GetSessionDelimiter(s);
  if (src.delimiter.empty()) src.delimiter = u",";
  if (ShowsRecordGrid(s)) {
    const auto& count = G_InPlaceSqlViewSlots.recordGridRowCount;
    // With no count, no row text slot or a count of -1, this gives 1: the header alone, so no data
    // row is left to evaluate.
    src.lineCount = count && G_CsvGridModelRowTextSlot ? std::max<int64_t>(1, count(s)) : 1;
    src.delimiter = u",";
    src.rowText = [s](int64_t row) { return G_CsvGridModelRowTextSlot(s, row); };
    src.keepTextsUpTo = kInPlaceSqlKeptGridRows;
    return src;
  }
  if (IsMappedLargeFile(s)) {
    const MappedLineIndex& index = s->largeIndex;
    // The size test keeps byteCount from going negative. lineCount stays 0 here because the bytes
    // road counts lines as it reads.
    if (index.view.viewAddress && index.view.size >= index.textStart) {
      src.bytes = index.view.viewAddress + index.textStart;
      src.byteCount = index.view.size - index.textStart;
      src.loneCrBreaks = true;  // the lines are the index's
      return src;
    }
  }
  src.table = &s->text;
  src.lineCount = GetSessionLineCount(s);
  return src;
}

bool InPlaceSqlRecordGridWorkerSource(EditorSession* s, InPlaceSqlRowSource& src) {
  // Starts from a fresh source so that no road from an earlier use stays set. Callers may use the
  // source only when the result is true.
  src = InPlaceSqlRowSource{};
  if (!s || !ShowsRecordGrid(s) || !G_InPlaceSqlViewSlots.recordGridWorkerRows) return false;
  if (!G_InPlaceSqlViewSlots.recordGridWorkerRows(s, src)) return false;
  if (!src.rowText && !src.bytes && !src.table && !src.columnScan) return false;
  src.delimiter = u",";
  if (src.keepTextsUpTo <= 0) src.keepTextsUpTo = kInPlaceSqlKeptGridRows;
  return true;
}

InPlaceSqlRowSource InPlaceSqlSourceOfSnapshot(std::shared_ptr<const CsvSortSource> snapshot) {
  InPlaceSqlRowSource src;
  if (!snapshot) return src;
  src.delimiter = snapshot->delimiter.empty() ? std::u16string(u",") : snapshot->delimiter;
  if (snapshot->bytes) {
    src.bytes = snapshot->bytes;
    src.byteCount = snapshot->byteCount;
    src.loneCrBreaks = snapshot->loneCrBreaks;
  } else {
    src.table = snapshot->table.get();
    src.lineCount = snapshot->table ? snapshot->lineCount : 0;
  }
  // Moved last, since the fields above are read through the snapshot. The move hands over
  // ownership only, so the raw pointers already copied stay valid.
  src.keepAlive = std::move(snapshot);
  return src;
}

std::u16string InstallInPlaceSqlRowMap(EditorSession* s, const InPlaceSqlQuery& q, InPlaceSqlResult&& r) {
  if (!s) return u"No active session.";
  {
    // The old arrays are taken out before clearRowMap runs, so that dropping the map there has no
    // large blocks left to free on this thread.
    CsvRowArray oldViewToDoc, oldDocToView;
    oldViewToDoc.swap(TableModeOf(s).CsvRowMapViewToDoc);
    oldDocToView.swap(TableModeOf(s).CsvRowMapDocToView);
    ReleaseRowArrays(std::move(oldViewToDoc), std::move(oldDocToView));
  }
  if (G_InPlaceSqlViewSlots.clearRowMap) G_InPlaceSqlViewSlots.clearRowMap(s);
  // The old map is gone: the grid shows that, or the new map, once (not once each).
  const auto shown = [s](std::u16string error) {
    if (G_InPlaceSqlViewSlots.rowsChanged) G_InPlaceSqlViewSlots.rowsChanged(s);
    return error;
  };
  TableState& t = TableModeOf(s);
  // Taken before the swap empties r.rows and before the placeholder goes in, so a query with no
  // matches has a row count of 0 although its array holds one entry.
  const int64_t count = int64_t(r.rows.size());
  const int64_t lines = std::max<int64_t>(1, r.lineCount);
  CsvRowArray viewToDoc, docToView;
  try {
    viewToDoc.swap(r.rows);
    if (viewToDoc.empty()) viewToDoc.push_back(-1);  // an empty map still has its block
  } catch (const std::bad_alloc&) {
    return shown(u"Out of memory allocating ViewToDoc buffer.");
  }
  if (int64_t(r.docToView.size()) == lines) {
    docToView.swap(r.docToView);  // made by the evaluator
  } else {
    try {
      docToView.assign(size_t(lines), -1);
    } catch (const std::bad_alloc&) {
      return shown(u"Out of memory allocating DocToView buffer.");
    }
    // Inverts the view order: for 6 lines and rows 4, 2 the result is -1, -1, 1, -1, 0, -1. The
    // loop stops at count, so the placeholder is not visited.
    for (int64_t v = 0; v < count; ++v) {
      const int32_t d = viewToDoc[size_t(v)];
      if (d >= 0 && d < lines) docToView[size_t(d)] = int32_t(v);
    }
  }
  // The session is touched only once both arrays exist; a failed allocation above therefore
  // returns with no map installed rather than half of one.
  t.CsvRowMapViewToDoc.swap(viewToDoc);
  t.CsvRowMapDocToView.swap(docToView);
  t.CsvRowMapRowCount = t.CsvRowMapViewToDocCapacity = count;
  t.CsvRowMapDocToViewCount = lines;
  t.CsvRowMapActive = 1;
  t.CsvRowMapColumns = q.ColumnsText;
  if (!q.ColumnsText.empty()) ShowChosenColumns(s, q);
  if (!r.rowTexts.empty() && G_InPlaceSqlViewSlots.recordGridKeepRows)
    G_InPlaceSqlViewSlots.recordGridKeepRows(s, std::move(r.rowTexts));
  return shown({});
}

std::u16string ApplyInPlaceSqlFilter(EditorSession* s, const std::u16string& query, int64_t* errorPosition,
                                     int64_t* errorLength) {
  if (errorPosition) *errorPosition = 0;
  if (errorLength) *errorLength = 0;
  InPlaceSqlQuery q;
  InPlaceSqlError e;
  // Parsing and evaluation both finish before anything is installed, so a failure in either
  // returns with the earlier map still in place.
  if (!ParseInPlaceSqlQuery(s, query, q, e)) {
    if (errorPosition) *errorPosition = e.position;
    if (errorLength) *errorLength = e.length;
    return e.message;
  }
  InPlaceSqlResult r;
  if (!EvaluateInPlaceSql(q, InPlaceSqlSourceOfSession(s), InPlaceSqlControl{}, r))
    return r.error.empty() ? u"The in-place filter was canceled." : r.error;
  return InstallInPlaceSqlRowMap(s, q, std::move(r));
}

int InPlaceSqlRowMapActive(EditorSession* s) {
  // The array test works for a query without matches too, because installing puts a -1 entry into
  // an empty map.
  return s && TableModeOf(s).CsvRowMapActive && !TableModeOf(s).CsvRowMapViewToDoc.empty() ? 1 : 0;
}

int64_t InPlaceSqlLineToRow(EditorSession* s, int64_t line) {
  if (!InPlaceSqlRowMapActive(s)) return -1;
  const TableState& t = TableModeOf(s);
  if (line < 0 || line >= t.CsvRowMapDocToViewCount || line >= int64_t(t.CsvRowMapDocToView.size())) return -1;
  const int32_t v = t.CsvRowMapDocToView[size_t(line)];
  // A view row at or past the row count is reported as not shown, just like -1.
  return v >= 0 && v < t.CsvRowMapRowCount ? v : -1;
}
