// The deferred-job queue: collapsing, priorities, retiring stale jobs, the pump's budget, and
// document snapshots taken on the GUI thread and materialised inline or on worker threads.
#include "core/document/background/deferred_jobs.h"

#include <gtest/gtest.h>

#include <thread>

#include "core/work/background_op.h"
#include "core/document/io/document_snapshot.h"
#include "core/document/session/editor_session.h"
#include "core/files/search/find_files_task.h"
#include "core/document/background/worker_events.h"
#include "core/work/worker_registry.h"

namespace {

int64_t g_clockUs = 0;
int64_t FakeClockUs() { return g_clockUs; }

int g_endedWith = -1;
void RecordEnd(int code) { g_endedWith = code; }

class DeferredJobs : public ::testing::Test {
 protected:
  void SetUp() override {
    G_ActiveTab = &tab_;
    G_DeferredJobClockUs = FakeClockUs;
    G_EndProgramSlot = RecordEnd;
    g_endedWith = -1;
  }
  void TearDown() override {
    G_DeferredJobHandlers = DeferredJobHandlers{};  // first: the tests' handlers capture their locals
    ShutdownWorkers();
    DrainWorkerResultQueue();
    ClearDeferredJobs();
    DiscardHeadlessWorkerEvents();
    while (!G_SessionList.empty()) DestroyEditorSession(G_SessionList.back());
    G_DeferredJobHandlers = DeferredJobHandlers{};
    G_DeferredJobClockUs = SteadyMicroseconds;
    G_EndProgramSlot = nullptr;
    G_SnapshotStressMode = 0;
    G_ActiveTab = nullptr;
  }
  std::vector<std::pair<int64_t, EditorSession*>> Queue() {
    std::vector<std::pair<int64_t, EditorSession*>> out;
    for (DeferredJob* j = G_DeferredJobs; j; j = j->next) out.push_back({j->kind, j->session});
    return out;
  }
  TabContext tab_;
};

TEST_F(DeferredJobs, DuplicatesCollapseAndOnlyThePriorityCanImprove) {
  EditorSession* a = CreateEditorSession(&tab_);
  EditorSession* b = CreateEditorSession(&tab_);
  EnqueueDeferredJob(a, kJobLogTimeIndex, 1);
  EnqueueDeferredJob(b, kJobLogTimeIndex, 1);
  EnqueueDeferredJob(a, kJobLogLevelIndex, 1);
  EnqueueDeferredJob(a, kJobLogLevelIndex, 1);  // the same job
  EnqueueDeferredJob(a, kJobLogLevelIndex, 3);  // a worse priority changes nothing
  EXPECT_EQ(Queue(), (std::vector<std::pair<int64_t, EditorSession*>>{
                         {kJobLogTimeIndex, a}, {kJobLogTimeIndex, b}, {kJobLogLevelIndex, a}}));
  EnqueueDeferredJob(a, kJobLogLevelIndex, 0);  // moves ahead of the priority-1 jobs
  EXPECT_EQ(Queue(), (std::vector<std::pair<int64_t, EditorSession*>>{
                         {kJobLogLevelIndex, a}, {kJobLogTimeIndex, a}, {kJobLogTimeIndex, b}}));
  EXPECT_EQ(EnqueueDeferredJob(nullptr, kJobLogLevelIndex, 0), 0);
  EXPECT_EQ(DeferredJobCount(), 3);
}

TEST_F(DeferredJobs, AJobQueuedBeforeAResetIsRetiredUnrunWithItsState) {
  EditorSession* s = CreateEditorSession(&tab_);
  int slices = 0;
  G_DeferredJobHandlers.logChunkScanSlice = [&](DeferredJob& j) {
    ++slices;
    if (!j.state) j.state = new LogChunkScanState;
  };
  EnqueueDeferredJob(s, kJobLogChunkScan, 3);
  PumpDeferredJobs();
  EXPECT_EQ(slices, 1);
  EXPECT_EQ(DeferredJobCount(), 1);  // not done: it stays, with its state
  ResetEditorSession(s);
  PumpDeferredJobs();
  EXPECT_EQ(slices, 1);
  EXPECT_EQ(DeferredJobCount(), 0);  // retired, state freed (the leak checker would see it)

  // A closed session's job goes the same way; the job does not dereference the session.
  EnqueueDeferredJob(s, kJobLogChunkScan, 3);
  DestroyEditorSession(s);
  PumpDeferredJobs();
  EXPECT_EQ(slices, 1);
  EXPECT_EQ(DeferredJobCount(), 0);
}

TEST_F(DeferredJobs, EqualPrioritiesRunInQueueOrderAndAnEmptyQueueCallsNothing) {
  static int clockReads;
  clockReads = 0;
  G_DeferredJobClockUs = [] {
    ++clockReads;
    return int64_t(0);
  };
  PumpDeferredJobs();
  EXPECT_EQ(clockReads, 0);  // an empty queue returns before anything else
  EditorSession* a = CreateEditorSession(&tab_);
  EditorSession* b = CreateEditorSession(&tab_);
  std::vector<EditorSession*> order;
  G_DeferredJobHandlers.logLevelIndexSlice = [&](DeferredJob& j) {
    order.push_back(j.session);
    j.done = 1;
  };
  EnqueueDeferredJob(b, kJobLogLevelIndex, 1);
  EnqueueDeferredJob(a, kJobLogLevelIndex, 1);
  PumpDeferredJobs();
  EXPECT_EQ(order, (std::vector<EditorSession*>{b, a}));
  EXPECT_EQ(DeferredJobCount(), 0);
  EXPECT_GT(clockReads, 0);
}

TEST_F(DeferredJobs, ThePumpStartsNoSliceOnceTheBudgetIsSpent) {
  std::vector<EditorSession*> s;
  for (int k = 0; k < 4; ++k) s.push_back(CreateEditorSession(&tab_));
  std::vector<int> slicesOf(4, 0);
  // Each slice takes 1.2 ms of the injected clock; the third one crosses 3 ms and finishes.
  G_DeferredJobHandlers.logTimeIndexSlice = [&](DeferredJob& j) {
    for (int k = 0; k < 4; ++k)
      if (j.session == s[size_t(k)]) ++slicesOf[size_t(k)];
    g_clockUs += 1200;
  };
  for (EditorSession* x : s) EnqueueDeferredJob(x, kJobLogTimeIndex, 3);
  g_clockUs = 0;
  PumpDeferredJobs();
  EXPECT_EQ(slicesOf, (std::vector<int>{1, 1, 1, 0}));
  PumpDeferredJobs();  // the next pump starts again at the head
  EXPECT_EQ(slicesOf, (std::vector<int>{2, 2, 2, 0}));
  G_DeferredJobBudgetUs = 100000;
  PumpDeferredJobs();
  EXPECT_EQ(slicesOf, (std::vector<int>{3, 3, 3, 1}));
  G_DeferredJobBudgetUs = 3000;
}

TEST_F(DeferredJobs, InlineSnapshotsAreCheckedAgainstTheText) {
  G_SnapshotStressMode = 1;
  EditorSession* s = CreateEditorSession(&tab_);
  Document_Core::SetText(s->text, u"hello world", "", 1);
  Document_Core::InsertText(s->text, 5, u",");
  Document_Core::DeleteRange(s->text, 0, 1);
  const int64_t applied = G_SnapshotResultsApplied;
  EnqueueDeferredJob(s, kJobDocumentSnapshot, 3);
  PumpDeferredJobs();
  DrainWorkerResultQueue();
  EXPECT_EQ(G_SnapshotResultsApplied, applied + 1);
  EXPECT_EQ(g_endedWith, -1);
  EXPECT_GT(s->serials.lastAppliedSnapshotId, 0);
  EXPECT_EQ(s->document.dirtyFlags & kDirtyContent, kDirtyContent);

  // A result whose text differs from the session's ends the program with exit code 1.
  DocumentSnapshot* snap = SnapshotSessionText(s);
  ASSERT_TRUE(snap);
  Document_Core::InsertText(s->text, 0, u"X");  // the text moves on after the snapshot
  RunSnapshotJob(snap);
  DrainWorkerResultQueue();
  EXPECT_EQ(g_endedWith, 1);
}

TEST_F(DeferredJobs, SnapshotsOnWorkersOwnTheirTextWhileTheSessionGoes) {
  G_SnapshotThreadMaxDelayMs = 3;
  EditorSession* s = CreateEditorSession(&tab_);
  std::u16string big(200000, u'q');
  Document_Core::SetText(s->text, big, "", 1);
  Document_Core::InsertText(s->text, 100, u"mid");
  EnqueueDeferredJob(s, kJobDocumentSnapshot, 3);
  PumpDeferredJobs();
  // The GUI thread frees the session (and its original text) while the worker may still run:
  // the worker reads only its snapshot's own copies (the address sanitizer checks this).
  DestroyEditorSession(s);
  ShutdownWorkers();
  EXPECT_EQ(SnapshotJobsInFlight(), 0);
  SnapshotResult* r = nullptr;
  ASSERT_EQ(PopWorkerResult(&r), 1);
  std::unique_ptr<SnapshotResult> owned(r);
  EXPECT_EQ(r->length, 200003);
  EXPECT_EQ(r->text.substr(98, 7), u"qqmidqq");
  EXPECT_EQ(PopWorkerResult(&r), 0);
  EXPECT_EQ(PopWorkerResult(nullptr), 0);
  G_SnapshotThreadMaxDelayMs = 15;
}

TEST_F(DeferredJobs, AnOlderSnapshotIsDroppedWhenANewerOneWasTaken) {
  EditorSession* a = CreateEditorSession(&tab_);
  EditorSession* b = CreateEditorSession(&tab_);
  DocumentSnapshot* older = SnapshotSessionText(a);
  DocumentSnapshot* newer = SnapshotSessionText(b);
  EXPECT_EQ(RunSnapshotJob(older), 0);
  EXPECT_EQ(RunSnapshotJob(newer), 1);
  // The drain applies a result once, and only to the session it was taken from.
  const int64_t applied = G_SnapshotResultsApplied;
  DrainWorkerResultQueue();
  EXPECT_EQ(G_SnapshotResultsApplied, applied + 1);
  EXPECT_GT(b->serials.lastAppliedSnapshotId, 0);
  EXPECT_EQ(a->serials.lastAppliedSnapshotId, 0);
}

TEST(DeferredJobHelpers, FilterTaskStalenessAndCompareExchange) {
  TabContext tab;
  EditorSession* s = CreateEditorSession(&tab);
  std::atomic<int> cancel{0};
  CsvFilterTaskHead task;
  task.generation = BeginSessionRequest(s);
  task.cancelFlag = &cancel;
  EXPECT_EQ(IsCsvFilterTaskStale(&task, s), 0);
  EXPECT_EQ(IsCsvFilterTaskStale(nullptr, s), 1);
  EXPECT_EQ(IsCsvFilterTaskStale(&task, nullptr), 1);
  cancel = 1;
  EXPECT_EQ(IsCsvFilterTaskStale(&task, s), 1);
  cancel = 0;
  task.isStale = [](EditorSession*, int64_t) { return 1; };
  EXPECT_EQ(IsCsvFilterTaskStale(&task, s), 1);
  task.isStale = nullptr;
  BeginSessionRequest(s);
  EXPECT_EQ(IsCsvFilterTaskStale(&task, s), 1);
  DestroyEditorSession(s);

  int32_t v = 5;
  EXPECT_EQ(AtomicCompareExchange32(&v, 9, 4), 5);
  EXPECT_EQ(v, 5);
  EXPECT_EQ(AtomicCompareExchange32(&v, 9, 5), 5);
  EXPECT_EQ(v, 9);

  EXPECT_EQ(LogScanBlockSize(50 << 20), 8 << 20);
  EXPECT_EQ(LogScanBlockSize(int64_t(2) << 30), 32 << 20);
  EXPECT_EQ(LogScanBlockSize(int64_t(1024) << 20), 32 << 20);
  EXPECT_EQ(LogScanBlockSize(int64_t(562) << 20), (8 << 20) + (int64_t(462) << 20) * 24 / 924);
}

TEST(DeferredJobHelpers, FindInFilesCancelFreesAndPosts) {
  DiscardHeadlessWorkerEvents();  // only this test's event is in the queue
  auto* task = new FindInFilesTask;
  auto* partial = new FindInFilesResult;
  PostFindInFilesCanceled(77, task, partial);
  WorkerEvent e;
  ASSERT_TRUE(TakeHeadlessWorkerEvent(e));
  EXPECT_EQ(e.id, Event_FindInFilesCanceled);
  EXPECT_EQ(e.data, 77);
  EXPECT_EQ(e.window, WorkerEventWindow);
  EXPECT_FALSE(TakeHeadlessWorkerEvent(e));
}

}  // namespace
