// The sort job's own worker events and status line: a result reaches only the session and request
// it was computed for, a cancel acts only while its run is current, and the status line shows the
// job's phase, percent and estimated time.
#include "tabular/editor/sort/csv_sort_job.h"

#include <gtest/gtest.h>

#include <atomic>

#include "core/document/background/progress_status.h"
#include "core/document/background/worker_events.h"
#include "core/work/background_op.h"
#include "core/work/worker_registry.h"
#include "tabular/editor/sort/csv_sort_record.h"

namespace {

int64_t g_now = 0;
int64_t FakeClock() { return g_now; }

struct TrackedSortResult : CsvSortResult {
  std::atomic<int>* freed = nullptr;
  ~TrackedSortResult() override {
    if (freed) freed->fetch_add(1);
  }
};

class CsvSortEvents : public ::testing::Test {
 protected:
  void SetUp() override {
    G_ActiveTab = &tab_;
    ClearBackgroundOpState();
    G_StatusMessage.clear();
    ResetAsyncCsvSort(0);
    RegisterCsvSortEvents();
  }
  void TearDown() override {
    DiscardHeadlessWorkerEvents();
    ResetAsyncCsvSort(0);
    while (!G_SessionList.empty()) DestroyEditorSession(G_SessionList.back());
    G_ActiveTab = nullptr;
    G_RunningBackgroundKind = kOpNone;
    G_ElapsedMsClock = SystemElapsedMs;
    G_StatusMessage.clear();
    ClearBackgroundOpState();
  }
  std::unique_ptr<TrackedSortResult> Result(const SessionRequestStamp& stamp) {
    auto r = std::make_unique<TrackedSortResult>();
    r->freed = &freed_;
    r->stamp = stamp;
    return r;
  }
  TabContext tab_;
  std::atomic<int> freed_{0};
};

// With no job running the record keeps what the done event moved in, so it can be read here.
TEST_F(CsvSortEvents, AResultAfterANewerRequestIsFreedUnapplied) {
  EditorSession* s = CreateEditorSession(&tab_);
  CsvSortProgress& job = G_CsvSortProgress;
  job.viewToDoc = {2, 1, 0};

  auto stale = Result(StampSessionRequest(s));  // the sort request
  stale->viewToDoc = {0, 1, 2};
  StampSessionRequest(s);  // a newer request, e.g. a column filter
  PostWorkerResult(Event_CsvSortDone, std::move(stale));
  DispatchPendingEvents();
  EXPECT_EQ(freed_.load(), 1);
  EXPECT_EQ(job.viewToDoc, (std::vector<int32_t>{2, 1, 0}));

  // The same result for the current request is taken, and freed too.
  auto current = Result(StampSessionRequest(s));
  current->viewToDoc = {0, 1, 2};
  current->elapsedMs = 50;
  current->phaseMs[0] = 10;
  current->phaseMs[1] = 20;
  current->phaseMs[2] = 20;
  PostWorkerResult(Event_CsvSortDone, std::move(current));
  DispatchPendingEvents();
  EXPECT_EQ(freed_.load(), 2);
  EXPECT_EQ(job.viewToDoc, (std::vector<int32_t>{0, 1, 2}));
  EXPECT_EQ(job.collectMs, 10);
  EXPECT_EQ(job.totalMs, 50);
  EXPECT_EQ(job.phase, 2);
  EXPECT_EQ(job.percent, 100);
  EXPECT_EQ(job.phaseBoundaryMs[3] - job.phaseBoundaryMs[0], 50);

  // A result for a session that was reset (same pointer, new serials) is freed as well.
  auto reset = Result(StampSessionRequest(s));
  ResetEditorSession(s);
  s->language.requestGeneration = reset->stamp.generation;  // even with the same number
  reset->viewToDoc = {1, 0, 2};
  PostWorkerResult(Event_CsvSortDone, std::move(reset));
  DispatchPendingEvents();
  EXPECT_EQ(freed_.load(), 3);
  EXPECT_EQ(job.viewToDoc, (std::vector<int32_t>{0, 1, 2}));
}

// A running job whose result comes back superseded still ends, or every later sort would wait for
// it; a result of another run leaves the job alone.
TEST_F(CsvSortEvents, ASupersededResultEndsOnlyItsOwnJob) {
  EditorSession* s = CreateEditorSession(&tab_);
  CsvSortProgress& job = G_CsvSortProgress;
  job.active = 1;
  job.token = BeginBackgroundOp(kOpCsvSort);
  job.stamp = StampSessionRequest(s);
  StampSessionRequest(s);

  auto other = Result(job.stamp);
  other->token = job.token + 1;
  PostWorkerResult(Event_CsvSortDone, std::move(other));
  DispatchPendingEvents();
  EXPECT_EQ(job.active, 1);

  auto own = Result(job.stamp);
  own->token = job.token;
  PostWorkerResult(Event_CsvSortDone, std::move(own));
  DispatchPendingEvents();
  EXPECT_EQ(job.active, 0);
  EXPECT_EQ(IsBackgroundOpRunning(), 0);
  EXPECT_EQ(freed_.load(), 2);
}

TEST_F(CsvSortEvents, CancelOfASupersededRunOnlyRecordsItsLatency) {
  CsvSortProgress& job = G_CsvSortProgress;
  const int64_t old = BeginBackgroundOp(kOpCsvSort);
  RequestBackgroundCancel(old);
  const int64_t newer = BeginBackgroundOp(kOpCsvSort);  // abandons the measurement of `old`
  job.active = 1;
  job.token = newer;
  EXPECT_EQ(HandleWorkerEvent({Event_CsvSortCanceled, 0, intptr_t(old)}), 1);
  EXPECT_EQ(job.active, 1);
  EXPECT_EQ(job.cancel.load(), 0);

  RequestBackgroundCancel(newer);
  EXPECT_EQ(HandleWorkerEvent({Event_CsvSortCanceled, 0, intptr_t(newer)}), 1);
  EXPECT_EQ(job.active, 0);  // the job ended
  EXPECT_EQ(IsBackgroundOpRunning(), 0);
  EXPECT_EQ(G_StatusMessage, u"CSV sort: background worker canceled.");
  EXPECT_EQ(CancelLatencies().size(), 1u);
}

TEST_F(CsvSortEvents, TheStatusLineShowsThePhasesAndTheEstimatedTime) {
  G_ElapsedMsClock = FakeClock;
  CsvSortProgress& r = G_CsvSortProgress;
  struct Case {
    int64_t phase, total, done, atStart, startMs, now, percentBefore;
    std::u16string text;
  } cases[] = {
      {0, 1000, 200, 100, 0, 2000, 0, u"CSV sort: collecting keys 14%  col:3  eta:16s  (Esc: cancel)"},
      {0, 100000, 200, 100, 0, 2000, 0, u"CSV sort: collecting keys 0%  col:3  eta:33m  (Esc: cancel)"},
      {0, 1000, 200, 100, 0, 10, 0, u"CSV sort: collecting keys 14%  col:3  (Esc: cancel)"},  // under 1 s
      {0, 10, 10, 0, 0, 2000, 0, u"CSV sort: collecting keys 70%  col:3  (Esc: cancel)"},     // nothing remains
      {1, 10, 10, 0, 0, 0, 0, u"CSV sort: sorting keys 80%  col:3  (Esc: cancel)"},
      {2, 10, 10, 0, 0, 0, 90, u"CSV sort: applying order 95%  col:3  (Esc: cancel)"},
      {2, 10, 10, 0, 0, 0, 99, u"CSV sort: applying order 99%  col:3  (Esc: cancel)"},
  };
  G_RunningBackgroundKind = kOpCsvSort;
  for (const Case& c : cases) {
    r.active = 1;
    r.sortColumn = 2;
    r.phase = c.phase;
    r.totalRows = c.total;
    r.rowsDone = c.done;
    r.rowsAtStart = c.atStart;
    r.startTimeMs = c.startMs;
    r.percent = c.percentBefore;
    g_now = c.now;
    FormatProgressStatus();
    EXPECT_EQ(G_StatusMessage, c.text);
    int64_t percent = -1;
    EXPECT_TRUE(BackgroundJobPercent(kOpCsvSort, percent));  // what the scroll bar shows
    EXPECT_EQ(percent, r.percent);
  }
  // An idle job leaves the status line as it is.
  r.active = 0;
  G_StatusMessage = u"kept";
  FormatProgressStatus();
  EXPECT_EQ(G_StatusMessage, u"kept");
  int64_t percent = -1;
  EXPECT_FALSE(BackgroundJobPercent(kOpCsvSort, percent));
}

}  // namespace
