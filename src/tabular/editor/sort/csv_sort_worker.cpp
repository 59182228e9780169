// The sort worker: the snapshot it is handed and the thread that sorts it; see csv_sort_job.h.
#include <chrono>
#include <memory>

#include "core/buffer/piece_table.h"
#include "core/document/session/editor_session.h"
#include "tabular/state/table_state.h"
#include "core/document/large/large_file_buffer.h"
#include "core/document/background/worker_events.h"
#include "core/work/background_op.h"
#include "core/work/worker_registry.h"
#include "platform/os/files/mapped_file.h"
#include "tabular/editor/sort/csv_sort_record.h"
#include "tabular/grid/csv_table_format.h"
#include "tabular/editor/sort/csv_sort_job.h"
#include "tabular/sort/csv_sort_run.h"
#include "view/rows/row_mappings.h"
#include "search/state/line_filter_state.h"

namespace {

// What the worker reads, copied now (GUI thread): the rows of the view, and the text behind
// them held apart from the session.
std::unique_ptr<CsvSortSource> TakeSnapshot(EditorSession* s, const CsvSortProgress& job) {
  auto source = std::make_unique<CsvSortSource>();
  source->rowCount = std::max<int64_t>(1, job.totalRows);
  source->lineCount = std::max<int64_t>(1, job.lineCount);
  source->delimiter = GetSessionDelimiter(s);
  // A session without a delimiter is read as comma-separated.
  if (source->delimiter.empty()) source->delimiter.assign(1, u',');
  if (IsLineFilterActive(s) && !LineFilterOf(s).filterText.empty()) {
    // Filled only under an active filter with text. Left empty, it marks an unfiltered view, which
    // countLines below depends on.
    source->viewToDoc.resize(size_t(source->rowCount));
    for (int64_t v = 0; v < source->rowCount; ++v) source->viewToDoc[size_t(v)] = int32_t(FilterViewRowToDocLine(s, v));
  }
  if (IsMappedLargeFile(s)) {
    const MappedLineIndex& index = s->largeIndex;
    // The bytes point into this mapping, so the snapshot has to hold it for as long as they are
    // read.
    source->mapping = ShareMappedFile(index.view);
    if (!source->mapping) return nullptr;
    source->bytes = source->mapping->viewAddress ? source->mapping->viewAddress + index.textStart : nullptr;
    // The text begins textStart bytes into the file: a size of 1003 with textStart 3 leaves 1000
    // bytes.
    source->byteCount = std::max<int64_t>(0, index.view.size - index.textStart);
    source->countLines = source->viewToDoc.empty();
    source->loneCrBreaks = true;  // the rows are the index's lines
    // A null address must not be paired with a length.
    if (!source->bytes) source->byteCount = 0;
    return source;
  }
  const Document_Core::PieceTable& pt = s->text;
  // Text that is still one whole mapped file is read in place, which spares the copy made further
  // down.
  if (IsWholeMappedOriginal(pt)) {
    source->mapping = ShareMappedFile(pt.map);
    if (!source->mapping) return nullptr;
    source->bytes = source->mapping->viewAddress ? source->mapping->viewAddress + pt.textStart : nullptr;
    source->byteCount = source->bytes ? std::max<int64_t>(0, pt.map.size - pt.textStart) : 0;
    source->loneCrBreaks = true;
    // Without an address the code falls through to the copy, which first drops the mapping taken
    // here.
    if (source->bytes) return source;
  }
  source->mapping.reset();
  source->bytes = nullptr;
  source->table = Document_Core::CopyTextStoreForReading(s->text);
  // A null source makes StartCsvSortThread return 0 before any thread exists.
  if (!source->table) return nullptr;
  return source;
}

// All that the sort thread needs from the job record except the cancel flag, copied on the GUI
// thread so that the worker need not read fields the GUI thread may change.
struct SortTask {
  std::unique_ptr<CsvSortSource> source;
  SessionRequestStamp stamp;
  int64_t token = 0;
  CsvSortRequest request;
};

// Only the token travels; HandleCanceled uses it to tell whether the job is still the current one.
void CancelWorker(int64_t token) { PostWorkerToken(Event_CsvSortCanceled, token); }

// Each way out posts one closing event, done or canceled. Without it the record would stay active
// and later sorts would wait.
void RunWorker(SortTask& task, WorkerHandle& handle) {
  if (CsvSortCancelCheck(task.token)) {
    CancelWorker(task.token);
    return;
  }
  // The run can be stopped in three ways: by the job record's flag, by the worker handle's own
  // flag, or because the token is no longer current.
  CsvSortControl control;
  control.cancel = &G_CsvSortProgress.cancel;
  control.cancelAlso = &handle.cancel;
  control.token = task.token;
  control.stale = CsvSortCancelCheck;
  const int64_t n = std::max<int64_t>(1, task.source->rowCount);
  int64_t lastPercent = -1;
  // Posts only when the whole percent changes, so that a large table does not flood the GUI thread
  // with events. While lines are still being counted, rows may pass n: with n 200 and rows 300 the
  // total becomes 300, and the percent stays at its upper limit.
  control.collected = [&](int64_t rows) {
    const int64_t total = task.source->countLines ? std::max<int64_t>(rows, n) : n;
    const int64_t percent = std::clamp<int64_t>(rows * kSortKeysCollectedPercent / std::max<int64_t>(1, total), 0,
                                                kSortKeysCollectedPercent);
    if (percent == lastPercent) return;
    lastPercent = percent;
    PostWorkerPercent(Event_CsvSortProgress, percent);
  };
  // These percents pass unscaled, and HandleProgress derives the later phases from them.
  control.reached = [](int percent) { PostWorkerPercent(Event_CsvSortProgress, percent); };
  CsvSortOutcome outcome;
  // A run that returns false is reported as canceled, whatever stopped it.
  if (!RunCsvSort(*task.source, task.request, control, outcome)) {
    CancelWorker(task.token);
    return;
  }
  task.source.reset();  // the mapping or copy is let go before the result travels
  auto result = std::make_unique<CsvSortResult>();
  result->stamp = task.stamp;
  result->token = task.token;
  result->column = task.request.column;
  result->ascending = task.request.ascending;
  result->numericResult = outcome.numeric;
  // The counts come from the run's outcome, not from the snapshot, and TakeResult writes them over
  // the record's.
  result->totalRows = outcome.rowCount;
  result->lineCount = outcome.lineCount;
  result->viewToDoc = std::move(outcome.viewToDoc);
  result->docToView = std::move(outcome.docToView);
  result->phaseMs[0] = outcome.collectMs;
  result->phaseMs[1] = outcome.sortMs;
  result->phaseMs[2] = outcome.applyMs;
  result->elapsedMs = outcome.totalMs;
  // The job may have been superseded while the sort ran. The result is then freed here and only
  // the token is posted.
  if (CsvSortCancelCheck(task.token)) {
    CancelWorker(task.token);
    return;
  }
  PostWorkerResult(Event_CsvSortDone, std::move(result));
}

// Owns the arrays while the thread runs: order becomes the result's viewToDoc and inverse its
// docToView, for n view rows and m document lines.
struct ReverseTask {
  CsvRowArray order, inverse;
  int64_t n = 1, m = 1, numeric = 0;
  SessionRequestStamp stamp;
  int64_t token = 0;
  int64_t column = 0, ascending = 1;
};

void RunReverse(ReverseTask& task, WorkerHandle& handle) {
  // The same three stop conditions as in RunWorker, tested before and after the reversal but not
  // during it.
  const auto stopped = [&] { return G_CsvSortProgress.cancel.load() || handle.cancel.load() || CsvSortCancelCheck(task.token); };
  if (stopped()) {
    CancelWorker(task.token);
    return;
  }
  const auto started = std::chrono::steady_clock::now();
  ReverseCsvSortOrder(task.order, task.inverse, task.n, task.m);
  const int64_t ms =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started).count();
  auto result = std::make_unique<CsvSortResult>();
  result->stamp = task.stamp;
  result->token = task.token;
  result->column = task.column;
  result->ascending = task.ascending;
  result->numericResult = task.numeric;
  result->totalRows = task.n;
  result->lineCount = task.m;
  result->viewToDoc = std::move(task.order);
  result->docToView = std::move(task.inverse);
  // Reversing collects and sorts nothing, so its whole time counts as the apply phase: 40 ms gives
  // 40 for both this phase and the total.
  result->phaseMs[2] = ms;
  result->elapsedMs = ms;
  if (stopped()) {
    CancelWorker(task.token);
    return;
  }
  PostWorkerResult(Event_CsvSortDone, std::move(result));
}

}  // namespace

// Reorders an existing sort without reading any text. Returns 1 when the thread has started and 0
// otherwise; the arrays are moved out of the caller only on success.
int StartCsvReverseThread(CsvRowArray& order, CsvRowArray& inverse, int64_t n, int64_t m, int64_t numeric) {
  const CsvSortProgress& job = G_CsvSortProgress;
  if (job.token < 1) return 0;
  auto task = std::make_shared<ReverseTask>();
  task->order = std::move(order);
  task->inverse = std::move(inverse);
  task->n = n;
  task->m = m;
  task->numeric = numeric;
  task->stamp = job.stamp;
  task->token = job.token;
  task->column = job.sortColumn;
  task->ascending = job.ascending;
  EnsureCsvSortEvents();
  if (StartRegisteredWorker([task](WorkerHandle& handle) { RunReverse(*task, handle); })) return 1;
  // No thread took the task, so the arrays go back and the caller can still use them.
  order = std::move(task->order);
  inverse = std::move(task->inverse);
  return 0;
}

// Returns 1 when the job should stop, the opposite sense of the check it calls, to suit the
// control's stale callback.
int CsvSortCancelCheck(int64_t token) { return IsBackgroundOpStillCurrent(kOpCsvSort, token) ? 0 : 1; }

// The job record must be filled first, since the token, stamp, column and mode are read from it. A
// token below 1 means no job, and nothing is started.
int StartCsvSortThread(EditorSession* s) {
  const CsvSortProgress& job = G_CsvSortProgress;
  if (!s || job.token < 1) return 0;
  // The worker's lambda holds a share of the task, so the task outlives this call.
  auto task = std::make_shared<SortTask>();
  task->source = TakeSnapshot(s, job);
  if (!task->source) return 0;
  task->stamp = job.stamp;
  task->token = job.token;
  task->request.column = job.sortColumn;
  task->request.ascending = int(job.ascending);
  task->request.mode = int(job.mode);
  // With a kept header, sorting begins at view row 1 and row 0 stays in place.
  task->request.firstRow = job.headerKept ? 1 : 0;
  EnsureCsvSortEvents();
  return StartRegisteredWorker([task](WorkerHandle& handle) { RunWorker(*task, handle); }) ? 1 : 0;
}
