// The table mode's per-tab state; see table_state.h.
#include "tabular/state/table_state.h"
#include "tabular/state/session_export_cancel.h"

#include "core/document/background/worker_results.h"
#include "core/work/slot_call.h"

// Releases what a tab's table record holds outside itself and keeps its row cache and column order
// usable. On closing, the running export is told to stop before grids, comparison result and open
// cell editor go through G_TableStateHooks. The other functions here can also be called on their
// own, and each ignores a null session.
void TableState::OnSessionEvent(EditorSession* s, SessionFeatureEvent event) {
  if (event != SessionFeatureEvent::kSessionClosing) return;
  CancelSessionExport(s);  // the worker stops and reports; its report finds no session and frees the job
  CallSlot(G_TableStateHooks.freeGrids, s);
  if (csvCompareResult) CallSlot(G_TableStateHooks.freeCsvCompare, csvCompareResult);
  if (CsvEditModeActive && CsvEditGadgetID) CallSlot(G_TableStateHooks.freeGadget, CsvEditGadgetID);
  ClearCsvRowCacheBuffers(s);
}

int FreeSessionJsonGrid(EditorSession* s) {
  if (!s) return 0;
  CallSlot(G_TableStateHooks.freeJsonGrid, s);
  TableState& t = TableModeOf(s);
  t.jsonGridModel = nullptr;
  t.JsonGridMode = 0;
  return 0;
}

void CancelSessionExport(EditorSession* s) {
  if (!s) return;
  if (CsvExportJob* job = TableModeOf(s).CsvRunningExportJob) {
    job->canceled.store(1);
    CallSlot(G_TableStateHooks.markExportJobCanceled, job);
  }
}

void ClearCsvRowCacheBuffers(EditorSession* s) {
  if (!s) return;
  for (auto& [row, entry] : TableModeOf(s).CsvRowCache) {
    // Swapping with a temporary gives the memory back, which clear() would not; the entries stay
    // in the map with zero counts.
    CsvRowArray().swap(entry.starts);
    CsvRowArray().swap(entry.lengths);
    CsvRowArray().swap(entry.quoted);
    entry.fieldCount = entry.capacity = 0;
    entry.text.clear();
  }
}

int ApplyVisibleColumnOrder(EditorSession* s) {
  if (!s) return 0;
  TableState& t = TableModeOf(s);
  size_t next = 0;
  for (int64_t& column : t.CsvColumnOrder) {
    if (next >= t.CsvVisibleColumns.size()) break;
    // Tested on the old value, before it is overwritten. Order 0,1,2,3 with 1 hidden and visible
    // 3,0,2 becomes 3,1,0,2.
    if (t.CsvHiddenColumns.count(column)) continue;  // hidden columns keep their place
    column = t.CsvVisibleColumns[next++];
  }
  return 0;
}
