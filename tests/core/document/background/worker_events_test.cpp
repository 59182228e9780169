// Worker events: results reach only the session and request they were computed for, progress
// and token events update the records and texts, and the event queue survives many workers.
#include "core/document/background/worker_events.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "core/work/background_op.h"
#include "core/document/session/editor_session.h"
#include "tabular/state/table_state.h"
#include "core/document/background/progress_records.h"
#include "core/document/background/progress_status.h"
#include "core/work/worker_registry.h"
#include "tests/core/document/progress_records_reset.h"

namespace {

template <class Base>
struct Tracked : Base {
  std::atomic<int>* freed = nullptr;
  ~Tracked() override {
    if (freed) freed->fetch_add(1);
  }
};

struct TrackedJob : CsvExportJob {
  int* freed = nullptr;
  ~TrackedJob() override {
    if (freed) ++*freed;
  }
};

class WorkerEvents : public ::testing::Test {
 protected:
  void SetUp() override {
    G_ActiveTab = &tab_;
    ClearBackgroundOpState();
    G_StatusMessage.clear();
    QuorvexTest::ResetProgressRecords();
  }
  void TearDown() override {
    G_WorkerEventHooks = WorkerEventHooks{};  // first: the tests' hooks capture their locals
    G_SessionHooks = SessionHooks{};
    DiscardHeadlessWorkerEvents();
    while (!G_SessionList.empty()) DestroyEditorSession(G_SessionList.back());
    G_ActiveTab = nullptr;
    G_RunningBackgroundKind = kOpNone;
    QuorvexTest::ResetProgressRecords();
  }
  TabContext tab_;
};

TEST_F(WorkerEvents, ASortResultAfterANewerRequestIsFreedUnapplied) {
  EditorSession* s = CreateEditorSession(&tab_);
  G_CsvSortProgress.viewToDoc = {2, 1, 0};
  int finished = 0;
  G_WorkerEventHooks.finishAsyncCsvSort = [&] { ++finished; };
  std::atomic<int> freed{0};

  auto result = std::make_unique<Tracked<CsvSortResult>>();
  result->freed = &freed;
  result->stamp = StampSessionRequest(s);  // the sort request
  result->viewToDoc = {0, 1, 2};
  StampSessionRequest(s);  // a newer request, e.g. a column filter
  PostWorkerResult(Event_CsvSortDone, std::move(result));
  DispatchPendingEvents();
  EXPECT_EQ(freed.load(), 1);
  EXPECT_EQ(finished, 0);
  EXPECT_EQ(G_CsvSortProgress.viewToDoc, (std::vector<int32_t>{2, 1, 0}));

  // The same result for the current request is applied, and freed too.
  auto current = std::make_unique<Tracked<CsvSortResult>>();
  current->freed = &freed;
  current->stamp = StampSessionRequest(s);
  current->viewToDoc = {0, 1, 2};
  current->elapsedMs = 50;
  current->phaseMs[0] = 10;
  current->phaseMs[1] = 20;
  current->phaseMs[2] = 20;
  PostWorkerResult(Event_CsvSortDone, std::move(current));
  DispatchPendingEvents();
  EXPECT_EQ(freed.load(), 2);
  EXPECT_EQ(finished, 1);
  EXPECT_EQ(G_CsvSortProgress.viewToDoc, (std::vector<int32_t>{0, 1, 2}));
  EXPECT_EQ(G_CsvSortProgress.collectMs, 10);
  EXPECT_EQ(G_CsvSortProgress.totalMs, 50);
  EXPECT_EQ(G_CsvSortProgress.phase, 2);
  EXPECT_EQ(G_CsvSortProgress.percent, 100);
  EXPECT_EQ(G_CsvSortProgress.phaseBoundaryMs[3] - G_CsvSortProgress.phaseBoundaryMs[0], 50);

  // A result for a session that was reset (same pointer, new serials) is freed as well.
  auto stale = std::make_unique<Tracked<CsvSortResult>>();
  stale->freed = &freed;
  stale->stamp = StampSessionRequest(s);
  ResetEditorSession(s);
  s->language.requestGeneration = stale->stamp.generation;  // even with the same number
  PostWorkerResult(Event_CsvSortDone, std::move(stale));
  DispatchPendingEvents();
  EXPECT_EQ(freed.load(), 3);
  EXPECT_EQ(finished, 1);
}

TEST_F(WorkerEvents, PercentEventsClampTheirDataInTheirTexts) {
  HandleWorkerEvent({Event_ReplaceFilesProgress, 0, 250});
  EXPECT_EQ(G_StatusMessage, u"Replace in files: 100% complete...");
  HandleWorkerEvent({Event_IndexingProgress, 0, -5});
  EXPECT_EQ(G_StatusMessage, u"Indexing file... 0%");
  HandleWorkerEvent({Event_CsvFilterProgress, 0, 42});
  EXPECT_EQ(G_StatusMessage, u"CSV filter: 42%");
  EXPECT_EQ(HandleWorkerEvent({Event_Unused, 0, 0}), 1);
  EXPECT_EQ(HandleWorkerEvent({0x10015, 0, 0}), 0);
}

TEST_F(WorkerEvents, ExportFailureIsShownOnlyForTheJobTheSessionWaitsFor) {
  EditorSession* s = CreateEditorSession(&tab_);
  int freed = 0;
  auto* older = new TrackedJob;
  older->freed = &freed;
  older->stamp = StampSessionRequest(s);
  auto* current = new TrackedJob;
  current->freed = &freed;
  current->stamp = StampSessionRequest(s);
  TableModeOf(s).CsvRunningExportJob = current;
  TableModeOf(s).CsvExportRunning = 1;

  G_StatusMessage = u"before";
  PostExportJobEvent(Event_CsvExportFailed, older);
  DispatchPendingEvents();
  EXPECT_EQ(freed, 1);
  EXPECT_EQ(G_StatusMessage, u"before");
  EXPECT_EQ(TableModeOf(s).CsvRunningExportJob, current);

  current->rowsWritten = 5;
  HandleWorkerEvent({Event_CsvExportProgress, 0, reinterpret_cast<intptr_t>(current)});
  EXPECT_EQ(G_StatusMessage, u"Exporting: 5 rows...");
  current->totalRows = 9;
  HandleWorkerEvent({Event_CsvExportProgress, 0, reinterpret_cast<intptr_t>(current)});
  EXPECT_EQ(G_StatusMessage, u"Exporting: 5 / 9 rows");
  EXPECT_EQ(freed, 1);  // progress leaves the job with the worker

  PostExportJobEvent(Event_CsvExportFailed, current);
  DispatchPendingEvents();
  EXPECT_EQ(freed, 2);
  EXPECT_EQ(G_StatusMessage, u"Export failed.");
  EXPECT_EQ(TableModeOf(s).CsvRunningExportJob, nullptr);
  EXPECT_EQ(TableModeOf(s).CsvExportRunning, 0);
}

TEST_F(WorkerEvents, ACompletedExportIsRememberedAndReported) {
  EditorSession* s = CreateEditorSession(&tab_);
  auto* job = new CsvExportJob;
  job->stamp = StampSessionRequest(s);
  job->rowsWritten = 120;
  job->formatLabel = "jsonl";
  job->targetPath = "/out/rows.jsonl";
  TableModeOf(s).CsvRunningExportJob = job;
  int remembered = 0;
  G_WorkerEventHooks.rememberLastExport = [&](CsvExportJob& j) { remembered += j.rowsWritten == 120; };
  HandleWorkerEvent({Event_CsvExportWorker_Complete, 0, reinterpret_cast<intptr_t>(job)});
  EXPECT_EQ(remembered, 1);
  EXPECT_EQ(G_StatusMessage,
            u"Exported 120 rows (jsonl) \u2192 rows.jsonl [Ctrl+Shift+P \u2192 'CSV: Copy Last Export as CLI Command']");
}

TEST_F(WorkerEvents, CancelOfASupersededOperationOnlyRecordsItsLatency) {
  int finished = 0;
  G_WorkerEventHooks.finishAsyncCsvSort = [&] { ++finished; };
  const int64_t old = BeginBackgroundOp(kOpCsvSort);
  RequestBackgroundCancel(old);
  const int64_t newer = BeginBackgroundOp(kOpCsvSort);  // abandons the measurement of `old`
  HandleWorkerEvent({Event_CsvSortCanceled, 0, intptr_t(old)});
  EXPECT_EQ(finished, 0);
  EXPECT_EQ(G_CsvSortProgress.cancel.load(), 0);

  RequestBackgroundCancel(newer);
  HandleWorkerEvent({Event_CsvSortCanceled, 0, intptr_t(newer)});
  EXPECT_EQ(finished, 1);
  EXPECT_EQ(G_CsvSortProgress.cancel.exchange(0), 1);
  EXPECT_EQ(G_StatusMessage, u"CSV sort: background worker canceled.");
  EXPECT_EQ(CancelLatencies().size(), 1u);

  const int64_t rif = BeginBackgroundOp(kOpReplaceInFiles);
  HandleWorkerEvent({Event_ReplaceFilesCanceled, 0, intptr_t(rif)});
  EXPECT_EQ(IsBackgroundOpRunning(), 0);
  EXPECT_EQ(G_StatusMessage, u"Replace in files: background worker canceled.");
}

TEST_F(WorkerEvents, IndexingEventsFindTheSessionByItsIndex) {
  EditorSession* s = CreateEditorSession(&tab_);
  s->source.goToEndWhenIndexed = 1;
  s->source.goToEndExtends = 1;
  EXPECT_EQ(HandleWorkerEvent({Event_IndexingDone, 0, intptr_t(12345)}), 1);  // no such index
  EXPECT_EQ(s->source.goToEndWhenIndexed, 1);
  HandleWorkerEvent({Event_IndexingDone, 0, reinterpret_cast<intptr_t>(&s->largeIndex)});
  EXPECT_EQ(s->largeIndex.indexingThread, nullptr);
  EXPECT_EQ(s->source.goToEndWhenIndexed, 0);
  EXPECT_EQ(s->view.dirtyFlags, kDirtyAll);
}

TEST_F(WorkerEvents, FilterResultsAreAppliedToTheActiveSession) {
  EditorSession* s = CreateEditorSession(&tab_);
  std::vector<int32_t> installed;
  G_WorkerEventHooks.applyCsvFilterResult = [&](EditorSession* to, CsvFilterResult& r) {
    EXPECT_EQ(to, s);
    EXPECT_EQ(r.stamp.generation, to->language.requestGeneration);
    installed = std::move(r.rowMap);
    return 1;
  };
  auto r = std::make_unique<CsvFilterResult>();
  r->stamp = StampSessionRequest(s);
  TableModeOf(s).CsvFilterRunning = 1;
  r->status = 1;
  r->matchedRows = 2;
  r->rowMap = {4, 9};
  PostWorkerResult(Event_CsvFilterDone, std::move(r));
  DispatchPendingEvents();
  EXPECT_EQ(installed, (std::vector<int32_t>{4, 9}));
  EXPECT_EQ(TableModeOf(s).CsvFilterRunning, 0);
  EXPECT_EQ(G_StatusMessage,
            u"CSV filter: matched 2 rows. [Ctrl+Shift+P \u2192 'CSV: Copy Active Column Filter as CLI Command']");
}

TEST_F(WorkerEvents, FindInFilesResultFillsTheProgressRecord) {
  EditorSession* s = CreateEditorSession(&tab_);
  FindInFilesProgress& p = G_FindInFilesProgress;
  p.active = 1;
  p.total = 40;
  p.finished = 0;
  p.moreFoundThanKept = 0;
  HandleWorkerEvent({Event_FindInFilesProgress, 0, 50});
  EXPECT_EQ(p.done, 20);
  auto r = std::make_unique<FindInFilesResult>();
  r->stamp = StampSessionRequest(s);
  r->keptCount = 10;
  r->foundCount = 25;
  r->capped = 1;
  int completions = 0;
  G_WorkerEventHooks.findInFilesCompletion = [&](EditorSession* to) { completions += to == s; };
  PostWorkerResult(Event_WorkerDone, std::move(r));
  DispatchPendingEvents();
  EXPECT_EQ(p.keptCount, 10);
  EXPECT_EQ(p.foundCount, 25);
  EXPECT_EQ(p.moreFoundThanKept, 1);
  EXPECT_EQ(p.done, 40);
  EXPECT_EQ(p.finished, 1);
  EXPECT_EQ(completions, 1);
}

// Many workers post progress, done and canceled events while the GUI side resets, closes and
// opens sessions and starts new requests. Every applied result must belong to the session and
// the request it names; everything else is freed. Run under the thread sanitizer too.
TEST_F(WorkerEvents, StressManyWorkersWhileSessionsComeAndGo) {
  constexpr int kSessions = 6, kWorkers = 8, kPerWorker = 400;
  std::vector<EditorSession*> sessions;
  for (int k = 0; k < kSessions; ++k) sessions.push_back(CreateEditorSession(&tab_));
  // One current request per session, stamped here before the workers start.
  std::vector<SessionRequestStamp> stamps;
  for (EditorSession* s : sessions) stamps.push_back(StampSessionRequest(s));

  std::atomic<int> freed{0}, made{0}, posted{0};
  int applied = 0, wrong = 0;
  G_WorkerEventHooks.applyCsvFilterResult = [&](EditorSession* to, CsvFilterResult& r) {
    const std::vector<int32_t>& map = r.rowMap;
    const int64_t gen = r.stamp.generation;
    ++applied;
    // The row map carries what the worker was told: serial A, serial B, generation.
    if (map.size() != 3 || map[0] != to->serials.serialA || map[1] != to->serials.serialB || map[2] != gen ||
        gen != to->language.requestGeneration)
      ++wrong;
    return 1;
  };
  G_CsvSortProgress.active = 1;
  G_CsvSortProgress.totalRows = 100;

  std::atomic<int> running{kWorkers};
  std::atomic<int> rounds{0};  // GUI rounds done; workers keep pace with it so the two interleave
  for (int w = 0; w < kWorkers; ++w) {
    ASSERT_TRUE(StartRegisteredWorker([&, w](WorkerHandle& h) {
      for (int i = 0; i < kPerWorker && !h.cancel.load(); ++i) {
        while (i / 20 > rounds.load() && !h.cancel.load()) std::this_thread::yield();
        const SessionRequestStamp& st = stamps[size_t((i + w) % kSessions)];
        switch (i % 4) {
          case 0:
            PostWorkerPercent(Event_CsvSortProgress, i % 101);
            break;
          case 1:
            PostWorkerToken(Event_CsvSortCanceled, i);
            break;
          default: {
            auto r = std::make_unique<Tracked<CsvFilterResult>>();
            r->freed = &freed;
            r->stamp = st;
            r->status = 1;
            r->rowMap = {int32_t(st.serialA), int32_t(st.serialB), int32_t(st.generation)};
            made.fetch_add(1);
            PostWorkerResult(Event_CsvFilterDone, std::move(r));
            posted.fetch_add(1);
          }
        }
      }
      running.fetch_sub(1);
    }));
  }
  // The GUI side: dispatch while changing the sessions under the workers' feet. The first
  // dispatch sees at least one result before anything changed, so some results do apply.
  while (posted.load() == 0) std::this_thread::yield();
  int round = 0;
  while (running.load() > 0 || HeadlessWorkerEventCount() > 0) {
    DispatchPendingEvents();
    EditorSession* victim = G_SessionList[size_t(round % G_SessionList.size())];
    switch (round % 3) {
      case 0:
        ResetEditorSession(victim);
        break;
      case 1:
        StampSessionRequest(victim);
        break;
      default:
        DestroyEditorSession(victim);
        CreateEditorSession(&tab_);
        break;
    }
    ++round;
    rounds.store(round);
    std::this_thread::yield();
  }
  ShutdownWorkers();
  DispatchPendingEvents();
  EXPECT_EQ(wrong, 0);
  EXPECT_EQ(freed.load(), made.load());  // every result freed, applied or not
  EXPECT_GT(made.load(), 0);
  EXPECT_GT(applied, 0);
  EXPECT_LT(applied, made.load());  // and some were superseded
  G_CsvSortProgress.active = 0;
}

}  // namespace

namespace {

TEST_F(WorkerEvents, ShutdownJoinsEveryWorkerBeforeTheSessionsGo) {
  EditorSession* s = CreateEditorSession(&tab_);
  const SessionRequestStamp stamp = StampSessionRequest(s);
  std::atomic<int> freed{0}, started{0};
  for (int w = 0; w < 4; ++w) {
    ASSERT_TRUE(StartRegisteredWorker([&](WorkerHandle& h) {
      started.fetch_add(1);
      while (!h.cancel.load()) {
        auto r = std::make_unique<Tracked<CsvFilterResult>>();
        r->freed = &freed;
        r->stamp = stamp;
        PostWorkerResult(Event_CsvFilterDone, std::move(r));
        std::this_thread::yield();
      }
    }));
  }
  while (started.load() < 4) std::this_thread::yield();
  ShutdownBackgroundWork();
  EXPECT_EQ(RunningWorkerCount(), 0u);
  EXPECT_EQ(HeadlessWorkerEventCount(), 0u);  // what they posted was freed, not leaked
  EXPECT_GT(freed.load(), 0);
  DestroyEditorSession(s);
}

}  // namespace

namespace {

TEST_F(WorkerEvents, ClosingATabCancelsItsExportAndTheLateReportIsFreedSilently) {
  EditorSession* s = CreateEditorSession(&tab_);
  int freed = 0;
  auto* job = new TrackedJob;
  job->freed = &freed;
  job->stamp = StampSessionRequest(s);
  TableModeOf(s).CsvRunningExportJob = job;
  DestroyEditorSession(s);
  EXPECT_EQ(job->canceled.load(), 1);  // the worker sees it and stops
  G_StatusMessage = u"kept";
  PostExportJobEvent(Event_CsvExportWorker_Complete, job);
  DispatchPendingEvents();
  EXPECT_EQ(freed, 1);
  EXPECT_EQ(G_StatusMessage, u"kept");
}

}  // namespace
