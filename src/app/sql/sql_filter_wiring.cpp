// The in-place filter's slots; see sql_filter_wiring.h.
#include "app/sql/sql_filter_wiring.h"

#include "core/document/session/editor_session.h"
#include "sql/filter/inplace_sql_filter.h"
#include "tabular/editor/grid/csv_grid_geometry.h"
#include "tabular/editor/rows/csv_projections.h"
#include "view/wiring/view_calls.h"
#include "view/wiring/view_slots.h"

namespace {

// The rows of the JSON, NDJSON or Parquet grid (the header included), as the grid counts them.
int64_t RecordGridRowCount(EditorSession* s) {
  const SessionTableMode& t = s->table;
  const ViewTabularSlots& v = G_ViewTabularSlots;
  const ViewLogToolsSlots& l = G_ViewLogToolsSlots;
  if (t.JsonGridMode && t.jsonGridModel && v.jsonGridRecordCount) return v.jsonGridRecordCount(s) + 1;
  if (t.ParquetGridMode && l.parquetRowCount) return l.parquetRowCount(s);
  if (t.NdjsonGridMode && l.ndjsonRowCount) return l.ndjsonRowCount(s);
  return 1;
}

}  // namespace

void WireInPlaceSqlFilter() {
  ViewLogToolsSlots& l = G_ViewLogToolsSlots;
  l.sqlRowMapActive = InPlaceSqlRowMapActive;
  l.sqlLineToRow = InPlaceSqlLineToRow;
  InPlaceSqlViewSlots& f = G_InPlaceSqlViewSlots;
  f.clearRowMap = DropCsvRowMap;  // a new map follows, with its own repaint
  f.rowsChanged = [](EditorSession* s) {
    ResetCsvGridState(s, 1);
    ShellRequestStatusRefresh();
    RefreshActiveEditor();
  };
  f.recordGridRowCount = RecordGridRowCount;
}
