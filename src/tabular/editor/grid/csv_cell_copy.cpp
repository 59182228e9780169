// The grid's cell block as delimited text; see csv_cell_copy.h.
#include "tabular/editor/grid/csv_cell_copy.h"

#include <algorithm>
#include <new>
#include <vector>

#include "core/buffer/clipboard_slot.h"
#include "core/document/session/editor_session.h"
#include "tabular/state/table_state.h"
#include "tabular/fields/csv_cells.h"
#include "tabular/fields/csv_fields.h"
#include "tabular/editor/grid/copy/csv_cell_block_text.h"
#include "tabular/editor/grid/copy/csv_cell_copy_job.h"
#include "tabular/editor/rows/csv_projections.h"
#include "tabular/grid/csv_row_fields.h"
#include "tabular/grid/csv_table_format.h"
#include "view/editing/caret_editing.h"
#include "view/grid/grid_columns.h"
#include "view/rows/display_text.h"
#include "view/rows/row_mappings.h"
#include "view/wiring/view_slots.h"
#include "view/state/rect_selection_state.h"

namespace {

bool InModelGrid(const EditorSession* s) {
  const TableState& t = TableModeOf(s);
  return (t.JsonGridMode && t.jsonGridModel) || t.ParquetGridMode || t.NdjsonGridMode;
}

// The rows the grid shows: a record grid's own count (the JSON grid's header row included), else
// the document's lines.
int64_t GridRowCount(EditorSession* s) {
  if (InModelGrid(s)) {
    const int64_t n = RecordGridRowCount(s);
    if (n >= 0) return n;
  }
  return GetSessionLineCountOrZero(s);
}

std::u16string RowText(EditorSession* s, int64_t row) {
  if (InModelGrid(s) && G_CsvGridModelRowTextSlot) return G_CsvGridModelRowTextSlot(s, row);
  return GetSessionLine(s, row);
}

// The block between the anchor and the cursor: its data columns, and the document rows it
// takes in screen order (a plain range when no projection reorders them).
bool ReadBlock(EditorSession* s, CsvCellBlock* b) {
  if (!s || !TableModeOf(s).CsvTableMode || !TableModeOf(s).CsvGridView) return false;
  const int64_t count = GridRowCount(s);
  if (count < 1) return false;
  const TableState& t = TableModeOf(s);
  const auto clampRow = [&](int64_t r) { return std::min(std::max<int64_t>(0, r), count - 1); };
  const int64_t r0 = std::min(clampRow(t.CsvAnchorRow), clampRow(t.CsvCursorRow));
  const int64_t r1 = std::max(clampRow(t.CsvAnchorRow), clampRow(t.CsvCursorRow));
  const int64_t c0 = std::max<int64_t>(0, std::min(t.CsvAnchorColumn, t.CsvCursorColumn));
  const int64_t c1 = std::max<int64_t>(0, std::max(t.CsvAnchorColumn, t.CsvCursorColumn));
  for (int64_t c = c0; c <= c1; ++c) b->columns.push_back(CsvDisplayToDataColumn(s, c));
  const int64_t v0 = DocLineToGridRow(s, r0), v1 = DocLineToGridRow(s, r1);
  // A plain range when no projection reorders or hides rows between the corners.
  const bool plain = v0 == r0 && v1 == r1 && !InModelGrid(s) && !HasCsvRowMap(s) &&
                     !IsCsvFilterProjectionActive(s) && !Tabular::IsCsvSortProjectionActive(s);
  if (v0 >= 0 && v1 >= 0 && !plain) {
    for (int64_t v = std::min(v0, v1); v <= std::max(v0, v1); ++v) {
      const int64_t row = CsvViewRowToDocRow(s, v);  // the grid's own rows, header row included
      if (row >= 0 && row < count) b->rows.push_back(row);
    }
    if (b->rows.empty()) return false;
  } else {
    b->firstRow = r0;
    b->rowSpan = r1 - r0 + 1;
  }
  b->delimiter = GetSessionDelimiter(s);
  b->newline = GetSessionNewline(s);
  return true;
}

CsvBlockRowReader SessionReader(EditorSession* s) {
  return [s](int64_t row, std::u16string& line) {
    line = RowText(s, row);
    return true;
  };
}

}  // namespace

int CopyCsvSelectionToClipboard(EditorSession* s, int64_t* rows) {
  if (rows) *rows = 0;
  CsvCellBlock b;
  if (!ReadBlock(s, &b)) return 0;
  // The worker reads a snapshot: of the text store, or of a mapped large file's rows in order.
  // The model grids, and a projection of a mapped file, are read where they are, here.
  if (b.CellCount() > kCsvCopyWorkerCells && !InModelGrid(s) && (!IsMappedLargeFile(s) || b.rows.empty())) {
    const int64_t count = b.RowCount();
    const int started = StartCsvCellCopyJob(s, std::move(b));
    if (started < 0) return 0;
    if (started > 0) {
      if (rows) *rows = count;
      RectSelectionOf(s).clipboardState = 0;
      RectSelectionOf(s).lastCopiedText.clear();
      return 1;
    }
  }
  int64_t units = 0;
  std::unique_ptr<Document_Core::ClipboardTextBuffer> text =
      BuildCsvCellBlockText(b, [s] { return SessionReader(s); }, 1, Document_Core::MakeClipboardTextBuffer, {}, nullptr,
                            &units);
  if (units == 0) return 0;
  if (rows) *rows = b.RowCount();
  if (!text || !Document_Core::SetClipboardTextBuffer(std::move(text))) return -1;
  RectSelectionOf(s).clipboardState = 0;
  RectSelectionOf(s).lastCopiedText.clear();
  return 1;
}

std::u16string CopyCsvSelectionAsText(EditorSession* s, int64_t* rows) {
  if (rows) *rows = 0;
  CsvCellBlock b;
  if (!ReadBlock(s, &b)) return {};
  const CsvBlockRowReader read = SessionReader(s);
  const int64_t units = CountCsvCellBlockText(b, 0, b.RowCount(), read);
  if (units <= 0) return {};
  std::u16string out(size_t(units), u'\0');
  if (!WriteCsvCellBlockText(b, 0, b.RowCount(), read, out.data(), out.size())) return {};
  if (rows) *rows = b.RowCount();
  return out;
}
