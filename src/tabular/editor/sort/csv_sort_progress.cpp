// The sort job's worker events and status line; see csv_sort_job.h.
#include <algorithm>
#include <memory>

#include "core/document/background/progress_status.h"
#include "core/document/background/worker_events.h"
#include "core/document/session/editor_session.h"
#include "core/text/number_text.h"
#include "core/work/background_op.h"
#include "tabular/editor/sort/csv_sort_job.h"
#include "tabular/editor/sort/csv_sort_record.h"
#include "tabular/sort/csv_sort_run.h"

namespace {

std::u16string N(int64_t v) { return FormatIntU16(v); }

// The hook may be unset, in which case nothing is drawn.
void DrawTabBar() {
  if (G_SessionHooks.drawTabBar) G_SessionHooks.drawTabBar();
}

// Turns a posted percent back into a phase and a row count. An event that arrives after the job
// has ended finds the record inactive and changes nothing.
int HandleProgress(const WorkerEvent& event) {
  CsvSortProgress& p = G_CsvSortProgress;
  if (!p.active) return 1;
  const int64_t percent = WorkerEventPercent(event.data);
  p.percent = percent;
  if (percent < kSortKeysCollectedPercent) {
    p.phase = 0;
    // Undoes the worker's scaling of rows to percent. With totalRows 1001 and rowsAtStart 1, a
    // percent at half of kSortKeysCollectedPercent gives 1 + 1000 / 2 = 501. When there is no row
    // beyond rowsAtStart, the count goes straight to the total.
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

// The worker's order and timings move into the job record, which FinishAsyncCsvSort then stages.
void TakeResult(CsvSortResult& r) {
  CsvSortProgress& p = G_CsvSortProgress;
  // Kept at 1 or more, as the worker does with its own counts.
  p.totalRows = std::max<int64_t>(1, r.totalRows);
  p.lineCount = std::max<int64_t>(1, r.lineCount);
  p.rowsDone = p.totalRows;
  p.numericResult = r.numericResult;
  p.viewToDoc = std::move(r.viewToDoc);
  p.docToView = std::move(r.docToView);
  // A moved-from array is only promised to be valid, so clear makes both surely empty.
  r.viewToDoc.clear();
  r.docToView.clear();
  p.collectMs = std::max<int64_t>(0, r.phaseMs[0]);
  p.sortMs = std::max<int64_t>(0, r.phaseMs[1]);
  p.applyMs = std::max<int64_t>(0, r.phaseMs[2]);
  p.totalMs = std::max<int64_t>(0, r.elapsedMs);
  // The worker sends durations only, so the start is worked out backwards on the GUI's clock. At
  // clock 5000 with 1200 ms elapsed it is 3800, and phases of 700, 400 and 100 ms put the
  // boundaries at 3800, 4500, 4900 and 5000. A negative phase time counts as 0, so the boundaries
  // never run backwards.
  int64_t start = G_ElapsedMsClock() - r.elapsedMs;
  if (start < 0) start = 0;
  p.startTimeMs = start;
  p.phaseBoundaryMs[0] = start;
  for (int k = 0; k < 3; ++k) p.phaseBoundaryMs[k + 1] = p.phaseBoundaryMs[k] + std::max<int64_t>(0, r.phaseMs[k]);
  p.phase = 2;
  p.percent = 100;
  // Comes last, because it stages what the record holds by now.
  FinishAsyncCsvSort(nullptr);
}

// The result is freed on every path.
int HandleDone(const WorkerEvent& event) {
  std::unique_ptr<WorkerResult> result(reinterpret_cast<WorkerResult*>(event.data));
  if (!result) return 1;
  // The token is compared as well as the active flag, so that a late result of an earlier job
  // cannot end a newer one.
  if (!ResolveStampedSession(result->stamp)) {
    // Closed, reset or superseded: freed unapplied. The job ends all the same, or every later sort
    // would wait for it.
    if (G_CsvSortProgress.active && G_CsvSortProgress.token == result->token) FinishAsyncCsvSort(nullptr);
    return 1;
  }
  // The kind is what makes the downcast valid, so it has to be tested first.
  if (result->kind == kResultCsvSort) TakeResult(static_cast<CsvSortResult&>(*result));
  DrawTabBar();
  return 1;
}

int HandleCanceled(const WorkerEvent& event) {
  // For this event the data is the job's token itself, not a pointer to a result as in HandleDone,
  // so there is nothing to free.
  if (CancelEventStillCurrent(kOpCsvSort, int64_t(event.data))) {
    G_CsvSortProgress.cancel.store(1);
    FinishAsyncCsvSort(nullptr);
    ShowOperationStatus(u"CSV sort: background worker canceled.");
    DrawTabBar();
  }
  return 1;
}

// "CSV sort: <phase> <percent>%  col:<n>", with the estimated time left while keys are collected.
// The percent is written back to the record (the scroll bar shows it).
std::u16string SortText(CsvSortProgress& r) {
  // The column is stored 0-based and shown 1-based: sortColumn 2 reads "col:3".
  const std::u16string col = u"%  col:" + N(r.sortColumn + 1);
  if (r.phase == 0) {
    if (r.totalRows <= 0) r.totalRows = 1;
    // Overwrites the percent HandleProgress stored with one worked out from rowsDone, held within
    // the collecting range.
    r.percent = std::clamp<int64_t>(
        int64_t(double(r.rowsDone) * double(kSortKeysCollectedPercent) / double(r.totalRows)), 0,
        kSortKeysCollectedPercent);
    std::u16string eta;
    const int64_t elapsed = G_ElapsedMsClock() - r.startTimeMs;
    const int64_t progressed = r.rowsDone - r.rowsAtStart;
    const int64_t remaining = r.totalRows - r.rowsDone;
    if (elapsed > 0 && progressed > 0 && remaining > 0) {
      // The speed is measured over the rows done since rowsAtStart, so a kept header does not
      // count as work. If 1,000 rows took 2,000 ms and 44,500 remain, the estimate is 89,000 ms,
      // shown as "1m" because the division drops the rest. Under one second nothing is shown.
      const int64_t ms = elapsed * remaining / progressed;
      if (ms >= 60000)
        eta = u"  eta:" + N(ms / 60000) + u"m";
      else if (ms >= 1000)
        eta = u"  eta:" + N(ms / 1000) + u"s";
    }
    return u"CSV sort: collecting keys " + N(r.percent) + col + eta + kProgressCancelHint;
  }
  if (r.phase == 1) {
    // This phase shows one fixed percent, whatever the last event carried.
    r.percent = kSortSortingPercent;
    return u"CSV sort: sorting keys " + N(kSortSortingPercent) + col + kProgressCancelHint;
  }
  r.percent = std::max<int64_t>(r.percent, kSortKeysSortedPercent);
  return u"CSV sort: applying order " + N(r.percent) + col + kProgressCancelHint;
}

bool StatusText(std::u16string& text) {
  if (!G_CsvSortProgress.active) return false;
  text = SortText(G_CsvSortProgress);
  return true;
}

// Reads the value that SortText writes back, so the bar agrees with the text last built.
bool StatusPercent(int64_t& percent) {
  if (!G_CsvSortProgress.active) return false;
  percent = G_CsvSortProgress.percent;
  return true;
}

}  // namespace

// One missing handler is enough to register all three again. Both thread starters call this before
// their worker runs, so that its first event already finds a handler.
void EnsureCsvSortEvents() {
  for (const int kind : {Event_CsvSortProgress, Event_CsvSortDone, Event_CsvSortCanceled})
    if (!RegisteredWorkerEventHandler(kind)) {
      RegisterCsvSortEvents();
      return;
    }
}

void RegisterCsvSortEvents() {
  RegisterWorkerEventHandler(Event_CsvSortProgress, HandleProgress);
  RegisterWorkerEventHandler(Event_CsvSortDone, HandleDone);
  RegisterWorkerEventHandler(Event_CsvSortCanceled, HandleCanceled);
  RegisterBackgroundJobStatus(kOpCsvSort, BackgroundJobStatus{StatusText, StatusPercent});
}
