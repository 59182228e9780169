// The export worker; see csv_export_worker.h.
#include "tabular/export/csv_export_worker.h"

#include <vector>

#include "core/document/worker_events.h"
#include "core/work/worker_registry.h"
#include "tabular/export/export_read_snapshot.h"
#include "tabular/export_job.h"

int RunCsvExportJob(ExportJob* job) { return job ? ExportDataset(job) : 0; }

void CsvExportWorker(ExportJob* job) {
  if (!job) return;
  const int r = RunCsvExportJob(job);
  job->rowList = nullptr;
  job->columnMap = nullptr;
  std::vector<int32_t>().swap(job->snapshotRows);
  std::vector<int32_t>().swap(job->snapshotColumns);
  job->readSnapshot.reset();
  if (!job->session) return;
  if (r == 2) job->status = 1;
  PostExportJobEvent(r == 1 || r == 2 ? Event_CsvExportWorker_Complete : Event_CsvExportFailed, job);
}

bool StartCsvExportWorker(ExportJob* job) {
  if (!job) return false;
  return StartRegisteredWorker([job](WorkerHandle& handle) {
    job->workerCancel = &handle.cancel;
    CsvExportWorker(job);
  });
}

void MarkCsvExportJobCanceled(CsvExportJob* job) {
  if (!job) return;
  job->canceled.store(1);
  if (auto* exportJob = dynamic_cast<ExportJob*>(job)) exportJob->cancelFlag.store(1);
}

void FreeCsvExportJob(CsvExportJob* job) { delete job; }
