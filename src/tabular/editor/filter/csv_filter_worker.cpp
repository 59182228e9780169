// The column filter's worker thread; see csv_filter_worker.h.
#include "tabular/editor/filter/csv_filter_worker.h"

#include <algorithm>
#include <memory>
#include <new>

#include "core/buffer/piece_table.h"
#include "core/document/session/editor_session.h"
#include "tabular/state/table_state.h"
#include "core/document/background/worker_events.h"
#include "core/document/background/worker_results.h"
#include "core/text/regex/regex_bytes.h"
#include "core/work/worker_registry.h"
#include "platform/os/files/mapped_file.h"
#include "tabular/editor/filter/csv_filter_events.h"
#include "tabular/filter/csv_filter_match.h"
#include "tabular/filter/csv_filter_scan.h"
#include "tabular/grid/csv_table_format.h"
#include "tabular/sort/csv_sort_source.h"

namespace {

// Shared between the starting call and the thread's closure, so it outlives
// StartCsvColumnFilterWorker. Once the thread runs, the GUI side keeps only the stop flag.
struct FilterTask {
  CsvSortSource source;
  CsvFilterScanRequest request;
  // Held by the session's CsvFilterStop too; shared ownership lets either side drop its reference
  // while the other still uses the flag.
  std::shared_ptr<std::atomic<int>> stop;
  // Made on the GUI thread, so that the run always has a record to report its end with.
  std::unique_ptr<CsvFilterResult> result;
};

// A state not listed here, such as a scan that was stopped, counts as canceled.
int64_t StatusOf(int64_t state) {
  switch (state) {
    case kCsvFilterRunDone: return kCsvFilterCompleted;
    case kCsvFilterRunTooComplex: return kCsvFilterTooComplex;
    case kCsvFilterRunFailed: return kCsvFilterFailed;
    default: return kCsvFilterCanceled;
  }
}

void RunWorker(FilterTask& task, WorkerHandle& handle) {
  CsvFilterScanControl control;
  control.stop = task.stop.get();
  control.stopAlso = &handle.cancel;
  // At least 1, since the percentage divides by it.
  const int64_t n = std::max<int64_t>(1, task.source.rowCount);
  int64_t lastPercent = -1;
  // Posts only when the whole percent changes: with 50,000 rows, calls at 500 and 900 rows both
  // give 1, so the second posts nothing.
  control.progress = [&](int64_t rows) {
    const int64_t percent = std::clamp<int64_t>(rows * 100 / n, 0, 100);
    if (percent == lastPercent) return;
    lastPercent = percent;
    PostWorkerPercent(Event_CsvFilterProgress, percent);
  };
  CsvFilterScanOutcome outcome;
  RunCsvFilterScan(task.source, task.request, control, outcome);
  task.source = CsvSortSource{};  // the text copy is let go before the result travels
  std::unique_ptr<CsvFilterResult> result = std::move(task.result);
  // A raised stop flag wins even over a scan that reached its end, so its rows are not handed on.
  result->status = task.stop->load() ? kCsvFilterCanceled : StatusOf(outcome.state);
  if (result->status == kCsvFilterCompleted) {
    // The count is taken before the move on the next line empties viewToDoc.
    result->matchedRows = int64_t(outcome.viewToDoc.size());
    result->rowMap = std::move(outcome.viewToDoc);
    result->docToView = std::move(outcome.docToView);
  }
  PostWorkerResult(Event_CsvFilterDone, std::move(result));
}

}  // namespace

int StartCsvColumnFilterWorker(EditorSession* s, CsvFilterWorkerRequest& request) {
  if (!s) return 0;
  TableState& t = TableModeOf(s);
  // Stamped before anything can fail, so the generation has moved on even when 0 is returned.
  const SessionRequestStamp stamp = StampSessionRequest(s);
  std::shared_ptr<FilterTask> task;
  try {
    task = std::make_shared<FilterTask>();
    task->result = std::make_unique<CsvFilterResult>();
    task->stop = std::make_shared<std::atomic<int>>(0);
  } catch (const std::bad_alloc&) {
    return 0;
  }
  task->result->stamp = stamp;
  CsvSortSource& source = task->source;
  // Takes the caller's rows, so the request can't be reused after a failed start.
  source.viewToDoc = std::move(request.sourceRows);
  source.rowCount = std::max<int64_t>(1, request.rowCount);
  source.lineCount = std::max<int64_t>(1, GetSessionLineCount(s));
  source.delimiter = GetSessionDelimiter(s);
  // An unedited mapped file in document order is read as its bytes, without decoding every
  // line; the text store is then not copied at all (its line index alone is 8 bytes a line).
  const char16_t delimiter = source.delimiter.empty() ? u',' : source.delimiter[0];
  // Compiled only to learn whether the pattern can run on bytes; if not, the decoded text store is
  // used. The delimiter must be ASCII to be a single byte.
  ByteRegex probe;
  if (source.viewToDoc.empty() && delimiter < 0x80 && delimiter != u'"' && IsWholeMappedOriginal(s->text) &&
      probe.Compile(request.pattern, uint32_t(request.flags), false) &&
      (source.mapping = ShareMappedFile(s->text.map)) && source.mapping->viewAddress) {
    // Points into the mapped view, which source.mapping keeps alive for the run.
    source.bytes = source.mapping->viewAddress + s->text.textStart;
    source.byteCount = std::max<int64_t>(0, s->text.map.size - s->text.textStart);
    source.loneCrBreaks = true;
  } else {
    // The condition above may have set a mapping without a view address.
    source.mapping.reset();
    source.table = Document_Core::CopyTextStoreForReading(s->text);
    if (!source.table) return 0;
  }
  task->request.column = request.column;
  task->request.pattern = request.pattern;
  task->request.flags = request.flags;
  // DropStaleResult compares this with the result's stamp to tell whether a late result belongs to
  // the session's latest run.
  t.CsvFilterRunGeneration = stamp.generation;
  t.CsvFilterStop = task->stop;
  RegisterCsvFilterEvents();
  if (StartRegisteredWorker([task](WorkerHandle& handle) { RunWorker(*task, handle); })) return 1;
  t.CsvFilterStop.reset();
  return 0;
}
