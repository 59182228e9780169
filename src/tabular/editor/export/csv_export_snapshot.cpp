// The export's row snapshot; see csv_export_snapshot.h.
#include "tabular/editor/export/csv_export_snapshot.h"

#include <sys/stat.h>

#include <algorithm>
#include <mutex>
#include <system_error>
#include <new>
#include <thread>

#include "core/buffer/piece_table.h"
#include "core/document/session/editor_session.h"
#include "tabular/state/table_state.h"
#include "core/document/large/large_file_buffer.h"
#include "platform/os/files/mapped_file.h"
#include "tabular/editor/rows/csv_projections.h"
#include "tabular/export/export_pending_rows.h"
#include "tabular/export/export_read_snapshot.h"
#include "tabular/export/export_job.h"
#include "tabular/grid/csv_column_layout.h"
#include "tabular/sort/csv_sort_source.h"
#include "view/grid/grid_columns.h"
#include "view/rows/row_mappings.h"
#include "search/state/line_filter_state.h"

namespace {

constexpr size_t kRowsPerFillThread = 500000;

bool LineFilterMapShown(EditorSession* s) {
  const SessionLineFilter& f = LineFilterOf(s);
  return IsLineFilterActive(s) && !f.filterText.empty() && !f.filterState[1];
}

// The document rows the grid shows, in its order, through the first projection that applies.
struct RowMap {
  const CsvRowArray* rows = nullptr;
  int64_t count = 0;
  std::vector<int32_t> lineFilterRows;  // the line filter's map, read through its accessor
};

void PickRowMap(EditorSession* s, RowMap& map) {
  const TableState& t = TableModeOf(s);
  if (HasCsvRowMap(s)) {
    map.rows = &t.CsvRowMapViewToDoc;
    map.count = t.CsvRowMapRowCount;
  } else if (IsCsvFilterProjectionActive(s)) {
    map.rows = &t.CsvFilterViewToDoc;
    map.count = std::min(t.CsvFilterRowCount, t.CsvFilterViewToDocCount);
  } else if (Tabular::IsCsvSortProjectionActive(s)) {
    map.rows = &t.CsvSortViewToDoc;
    map.count = std::min(t.CsvSortRowCount, t.CsvSortViewToDocCount);
  } else if (LineFilterMapShown(s)) {
    map.count = GetFilterVisibleLineCount(s);
    map.lineFilterRows.resize(size_t(std::max<int64_t>(0, map.count)));
    for (int64_t v = 0; v < map.count; ++v) map.lineFilterRows[size_t(v)] = int32_t(FilterViewRowToDocLine(s, v));
    map.rows = &map.lineFilterRows;
  }
  if (map.rows) map.count = std::clamp<int64_t>(map.count, 0, int64_t(map.rows->size()));
}

// The copy of the text the worker reads; null when it cannot be made.
std::shared_ptr<ExportReadSnapshot> TakeReadSnapshot(EditorSession* s, const std::vector<int32_t>& rows) {
  auto snapshot = std::make_shared<ExportReadSnapshot>();
  if (IsMappedLargeFile(s)) {
    MappedLineIndex& index = s->largeIndex;
    snapshot->mapping = ShareMappedFile(index.view);
    if (!snapshot->mapping || !snapshot->mapping->viewAddress) return nullptr;
    snapshot->bytes = snapshot->mapping->viewAddress + index.textStart;
    snapshot->byteCount = std::max<int64_t>(0, index.view.size - index.textStart);
    snapshot->rowBytes.resize(rows.size() * 2);
    // Every row's bounds under one hold of the index's lock (a lock per row costs the GUI
    // thread a tenth of a second for a few million rows), once the last row is indexed.
    int32_t last = -1;
    for (const int32_t row : rows) last = std::max(last, row);
    if (last >= 0) LargeFile_Buffer::EnsureLineIndexed(index, int64_t(last) + 1);
    std::lock_guard<std::mutex> lock(*index.mutex);
    const int64_t count = std::min<int64_t>(index.lineStartCount, index.lineStarts.size());
    const int64_t size = index.view.viewAddress ? index.view.size : 0;
    // The index holds offsets into the file; the snapshot's bytes start after a byte-order mark.
    const int64_t skip = index.textStart;
    const auto fill = [&](size_t from, size_t to) {
      for (size_t i = from; i < to; ++i) {
        const int64_t row = rows[i];
        const int64_t start = row >= 0 && row < count ? index.lineStarts[row] : skip;
        const int64_t end = row >= 0 && row + 1 < count ? index.lineStarts[row + 1] : row < count ? size : skip;
        snapshot->rowBytes[i * 2] = start - skip;
        snapshot->rowBytes[i * 2 + 1] = std::max(start, end) - skip;
      }
    };
    // A few million rows are filled by a few threads (the GUI thread waits the shorter).
    const size_t parts = std::clamp<size_t>(rows.size() / kRowsPerFillThread, 1, 4);
    std::vector<std::thread> helpers;
    size_t handedOut = 1;  // part 0 is this thread's
    for (; handedOut < parts; ++handedOut) {
      try {
        helpers.emplace_back(fill, rows.size() * handedOut / parts, rows.size() * (handedOut + 1) / parts);
      } catch (const std::system_error&) {
        break;
      }
    }
    fill(0, rows.size() / parts);
    fill(rows.size() * handedOut / parts, rows.size());  // the parts no helper could be had for
    for (std::thread& t : helpers) t.join();
    return snapshot;
  }
  snapshot->table = Document_Core::CopyTextStoreForReading(s->text);
  return snapshot->table ? snapshot : nullptr;
}

// The tab's file when the tab shows exactly its bytes, read as UTF-8: no unsaved edit, no change
// seen on disk, and the size and modification time it was read with.
void NoteUnchangedSource(EditorSession* s, ExportJob* job) {
  job->unchangedSourcePath.clear();
  const SessionFileStamp& stamp = s->stamp;
  if (s->path.empty() || s->text.modified || stamp.modified || !stamp.stampKnown || stamp.changePending) return;
  if (s->encoding.decodedEncoding != 1) return;
  struct stat st {};
  if (::stat(s->path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return;
  if (int64_t(st.st_size) != stamp.stampSize || int64_t(st.st_mtime) != stamp.stampDate) return;
  job->unchangedSourcePath = s->path;
  job->unchangedSourceSize = int64_t(st.st_size);
  job->unchangedSourceModified = int64_t(st.st_mtime);
}

}  // namespace

int TakeCsvExportRowSnapshot(EditorSession* s, ExportJob* job) {
  if (!s || !job) return 0;
  try {
    const int64_t n = std::max<int64_t>(1, GetSessionLineCount(s));
    const TableState& t = TableModeOf(s);
    const bool tableMode = t.CsvTableMode != 0;
    const bool hasHeader = tableMode && t.CsvFreezeHeader != 0;
    job->headerLine = hasHeader ? GetSessionLine(s, 0) : std::u16string();
    if (hasHeader && !job->headerLine.empty() && job->headerLine[0] == 0xFEFF) job->headerLine.erase(0, 1);
    job->headerFlag = hasHeader && !job->headerLine.empty() ? 1 : 0;  // an empty tab has no header to write

    job->snapshotColumns.clear();
    if (tableMode) {
      const int64_t c = std::max<int64_t>(1, Tabular::GetVisibleCsvColumnCount(s));
      job->snapshotColumns.reserve(size_t(c));
      for (int64_t i = 0; i < c; ++i) job->snapshotColumns.push_back(int32_t(CsvDisplayToDataColumn(s, i)));
    }
    job->columnMap = job->snapshotColumns.empty() ? nullptr : job->snapshotColumns.data();
    job->columnCount = int64_t(job->snapshotColumns.size());

    // The rows as the grid holds them; checking and numbering them is the worker's.
    RowMap map;
    PickRowMap(s, map);
    ExportPendingRows& pending = job->pendingRows;
    pending = ExportPendingRows{};
    pending.pending = true;
    pending.lineCount = n;
    pending.headerRow = hasHeader;
    pending.trailingEmptyLine = IsCsvTrailingEmptyLine(s, n - 1) ? n - 1 : -1;  // which no export writes
    if (map.rows == &map.lineFilterRows) {
      map.lineFilterRows.resize(size_t(map.count));
      pending.viewRows = std::move(map.lineFilterRows);
    } else if (map.rows) {
      pending.viewRows.assign(map.rows->begin(), map.rows->begin() + map.count);
    } else {
      pending.whole = true;
      pending.wholeFirst = hasHeader ? 1 : 0;
      pending.wholeEnd = pending.trailingEmptyLine >= 0 ? n - 1 : n;
    }
    job->snapshotRows.clear();
    job->rowList = nullptr;
    job->rowCount = 0;
    job->totalRows.store(pending.Bound());
    job->sourceLineCount = n;
    NoteUnchangedSource(s, job);
    // A large file's row bytes are noted now, from its live index: its rows are needed here.
    if (IsMappedLargeFile(s) && !FinishExportPendingRows(job)) return 0;
    job->readSnapshot = TakeReadSnapshot(s, job->snapshotRows);
    return job->readSnapshot ? 1 : 0;
  } catch (const std::bad_alloc&) {
    return 0;
  }
}

int SnapshotCsvExportRows(EditorSession* s, ExportJob* job) {
  return TakeCsvExportRowSnapshot(s, job) && FinishExportPendingRows(job) ? 1 : 0;
}

int CsvHasExportableView(EditorSession* s) {
  if (!s) return 0;
  return HasCsvRowMap(s) || IsCsvFilterProjectionActive(s) || Tabular::IsCsvSortProjectionActive(s) ||
                 LineFilterMapShown(s)
             ? 1
             : 0;
}
