// The table mode's per-tab state; see table_state.h.
#include "tabular/state/table_state.h"
#include "tabular/state/session_export_cancel.h"

int FreeSessionJsonGrid(EditorSession* s) {
  if (!s) return 0;
  CallSlot(G_SessionHooks.freeJsonGrid, s);
  s->table.jsonGridModel = nullptr;
  s->table.JsonGridMode = 0;
  return 0;
}

void CancelSessionExport(EditorSession* s) {
  if (!s) return;
  if (CsvExportJob* job = s->table.CsvRunningExportJob) {
    job->canceled.store(1);
    CallSlot(G_SessionHooks.markExportJobCanceled, job);
  }
}

void ClearCsvRowCacheBuffers(EditorSession* s) {
  if (!s) return;
  for (auto& [row, entry] : s->table.CsvRowCache) {
    CsvRowArray().swap(entry.starts);
    CsvRowArray().swap(entry.lengths);
    CsvRowArray().swap(entry.quoted);
    entry.fieldCount = entry.capacity = 0;
    entry.text.clear();
  }
}

int ApplyVisibleColumnOrder(EditorSession* s) {
  if (!s) return 0;
  size_t next = 0;
  for (int64_t& column : s->table.CsvColumnOrder) {
    if (next >= s->table.CsvVisibleColumns.size()) break;
    if (s->table.CsvHiddenColumns.count(column)) continue;  // hidden columns keep their place
    column = s->table.CsvVisibleColumns[next++];
  }
  return 0;
}
