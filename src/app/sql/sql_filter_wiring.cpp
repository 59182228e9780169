// The in-place filter's slots; see sql_filter_wiring.h.
#include "app/sql/sql_filter_wiring.h"

#include "core/document/session/editor_session.h"
#include "tabular/state/table_state.h"
#include "datagrids/json/json_array_grid.h"
#include "datagrids/json/ndjson_worker_rows.h"
#include "datagrids/parquet/parquet_column_scan.h"
#include "datagrids/parquet/parquet_grid.h"
#include "datagrids/parquet/parquet_grid_mode.h"
#include "sql/filter/inplace_sql_filter.h"
#include "tabular/editor/grid/csv_grid_geometry.h"
#include "tabular/editor/rows/csv_projections.h"
#include "tabular/editor/rows/csv_view_resets.h"
#include "view/rows/display_text.h"
#include "view/wiring/view_calls.h"
#include "view/wiring/view_slots.h"

namespace {

// The matches of a Parquet grid whose texts come with the result: the first screens. Further
// rows are read a page at a time as the grid shows them.
constexpr int64_t kParquetMatchedTextsKept = 256;

bool RecordGridWorkerRows(EditorSession* s, InPlaceSqlRowSource& src) {
  const TableState& t = TableModeOf(s);
  if (t.ParquetGridMode) {
    ParquetGrid* grid = SessionParquetGrid(s);
    if (!grid) return false;
    src.rowText = ParquetGrid_WorkerRowReader(grid);  // for a query the columns cannot answer
    src.lineCount = ParquetGrid_RowCount(grid);
    src.columnScan = ParquetGrid_ColumnScanMaker(grid, kParquetMatchedTextsKept);
    if (src.columnScan) src.keepTextsUpTo = kParquetMatchedTextsKept;
    return bool(src.rowText);
  }
  if (t.JsonGridMode && t.jsonGridModel) {
    JsonGrid* grid = SessionJsonGrid(s);
    src.rowText = JsonGrid_WorkerRowReader(grid);
    src.lineCount = std::max<int64_t>(0, JsonGrid_RecordCount(grid)) + 1;
    return bool(src.rowText);
  }
  if (t.NdjsonGridMode) return NdjsonGrid_WorkerSource(s, src);
  return false;
}

// A Parquet header cell is the column's name and its type.
std::vector<std::u16string> RecordGridColumnNames(EditorSession* s) {
  std::vector<std::u16string> names;
  if (!TableModeOf(s).ParquetGridMode) return names;
  if (ParquetGrid* grid = SessionParquetGrid(s))
    for (const ParquetColumn& c : grid->columns) names.push_back(c.name);
  return names;
}

}  // namespace

void WireInPlaceSqlFilter() {
  ViewDataToolsSlots& l = G_ViewDataToolsSlots;
  l.sqlRowMapActive = InPlaceSqlRowMapActive;
  l.sqlLineToRow = InPlaceSqlLineToRow;
  InPlaceSqlViewSlots& f = G_InPlaceSqlViewSlots;
  f.clearRowMap = DropCsvRowMap;  // a new map follows, with its own repaint
  // The rows shown are now the map's (or all again): the caret and the scroll come into them.
  f.rowsChanged = [](EditorSession* s) {
    ResetCsvGridState(s, 1);
    RefreshShownRows(s);
  };
  f.recordGridRowCount = RecordGridRowCount;
  f.recordGridWorkerRows = RecordGridWorkerRows;
  f.recordGridColumnNames = RecordGridColumnNames;
  f.recordGridKeepRows = [](EditorSession* s, std::vector<std::pair<int32_t, std::u16string>>&& rows) {
    if (TableModeOf(s).ParquetGridMode) ParquetGrid_KeepRows(SessionParquetGrid(s), std::move(rows));
  };
}
