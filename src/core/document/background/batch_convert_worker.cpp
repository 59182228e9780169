// The batch conversion worker; see batch_convert_worker.h.
#include "core/document/background/batch_convert_worker.h"

#include <algorithm>
#include <new>

#include "core/document/background/worker_events.h"
#include "core/files/batch_files.h"
#include "core/work/background_op.h"

namespace {

int64_t Now() { return G_ElapsedMsClock ? G_ElapsedMsClock() : SystemElapsedMs(); }

// Turns false once the operation is no longer the current one of its kind; the worker learns of a
// cancel only by asking here.
bool Current(int64_t token) { return IsBackgroundOpStillCurrent(kOpBatchConvert, token) != 0; }

}  // namespace

void FreeBatchConvertTotals(BatchConvertTotals* totals) { delete totals; }

void BatchConvertWorker(std::unique_ptr<BatchConvertOptions> options) {
  if (!options) return;
  const int64_t token = options->token;
  const int64_t start = Now();
  // The options are freed before the event goes out, and the totals, if any, go with their
  // unique_ptr on return, so the receiver gets only the token.
  auto cancel = [&] {
    options.reset();
    PostWorkerToken(Event_BatchConvertCanceled, token);
  };
  if (!Current(token)) return cancel();
  std::unique_ptr<BatchConvertTotals> totals(new (std::nothrow) BatchConvertTotals);
  // Running out of memory is reported as a cancel, which keeps the promise of one end event.
  if (!totals) return cancel();
  totals->token = token;
  totals->dryRun = options->dryRun;

  const int64_t count = PrepareBatchFileList(options.get(), token);
  // A negative count ends the run as canceled; zero skips the loop and still posts Done with empty
  // results.
  if (count < 0) return cancel();
  int64_t processed = 0;
  for (int64_t i = 0; i < count && i < int64_t(options->files.size()); ++i) {
    if (!Current(token)) return cancel();
    const std::string& path = options->files[size_t(i)];
    if (!path.empty()) {
      ++totals->scanned;
      totals->results.emplace_back();
      ConvertFileAtomic(path, *options, totals->results.back(), *totals);
    }
    // Empty paths count as processed though not as scanned, so the percentage still reaches 100.
    // With 130 files, events go out after 64 (49), 128 (98) and 130 (100).
    ++processed;
    if (processed % 64 == 0 || processed == count) {
      if (!Current(token)) return cancel();
      PostWorkerPercent(Event_BatchConvertProgress, std::clamp<int64_t>(processed * 100 / count, 0, 100));
    }
  }
  if (!Current(token)) return cancel();
  totals->elapsedMs = Now() - start;
  options.reset();
  // Ownership passes to the event's receiver here; the worker must not touch the totals
  // afterwards.
  PostWorkerEvent(Event_BatchConvertDone, reinterpret_cast<intptr_t>(totals.release()));
}
