// The bulk commands in the background; see csv_bulk_job.h.
#include "tabular/editor/bulk/csv_bulk_job.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <memory>
#include <new>
#include <thread>

#include "core/buffer/piece_table.h"
#include "core/buffer/undo/undo_snapshots.h"
#include "core/document/document_hooks.h"
#include "core/document/session/editor_session.h"
#include "core/document/background/progress_status.h"
#include "core/document/background/worker_results.h"
#include "core/work/background_op.h"
#include "core/work/worker_registry.h"
#include "tabular/editor/bulk/csv_bulk_snapshot.h"
#include "tabular/editor/bulk/csv_visible_rows.h"
#include "tabular/editor/rows/csv_projections.h"
#include "tabular/grid/csv_table_format.h"
#include "tabular/sort/csv_sort_source.h"

namespace {

// Runs bulk rewrites, and the row reads of Copy and Extract, on a worker thread, one job at a time
// in g_job. A start function turns away a second job, handles small documents at once, and
// otherwise gives the worker a private copy of the text in a shared WorkerPart. StepCsvBulkJob
// must then be called on the GUI thread: it shows progress until `finished` is set, then installs,
// delivers or drops the result. The release store to `finished`, paired with the acquire load in
// the step, is what makes the worker's plain fields readable there.
enum JobKind { kRewrite, kCopyRows, kExtractColumn };

// What the worker owns while it runs; the GUI thread reads it after `finished`.
struct WorkerPart {
  JobKind kind = kRewrite;
  std::unique_ptr<CsvSortSource> source;
  CsvBulkRows rows;
  CsvBulkRequest request;
  std::string after;
  // Empty when `before` needs no writing by the worker.
  std::string pendingBefore;  // the snapshot of an edited text, written here first
  int64_t token = 0;
  // Document lines for a rewrite, grid rows for Copy and Extract; the status text shows it as the
  // total.
  int64_t total = 0;
  std::atomic<int64_t> linesDone{0};
  std::atomic<int> finished{0};
  std::atomic<int> stop{0};  // raised by the GUI thread's step after Esc or a newer operation
  CsvBulkOutcome outcome;
  Document_Core::PreparedSnapshot indexed;  // the new text mapped and indexed, for the GUI thread
  // Copy Visible Rows and Extract Column: the rows in grid order, the column, what they built.
  std::vector<int32_t> gridLines;
  int64_t column = 0;
  char16_t delimiter = u',';
  bool built = false;
  std::u16string text;
  std::vector<std::u16string> chunks;
};

// The GUI thread's side of a job. The worker's lambda holds its own reference to `work` and never
// sees the rest.
struct Job {
  std::shared_ptr<WorkerPart> work;
  CsvBulkPrepared prepared;
  SessionRequestStamp stamp;
  int64_t generation = 0;
  // Starts at -1 so that the first step differs from linesDone and shows "0 / n".
  int64_t shownLines = -1;
};

// Set from a successful worker start until the result is handled. Only the GUI thread touches it.
std::unique_ptr<Job> g_job;

std::u16string Decimal(int64_t v) {
  std::u16string out;
  for (char c : std::to_string(v)) out.push_back(char16_t(c));
  return out;
}

// Copy and Extract read lines by number from a private copy of the text store.
void ReadRowsWorker(const std::shared_ptr<WorkerPart>& w, WorkerHandle& handle) {
  // StartReadRows has made sure that the table is there.
  const Document_Core::PieceTable& table = *w->source->table;
  Document_Core::MappedLocateCache cache;
  CsvRowsBuild build;
  build.gridLines = &w->gridLines;
  build.lineCount = Document_Core::GetLineCount(table);
  build.read = [&](int64_t line, std::u16string& out) { return Document_Core::ReadLineText(table, line, cache, out); };
  build.stop = [&] { return handle.cancel.load() || w->stop.load(); };
  build.progress = [&](int64_t rows) { w->linesDone.store(rows, std::memory_order_relaxed); };
  try {
    w->built = w->kind == kCopyRows ? BuildVisibleLinesText(build, w->text)
                                    : BuildColumnChunks(build, w->delimiter, w->column, w->chunks);
  } catch (const std::bad_alloc&) {
    // Running out of memory becomes an ordinary failure that FinishReadRows reports; the partial
    // text is freed first.
    w->built = false;
    w->text.clear();
    w->chunks.clear();
  }
  w->source.reset();
  // Must stay the last write: once the GUI thread sees it, it takes `text` and `chunks` without a
  // lock.
  w->finished.store(1, std::memory_order_release);
}

void Worker(const std::shared_ptr<WorkerPart>& w, WorkerHandle& handle) {
  if (w->kind != kRewrite) return ReadRowsWorker(w, handle);
  CsvBulkControl control;
  control.stopRequested = [&] { return handle.cancel.load() || w->stop.load(); };
  control.progress = [&](int64_t lines, int64_t) { w->linesDone.store(lines, std::memory_order_relaxed); };
  // Cleared so that an old error is not reported for this write; EIO is used when the write fails
  // without setting errno.
  errno = 0;
  // The old text has to be on disk before the rewrite, since the undo step will name this file.
  // StartCsvBulkCommand has checked that the source holds a table in this case.
  if (!w->pendingBefore.empty() && !Document_Core::WriteSnapshotFile(*w->source->table, w->pendingBefore)) {
    w->outcome.state = kCsvBulkFailed;
    w->outcome.errorNumber = errno ? errno : EIO;
  } else {
    w->outcome = RunCsvBulkRewrite(*w->source, w->rows, w->request, w->after, control);
  }
  w->source.reset();  // the mapping or the text copy goes before the result is taken
  // Mapping and indexing here spares the GUI thread that work. After a stop it is skipped, because
  // the step will drop the file.
  if (w->outcome.state == kCsvBulkWritten && !w->stop.load()) Document_Core::PrepareSnapshot(w->after, w->indexed);
  w->finished.store(1, std::memory_order_release);
}

void EndJob(const std::u16string& status) {
  // The local keeps the job alive to the end of the function, while g_job is already empty for
  // whatever the status calls lead to.
  std::unique_ptr<Job> job = std::move(g_job);
  EndBackgroundOp(job->work->token);
  SetStatusMessage(u"");
  if (!status.empty()) ShowOperationStatus(status);
}

bool Busy(const std::u16string& name) {
  if (!g_job) return false;
  Document_Core::ShowStatusText(u"CSV: " + name + u": wait for the current bulk operation to finish.");
  return true;
}

std::u16string JobName(const WorkerPart& w) {
  if (w.kind == kCopyRows) return u"Copy Visible Rows";
  if (w.kind == kExtractColumn) return u"Extract Column";
  return CsvBulkOperationName(w.request.kind);
}

// Copy and Extract once their worker is done.
void FinishReadRows(WorkerPart& w, bool current) {
  // `w` is a reference into this job, so the local must live until the function returns.
  std::unique_ptr<Job> done = std::move(g_job);
  EndBackgroundOp(w.token);
  SetStatusMessage(u"");
  // Tested before `built`, because a stopped build also leaves `built` false and would be reported
  // as a failure.
  if (!current) return ShowOperationStatus(u"CSV: " + JobName(w) + u" canceled.");
  if (!w.built) return ShowOperationStatus(u"CSV: " + JobName(w) + u" failed: the rows could not be read.");
  if (w.kind == kCopyRows) {
    PutVisibleLinesOnClipboard(std::move(w.text));
  } else if (!OpenExtractedColumnTab(w.column, std::move(w.chunks))) {
    Document_Core::ShowStatusText(u"CSV extract: unavailable for the selected column.");
  }
}

}  // namespace

int CsvBulkJobRunning() { return g_job ? 1 : 0; }

void StartCsvBulkCommand(EditorSession* s, const CsvBulkRequest& request) {
  if (!s) return;
  const std::u16string name = CsvBulkOperationName(request.kind);
  if (Busy(name)) return;
  // 99999 lines are rewritten right here; 100000 go to the worker.
  if (Document_Core::GetLineCount(s->text) < kCsvBulkBackgroundLines) {
    RunCsvBulkOperation(s, request);
    return;
  }
  auto job = std::make_unique<Job>();
  if (!PrepareCsvBulkOperation(s, request, job->prepared, true)) return;
  auto work = std::make_shared<WorkerPart>();
  // Taken in the same GUI thread call as the rows, so line numbers in both mean the same lines.
  work->source = TakeCsvBulkSourceCopy(s);
  if (!work->source) {
    DropCsvBulkFiles(job->prepared, false);
    Document_Core::ShowStatusText(u"CSV: " + name + u" failed: the document could not be read.");
    return;
  }
  // The worker gets the rows and `prepared` keeps only the files and flags, which is all that
  // finish uses.
  work->rows = std::move(job->prepared.rows);
  work->request = request;
  work->after = job->prepared.after;
  if (job->prepared.beforePending) {
    if (!work->source->table) {  // a mapped copy cannot write the edited text
      DropCsvBulkFiles(job->prepared, false);
      Document_Core::ShowStatusText(u"CSV: " + name + u" failed: the document could not be read.");
      return;
    }
    work->pendingBefore = job->prepared.before;
  }
  work->total = work->source->lineCount;
  job->stamp = StampSessionRequest(s);
  // Compared again before the install: a result made from an older text must not replace a newer
  // one.
  job->generation = s->text.generation;
  work->token = BeginBackgroundOp(kOpCsvBulk);
  job->work = work;
  if (!StartRegisteredWorker([work](WorkerHandle& handle) { Worker(work, handle); })) {
    EndBackgroundOp(work->token);
    // The worker never ran, so there is no new text to remove.
    DropCsvBulkFiles(job->prepared, false);
    Document_Core::ShowStatusText(u"CSV: " + name + u" failed: no worker thread could be started.");
    return;
  }
  // The step does nothing without g_job, so it is set first. A quick worker may already be done,
  // in which case this first step installs the result.
  g_job = std::move(job);
  StepCsvBulkJob();
}

namespace {

// Starts a Copy or Extract worker over a private copy of the text store; false when it cannot.
bool StartReadRows(EditorSession* s, std::shared_ptr<WorkerPart> work) {
  auto source = std::make_unique<CsvSortSource>();
  source->table = Document_Core::CopyTextStoreForReading(s->text);
  // Fails before an operation is begun, so the caller can simply fall back to the synchronous
  // path.
  if (!source->table) return false;
  work->source = std::move(source);
  work->gridLines = CsvGridRowLines(s);
  work->total = int64_t(work->gridLines.size());
  auto job = std::make_unique<Job>();
  job->stamp = StampSessionRequest(s);
  work->token = BeginBackgroundOp(kOpCsvBulk);
  job->work = work;
  if (!StartRegisteredWorker([work](WorkerHandle& handle) { Worker(work, handle); })) {
    EndBackgroundOp(work->token);
    return false;
  }
  g_job = std::move(job);
  StepCsvBulkJob();
  return true;
}

}  // namespace

void StartCsvCopyVisibleCommand(EditorSession* s) {
  if (!s || Busy(u"Copy Visible Rows")) return;
  // With nothing visible the direct copy is called too; it returns without touching the clipboard.
  if (Document_Core::GetLineCount(s->text) < kCsvBulkBackgroundLines || GetCsvVisibleRowCount(s) <= 0) {
    CopyVisibleLinesToClipboard(s);
    return;
  }
  auto work = std::make_shared<WorkerPart>();
  work->kind = kCopyRows;
  if (!StartReadRows(s, work)) CopyVisibleLinesToClipboard(s);
}

int StartCsvExtractColumnCommand(EditorSession* s, int64_t column) {
  if (!s) return 0;
  // Answers 1 although nothing starts: 0 would say that the column cannot be extracted, and Busy
  // has already told the user to wait.
  if (Busy(u"Extract Column")) return 1;
  if (Document_Core::GetLineCount(s->text) < kCsvBulkBackgroundLines) return ExtractCsvColumnToTab(s, column);
  // Resolved now, because a negative column stands for the cursor's column and the cursor may move
  // while the worker runs.
  column = CsvExtractColumn(s, column);
  if (column < 0 || !Document_Core::G_DocumentHooks.newSession) return 0;
  const std::u16string delimiter = GetSessionDelimiter(s);
  auto work = std::make_shared<WorkerPart>();
  work->kind = kExtractColumn;
  work->column = column;
  work->delimiter = delimiter.empty() ? u',' : delimiter[0];
  return StartReadRows(s, work) ? 1 : ExtractCsvColumnToTab(s, column);
}

void StepCsvBulkJob() {
  if (!g_job) return;
  Job& job = *g_job;
  WorkerPart& w = *job.work;
  const std::u16string name = JobName(w);
  const bool current = IsBackgroundOpStillCurrent(kOpCsvBulk, w.token) != 0;
  // Only asks the worker to stop. The job stays until `finished` is set, so its files are removed
  // after the worker's last write to them.
  if (!current) w.stop.store(1);
  if (!w.finished.load(std::memory_order_acquire)) {
    const int64_t lines = w.linesDone.load(std::memory_order_relaxed);
    if (lines != job.shownLines) {
      job.shownLines = lines;
      SetStatusMessage(u"CSV: " + name + u" " + Decimal(lines) + u" / " + Decimal(w.total) + u" rows");
    }
    return;
  }
  if (w.kind != kRewrite) return FinishReadRows(w, current);
  // Null when the session no longer exists; the job then ends below without a message.
  EditorSession* s = ResolveStampedSessionAnyRequest(job.stamp);
  const bool written = w.outcome.state == kCsvBulkWritten;
  if (!current || w.outcome.state == kCsvBulkStopped) {
    // The new file is removed only if the worker reported it written, which can happen even when
    // the cancel came late.
    DropCsvBulkFiles(job.prepared, written);
    return EndJob(u"CSV: " + name + u" canceled.");
  }
  if (!s || s->text.generation != job.generation) {
    DropCsvBulkFiles(job.prepared, written);
    return EndJob(s ? u"CSV: " + name + u" canceled: the document changed while it ran." : std::u16string());
  }
  CsvBulkOutcome outcome = w.outcome;
  CsvBulkPrepared prepared = std::move(job.prepared);
  // g_job is emptied before the install, so CsvBulkJobRunning answers 0 while the new text goes
  // in. `done` keeps `w` valid until the end.
  std::unique_ptr<Job> done = std::move(g_job);
  EndBackgroundOp(w.token);
  SetStatusMessage(u"");
  FinishCsvBulkOperation(s, w.request, prepared, outcome, &w.indexed);
  // The old text (its mapping, its line index) is let go on a thread of its own.
  // (A thread that cannot be had drops it here, with the function.)
  StartRegisteredWorker([release = std::move(done->work)](WorkerHandle&) mutable { release.reset(); });
}

// Does not cancel anything: a job that is still current runs to its end and its result is
// installed as usual.
void FinishCsvBulkJobNow() {
  while (g_job) {
    if (!g_job->work->finished.load(std::memory_order_acquire)) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    StepCsvBulkJob();
  }
}
