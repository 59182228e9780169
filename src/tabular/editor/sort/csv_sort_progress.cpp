// The sort job's progress events; see csv_sort_job.h.
#include "tabular/editor/sort/csv_sort_job.h"

#include "core/document/background/progress_records.h"
#include "core/document/background/progress_status.h"
#include "core/document/background/worker_events.h"
#include "tabular/sort/csv_sort_run.h"

namespace {

int HandleProgress(const WorkerEvent& event) {
  CsvSortProgress& p = G_CsvSortProgress;
  if (!p.active) return 1;
  const int64_t percent = WorkerEventPercent(event.data);
  p.percent = percent;
  if (percent < kSortKeysCollectedPercent) {
    p.phase = 0;
    p.rowsDone = p.totalRows > p.rowsAtStart
                     ? p.rowsAtStart + (p.totalRows - p.rowsAtStart) * percent / kSortKeysCollectedPercent
                     : p.totalRows;
  } else {
    p.phase = percent < kSortKeysSortedPercent ? 1 : 2;
    p.rowsDone = p.totalRows;
  }
  FormatProgressStatus();
  return 1;
}

}  // namespace

void RegisterCsvSortEvents() { RegisterWorkerEventHandler(Event_CsvSortProgress, HandleProgress); }
