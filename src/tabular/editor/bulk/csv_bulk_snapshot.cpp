// The rows and the text a bulk rewrite reads; see csv_bulk_snapshot.h.
#include "tabular/editor/bulk/csv_bulk_snapshot.h"

#include <algorithm>
#include <new>

#include "core/buffer/piece_table.h"
#include "core/document/session/editor_session.h"
#include "tabular/state/table_state.h"
#include "platform/os/files/mapped_file.h"
#include "tabular/editor/rows/csv_projections.h"
#include "tabular/sort/csv_sort_source.h"
#include "view/rows/row_mappings.h"

namespace {

// Takes from a session what a bulk rewrite reads: which lines the grid shows, and the text itself.
// TakeCsvBulkRows turns the active projection into arrays indexed by document line, so the rewrite
// can run without the session. The text comes either in place, for a run that ends before the
// session changes, or as a private copy for a worker. Both ways prefer the mapped bytes of an
// unedited file and fall back to the table of pieces.
void Describe(EditorSession* s, CsvSortSource& source) {
  source.lineCount = Document_Core::GetLineCount(s->text);
  source.rowCount = source.lineCount;
  source.delimiter = TableModeOf(s).CsvDelimiter.empty() ? std::u16string(u",") : TableModeOf(s).CsvDelimiter;
}

}  // namespace

bool TakeCsvBulkRows(EditorSession* s, CsvBulkRows& rows, bool withOrder) {
  const int64_t n = Document_Core::GetLineCount(s->text);
  try {
    rows.shown.assign(size_t(n), false);
    if (withOrder) rows.gridRows.assign(size_t(n), -1);
    else std::vector<int32_t>().swap(rows.gridRows);
  } catch (const std::bad_alloc&) {
    return false;
  }
  const auto put = [&](int64_t line, int64_t grid) {
    // A negative grid row means that the projection hides the line, so its entry stays as assigned
    // above.
    if (grid < 0) return;
    rows.shown[size_t(line)] = true;
    if (withOrder) rows.gridRows[size_t(line)] = int32_t(grid);
  };
  const TableState& t = TableModeOf(s);
  int64_t first = -1;
  // The second test keeps the direct reads below inside the vector; if it fails, the general route
  // is taken.
  if (CsvRowMapShown(s) && t.CsvRowMapDocToViewCount <= int64_t(t.CsvRowMapDocToView.size())) {
    // The SQL row map read straight: the header is grid row 0, match r is row r + 1.
    if (n > 0) put(0, 0);
    // Lines past the end of the map stay hidden.
    const int64_t mapped = std::min(n, t.CsvRowMapDocToViewCount);
    for (int64_t line = 1; line < mapped; ++line) {
      const int32_t v = t.CsvRowMapDocToView[size_t(line)];
      if (v < 0 || v >= t.CsvRowMapRowCount) continue;
      // The header takes grid row 0, so a line mapped to view row 0 is put at grid row 1.
      put(line, v + 1);
      if (first < 0 || v + 1 < first) first = v + 1;
    }
  } else {
    // The projection is chosen once; the column filter and the sort are read straight.
    int64_t (*rowOf)(EditorSession*, int64_t) = DocLineToGridRow;
    // The filter is asked before the sort, so its row numbers count when both are active.
    if (IsCsvFilterProjectionActive(s)) rowOf = CsvFilterDocRowToViewRow;
    else if (Tabular::IsCsvSortProjectionActive(s)) rowOf = CsvSortDocRowToViewRow;
    for (int64_t line = 0; line < n; ++line) {
      const int64_t g = rowOf(s, line);
      put(line, g);
      if (line > 0 && g >= 0 && (first < 0 || g < first)) first = g;
    }
  }
  rows.firstDataRow = first < 0 ? 1 : first;
  return true;
}

bool ReadCsvBulkSourceInPlace(EditorSession* s, CsvSortSource& source) {
  Describe(s, source);
  const Document_Core::PieceTable& pt = s->text;
  if (IsWholeMappedOriginal(pt) && pt.map.viewAddress) {
    source.bytes = pt.map.viewAddress + pt.textStart;
    // The text starts after textStart bytes: a mapping of 1003 bytes with textStart 3 gives 1000.
    // The clamp keeps the count from going negative.
    source.byteCount = std::max<int64_t>(0, pt.map.size - pt.textStart);
    source.loneCrBreaks = true;
    return true;
  }
  // Not owned: the run ends before the session may change.
  source.table = std::shared_ptr<const Document_Core::PieceTable>(&pt, [](const Document_Core::PieceTable*) {});
  return true;
}

std::unique_ptr<CsvSortSource> TakeCsvBulkSourceCopy(EditorSession* s) {
  auto source = std::make_unique<CsvSortSource>();
  Describe(s, *source);
  const Document_Core::PieceTable& pt = s->text;
  if (IsWholeMappedOriginal(pt) && pt.map.viewAddress) {
    // A mapping of its own lets the worker read on after the session lets go of its file.
    source->mapping = ShareMappedFile(pt.map);
    if (source->mapping && source->mapping->viewAddress) {
      source->bytes = source->mapping->viewAddress + pt.textStart;
      source->byteCount = std::max<int64_t>(0, pt.map.size - pt.textStart);
      source->loneCrBreaks = true;
      return source;
    }
    // Dropped so that the source does not carry an unusable mapping beside the table copy.
    source->mapping.reset();
  }
  source->table = Document_Core::CopyTextStoreForReading(s->text);
  if (!source->table) return nullptr;
  return source;
}
