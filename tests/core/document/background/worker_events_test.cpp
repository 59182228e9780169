// Worker events: results reach only the session and request they were computed for, progress
// and token events update the records and texts, and the event queue survives many workers.
#include "core/document/background/worker_events.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "core/document/background/batch_convert_worker.h"
#include "core/work/background_op.h"
#include "core/document/session/editor_session.h"
#include "tabular/state/table_state.h"
#include "core/document/background/progress_records.h"
#include "core/document/background/progress_status.h"
#include "core/work/worker_registry.h"
#include "tests/core/document/progress_records_reset.h"
#include "view/state/caret_state.h"

namespace {

template <class Base>
struct Tracked : Base {
  std::atomic<int>* freed = nullptr;
  ~Tracked() override {
    if (freed) freed->fetch_add(1);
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

TEST_F(WorkerEvents, PercentEventsClampTheirDataInTheirTexts) {
  HandleWorkerEvent({Event_IndexingProgress, 0, -5});
  EXPECT_EQ(G_StatusMessage, u"Indexing file... 0%");
  EXPECT_EQ(HandleWorkerEvent({Event_Unused, 0, 0}), 1);
  EXPECT_EQ(HandleWorkerEvent({0x10015, 0, 0}), 0);
}

// The main loop hands an event to HandleWorkerEvent when the dispatch says it takes the kind, whatever
// its number: a kind a feature registered (also one far from the others), the core's own, and those
// whose data it frees; not a number nobody registered (the batch conversion's events are its
// dialog's).
TEST_F(WorkerEvents, TheDispatchSaysWhichKindsItTakes) {
  constexpr int kFarKind = 0x10fff;
  RegisterWorkerEventHandler(kFarKind, [](const WorkerEvent&) { return 1; });
  const struct {
    int id;
    int takes;
  } cases[] = {{kFarKind, 1},           {Event_IndexingProgress, 1}, {Event_IndexingDone, 1},
               {Event_IndexingFailed, 1}, {Event_Unused, 1},        {Event_CsvSortDone, 1},
               {Event_CsvExportFailed, 1}, {Event_CsvExportWorker_Complete, 1},
               {Event_BatchConvertProgress, 0}, {Event_BatchConvertDone, 0}, {0x10fffe, 0}};
  for (const auto& c : cases) EXPECT_EQ(HasWorkerEventHandler(c.id), c.takes) << std::hex << c.id;
  EXPECT_EQ(HandleWorkerEvent({kFarKind, 0, 0}), 1);
  RegisterWorkerEventHandler(kFarKind, nullptr);
  EXPECT_EQ(HasWorkerEventHandler(kFarKind), 0) << "nobody takes it once unregistered";
}

// A cancel event of a run that is over only records its latency; the current run's is acted on.
TEST_F(WorkerEvents, CancelOfASupersededOperationOnlyRecordsItsLatency) {
  const int64_t old = BeginBackgroundOp(kOpDiff);
  RequestBackgroundCancel(old);
  const int64_t newer = BeginBackgroundOp(kOpDiff);  // abandons the measurement of `old`
  EXPECT_FALSE(CancelEventStillCurrent(kOpDiff, old));
  RequestBackgroundCancel(newer);
  EXPECT_TRUE(CancelEventStillCurrent(kOpDiff, newer));
  EXPECT_EQ(CancelLatencies().size(), 1u);
  EndBackgroundOp(newer);
}

TEST_F(WorkerEvents, IndexingEventsFindTheSessionByItsIndex) {
  EditorSession* s = CreateEditorSession(&tab_);
  CaretOf(s).goToEndWhenIndexed = 1;
  CaretOf(s).goToEndExtends = 1;
  EXPECT_EQ(HandleWorkerEvent({Event_IndexingDone, 0, intptr_t(12345)}), 1);  // no such index
  EXPECT_EQ(CaretOf(s).goToEndWhenIndexed, 1);
  HandleWorkerEvent({Event_IndexingDone, 0, reinterpret_cast<intptr_t>(&s->largeIndex)});
  EXPECT_EQ(s->largeIndex.indexingThread, nullptr);
  EXPECT_EQ(CaretOf(s).goToEndWhenIndexed, 0);
  EXPECT_EQ(s->document.dirtyFlags, kDirtyAll);
}

// The stress test's results, taken as a feature's registered handler takes its own: applied only
// to the session and request their stamp resolves to, freed on every path.
int g_stressApplied = 0, g_stressWrong = 0;

int TakeStressResult(const WorkerEvent& event) {
  std::unique_ptr<WorkerResult> result(reinterpret_cast<WorkerResult*>(event.data));
  EditorSession* to = result ? ResolveStampedSession(result->stamp) : nullptr;
  if (!to) return 1;
  const std::vector<int32_t>& map = static_cast<const CsvFilterResult&>(*result).rowMap;
  const int64_t gen = result->stamp.generation;
  ++g_stressApplied;
  // The row map carries what the worker was told: serial A, serial B, generation.
  if (map.size() != 3 || map[0] != to->serials.serialA || map[1] != to->serials.serialB || map[2] != gen ||
      gen != to->language.requestGeneration)
    ++g_stressWrong;
  return 1;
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
  g_stressApplied = g_stressWrong = 0;
  RegisterWorkerEventHandler(Event_CsvFilterDone, TakeStressResult);
  G_DiffProgress.active = 1;
  G_DiffProgress.total = 100;

  std::atomic<int> running{kWorkers};
  std::atomic<int> rounds{0};  // GUI rounds done; workers keep pace with it so the two interleave
  for (int w = 0; w < kWorkers; ++w) {
    ASSERT_TRUE(StartRegisteredWorker([&, w](WorkerHandle& h) {
      for (int i = 0; i < kPerWorker && !h.cancel.load(); ++i) {
        while (i / 20 > rounds.load() && !h.cancel.load()) std::this_thread::yield();
        const SessionRequestStamp& st = stamps[size_t((i + w) % kSessions)];
        switch (i % 4) {
          case 0:
            PostWorkerPercent(Event_DiffProgress, i % 101);
            break;
          case 1:
            PostWorkerToken(Event_DiffCanceled, i);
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
  RegisterWorkerEventHandler(Event_CsvFilterDone, nullptr);
  EXPECT_EQ(g_stressWrong, 0);
  EXPECT_EQ(freed.load(), made.load());  // every result freed, applied or not
  EXPECT_GT(made.load(), 0);
  EXPECT_GT(g_stressApplied, 0);
  EXPECT_LT(g_stressApplied, made.load());  // and some were superseded
  G_DiffProgress.active = 0;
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

