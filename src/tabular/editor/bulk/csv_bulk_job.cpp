// The bulk commands in the background; see csv_bulk_job.h.
#include "tabular/editor/bulk/csv_bulk_job.h"

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

#include "core/buffer/piece_table.h"
#include "core/buffer/undo_snapshots.h"
#include "core/document/document_hooks.h"
#include "core/document/editor_session.h"
#include "core/document/progress_status.h"
#include "core/document/worker_results.h"
#include "core/work/background_op.h"
#include "core/work/worker_registry.h"
#include "tabular/editor/bulk/csv_bulk_snapshot.h"
#include "tabular/sort/csv_sort_source.h"

namespace {

// What the worker owns while it runs; the GUI thread reads it after `finished`.
struct WorkerPart {
  std::unique_ptr<CsvSortSource> source;
  CsvBulkRows rows;
  CsvBulkRequest request;
  std::string after;
  int64_t token = 0;
  int64_t total = 0;
  std::atomic<int64_t> linesDone{0};
  std::atomic<int> finished{0};
  std::atomic<int> stop{0};  // raised by the GUI thread's step after Esc or a newer operation
  CsvBulkOutcome outcome;
  Document_Core::PreparedSnapshot indexed;  // the new text mapped and indexed, for the GUI thread
};

struct Job {
  std::shared_ptr<WorkerPart> work;
  CsvBulkPrepared prepared;
  SessionRequestStamp stamp;
  int64_t generation = 0;
  int64_t shownLines = -1;
};

std::unique_ptr<Job> g_job;

std::u16string Decimal(int64_t v) {
  std::u16string out;
  for (char c : std::to_string(v)) out.push_back(char16_t(c));
  return out;
}

void Worker(const std::shared_ptr<WorkerPart>& w, WorkerHandle& handle) {
  CsvBulkControl control;
  control.stopRequested = [&] { return handle.cancel.load() || w->stop.load(); };
  control.progress = [&](int64_t lines, int64_t) { w->linesDone.store(lines, std::memory_order_relaxed); };
  w->outcome = RunCsvBulkRewrite(*w->source, w->rows, w->request, w->after, control);
  w->source.reset();  // the mapping or the text copy goes before the result is taken
  if (w->outcome.state == kCsvBulkWritten && !w->stop.load()) Document_Core::PrepareSnapshot(w->after, w->indexed);
  w->finished.store(1, std::memory_order_release);
}

void EndJob(const std::u16string& status) {
  std::unique_ptr<Job> job = std::move(g_job);
  EndBackgroundOp(job->work->token);
  SetStatusMessage(u"");
  if (!status.empty()) ShowOperationStatus(status);
}

}  // namespace

int CsvBulkJobRunning() { return g_job ? 1 : 0; }

void StartCsvBulkCommand(EditorSession* s, const CsvBulkRequest& request) {
  if (!s) return;
  const std::u16string name = CsvBulkOperationName(request.kind);
  if (g_job) {
    Document_Core::ShowStatusText(u"CSV: " + name + u": wait for the current bulk operation to finish.");
    return;
  }
  if (Document_Core::GetLineCount(s->text) < kCsvBulkBackgroundLines) {
    RunCsvBulkOperation(s, request);
    return;
  }
  auto job = std::make_unique<Job>();
  if (!PrepareCsvBulkOperation(s, request, job->prepared)) return;
  auto work = std::make_shared<WorkerPart>();
  work->source = TakeCsvBulkSourceCopy(s);
  if (!work->source) {
    DropCsvBulkFiles(job->prepared, false);
    Document_Core::ShowStatusText(u"CSV: " + name + u" failed: the document could not be read.");
    return;
  }
  work->rows = std::move(job->prepared.rows);
  work->request = request;
  work->after = job->prepared.after;
  work->total = work->source->lineCount;
  job->stamp = StampSessionRequest(s);
  job->generation = s->text.generation;
  work->token = BeginBackgroundOp(kOpCsvBulk);
  job->work = work;
  if (!StartRegisteredWorker([work](WorkerHandle& handle) { Worker(work, handle); })) {
    EndBackgroundOp(work->token);
    DropCsvBulkFiles(job->prepared, false);
    Document_Core::ShowStatusText(u"CSV: " + name + u" failed: no worker thread could be started.");
    return;
  }
  g_job = std::move(job);
  StepCsvBulkJob();
}

void StepCsvBulkJob() {
  if (!g_job) return;
  Job& job = *g_job;
  WorkerPart& w = *job.work;
  const std::u16string name = CsvBulkOperationName(w.request.kind);
  const bool current = IsBackgroundOpStillCurrent(kOpCsvBulk, w.token) != 0;
  if (!current) w.stop.store(1);
  if (!w.finished.load(std::memory_order_acquire)) {
    const int64_t lines = w.linesDone.load(std::memory_order_relaxed);
    if (lines != job.shownLines) {
      job.shownLines = lines;
      SetStatusMessage(u"CSV: " + name + u" " + Decimal(lines) + u" / " + Decimal(w.total) + u" rows");
    }
    return;
  }
  EditorSession* s = ResolveStampedSessionAnyRequest(job.stamp);
  const bool written = w.outcome.state == kCsvBulkWritten;
  if (!current || w.outcome.state == kCsvBulkStopped) {
    DropCsvBulkFiles(job.prepared, written);
    return EndJob(u"CSV: " + name + u" canceled.");
  }
  if (!s || s->text.generation != job.generation) {
    DropCsvBulkFiles(job.prepared, written);
    return EndJob(s ? u"CSV: " + name + u" canceled: the document changed while it ran." : std::u16string());
  }
  CsvBulkOutcome outcome = w.outcome;
  CsvBulkPrepared prepared = std::move(job.prepared);
  std::unique_ptr<Job> done = std::move(g_job);
  EndBackgroundOp(w.token);
  SetStatusMessage(u"");
  FinishCsvBulkOperation(s, w.request, prepared, outcome, &w.indexed);
}

void FinishCsvBulkJobNow() {
  while (g_job) {
    if (!g_job->work->finished.load(std::memory_order_acquire)) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    StepCsvBulkJob();
  }
}
