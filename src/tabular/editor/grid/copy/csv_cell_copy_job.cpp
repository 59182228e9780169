// The CSV grid's big copy on a worker; see csv_cell_copy_job.h.
#include "tabular/editor/grid/copy/csv_cell_copy_job.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <thread>

#include "core/buffer/clipboard_slot.h"
#include "core/buffer/piece_table.h"
#include "core/document/document_hooks.h"
#include "core/document/session/editor_session.h"
#include "core/document/background/progress_status.h"
#include "core/text/json_text.h"
#include "core/work/background_op.h"
#include "core/work/worker_registry.h"
#include "tabular/editor/grid/copy/csv_mapped_rows.h"
#include "tabular/sort/csv_sort_source.h"

namespace {

// What the worker owns while it runs; the GUI thread reads it after `finished`.
struct CopyWork {
  CsvCellBlock block;
  std::function<CsvBlockRowReader()> makeReader;  // over the snapshot, one reader a slice
  // Stays null when the build gives no text or runs out of memory; `units` then tells the outcomes
  // apart.
  std::unique_ptr<Document_Core::ClipboardTextBuffer> text;
  int64_t units = -1;  // the counted size, -1 when the rows could not be counted
  int64_t token = 0;
  std::atomic<int64_t> rowsDone{0};  // over both passes
  // Until this is 1 the worker may still write `text` and `units`, so the GUI thread reads neither
  // before then.
  std::atomic<int> finished{0};
  std::atomic<int> stop{0};
};

struct Job {
  std::shared_ptr<CopyWork> work;
  // Starting at -1 makes the first step show the progress text even while the row count is still
  // 0.
  int64_t shownRows = -1;
};

std::unique_ptr<Job> g_job;

// hardware_concurrency may answer 0 when the count is unknown, which the clamp turns into 1; 16
// cores give 8 slices.
int SliceCount() {
  const unsigned cores = std::thread::hardware_concurrency();
  return int(std::clamp<unsigned>(cores, 1, 8));
}

void Worker(const std::shared_ptr<CopyWork>& w, WorkerHandle& handle) {
  const int64_t token = w->token;
  // Three ways to end early: the worker registry's cancel, the flag StepCsvCellCopyJob sets, and
  // the operation's token no longer being the current one.
  const auto stop = [&] {
    return handle.cancel.load() || w->stop.load() || !IsBackgroundOpStillCurrent(kOpCsvCopy, token);
  };
  // The exception must not leave the thread: `finished` still has to be set below, or g_job would
  // never be cleared.
  try {
    w->text = BuildCsvCellBlockText(w->block, w->makeReader, SliceCount(), Document_Core::MakeClipboardTextBuffer, stop,
                                    &w->rowsDone, &w->units);
  } catch (const std::bad_alloc&) {
    w->text.reset();
  }
  w->makeReader = nullptr;  // the snapshot goes before the GUI thread takes the text
  // Pairs with the acquire loads on the GUI thread, making the text, the unit count and the reset
  // reader visible there.
  w->finished.store(1, std::memory_order_release);
}

void EndJob(std::unique_ptr<Job> job, const std::u16string& status) {
  EndBackgroundOp(job->work->token);
  SetStatusMessage(u"");
  if (!status.empty()) ShowOperationStatus(status);
  // The snapshot and an unused text are let go on a thread of their own.
  StartRegisteredWorker([release = std::move(job->work)](WorkerHandle&) mutable { release.reset(); });
}

}  // namespace

int CsvCellCopyJobRunning() { return g_job ? 1 : 0; }

int StartCsvCellCopyJob(EditorSession* s, CsvCellBlock&& block) {
  if (!s) return 0;
  if (g_job || IsBackgroundOpRunning()) {
    Document_Core::ShowStatusText(kCsvCopyBusy);
    return -1;
  }
  auto work = std::make_shared<CopyWork>();
  // A list of rows in projected order is turned down, as the mapped reader takes a consecutive
  // range.
  if (IsMappedLargeFile(s)) {
    // A mapped large file: its rows in order from a mapping of the copy's own.
    if (!block.rows.empty()) return 0;
    std::shared_ptr<const CsvMappedRows> rows = TakeCsvMappedRows(s, block.firstRow, block.rowSpan);
    if (!rows) return 0;
    work->makeReader = [rows] { return MakeCsvMappedRowReader(rows); };
  } else {
    std::shared_ptr<const Document_Core::PieceTable> table = Document_Core::CopyTextStoreForReading(s->text);
    if (!table) return 0;
    work->makeReader = [table]() -> CsvBlockRowReader {
      // The locate cache changes while reading, so every call of makeReader makes a new one; only
      // the const table is shared between slices.
      auto cache = std::make_shared<Document_Core::MappedLocateCache>();
      return [table, cache](int64_t row, std::u16string& line) {
        return Document_Core::ReadLineText(*table, row, *cache, line);
      };
    };
  }
  // The block is moved only after the checks that return 0, so the caller can still copy with it.
  work->block = std::move(block);
  // The token must exist before the worker starts, since the worker compares it with the current
  // operation from the beginning.
  work->token = BeginBackgroundOp(kOpCsvCopy);
  auto job = std::make_unique<Job>();
  job->work = work;
  // Without a thread the operation is closed again and the block handed back for the caller's own
  // copy.
  if (!StartRegisteredWorker([work](WorkerHandle& handle) { Worker(work, handle); })) {
    EndBackgroundOp(work->token);
    block = std::move(work->block);
    return 0;
  }
  g_job = std::move(job);
  StepCsvCellCopyJob();
  return 1;
}

void StepCsvCellCopyJob() {
  if (!g_job) return;
  Job& job = *g_job;
  CopyWork& w = *job.work;
  const bool current = IsBackgroundOpStillCurrent(kOpCsvCopy, w.token) != 0;
  // This only asks the worker to stop; the job is kept until `finished` is set, because the worker
  // still uses the shared data.
  if (!current) w.stop.store(1);
  if (!w.finished.load(std::memory_order_acquire)) {
    // Each row is counted once when measured and once when written: 3,000,000 done in a
    // 2,000,000-row block shows as 1,500,000.
    const int64_t rows = w.rowsDone.load(std::memory_order_relaxed) / 2;
    if (rows != job.shownRows) {
      job.shownRows = rows;
      SetStatusMessage(u"CSV copy: " + FormatIntegerThousands(rows) + u" / " +
                       FormatIntegerThousands(w.block.RowCount()) + u" rows");
    }
    return;
  }
  // Taking the job out of g_job first makes CsvCellCopyJobRunning answer 0 during the clipboard
  // call and the closing status.
  std::unique_ptr<Job> done = std::move(g_job);
  // A cancel that arrives after the text is complete still discards it, leaving the clipboard as
  // it was.
  if (!current) return EndJob(std::move(done), kCsvCopyCanceled);
  // A negative count means the rows were not counted, 0 means an empty text and ends silently, and
  // a positive count without text means the string could not be made.
  if (!w.text) return EndJob(std::move(done), w.units < 0 ? kCsvCopyUnreadable : w.units == 0 ? u"" : kCsvCopyNoMemory);
  const bool taken = Document_Core::SetClipboardTextBuffer(std::move(w.text));
  EndJob(std::move(done), taken ? u"CSV copy: " + FormatIntegerThousands(w.block.RowCount()) + u" rows copied."
                                : std::u16string(kCsvCopyRefused));
}

// Blocks the calling thread, polling every millisecond. It requests no cancel itself, so a current
// job runs to its end.
void FinishCsvCellCopyJobNow() {
  while (g_job) {
    if (!g_job->work->finished.load(std::memory_order_acquire)) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    StepCsvCellCopyJob();
  }
}
