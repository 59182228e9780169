// The export worker; see csv_export_worker.h.
#include "tabular/export/csv_export_worker.h"

#include <memory>
#include <utility>
#include <vector>

#include "core/document/background/worker_events.h"
#include "core/work/worker_registry.h"
#include "tabular/export/export_read_snapshot.h"
#include "tabular/export/export_job.h"

int RunCsvExportJob(ExportJob* job) { return job ? ExportDataset(job) : 0; }

void CsvExportWorker(ExportJob* job) {
  if (!job) return;
  const int r = RunCsvExportJob(job);
  // What the writers no longer need is freed after the result is posted (the handler frees the
  // job, so it is taken out first): the snapshot's rows and text, the writers' releases.
  job->rowList = nullptr;
  job->columnMap = nullptr;
  const std::vector<int32_t> rows = std::move(job->snapshotRows);
  const std::vector<int32_t> columns = std::move(job->snapshotColumns);
  std::vector<int32_t>().swap(job->snapshotRows);
  std::vector<int32_t>().swap(job->snapshotColumns);
  const std::shared_ptr<const ExportReadSnapshot> snapshot = std::move(job->readSnapshot);
  job->readSnapshot.reset();
  const ExportPendingRows pending = std::move(job->pendingRows);  // a run that failed before taking them
  job->pendingRows = ExportPendingRows{};
  ExportReleasesAfterResult releases = std::move(job->releasesAfterResult);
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
