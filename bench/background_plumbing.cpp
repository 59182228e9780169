// The background plumbing under load: worker events through the queue and the handler, the
// deferred-job pump's cost per slice, document snapshots on the worker road (copy, then
// materialise) and inline, and the UTF-8 line reader of sessions.
#include <benchmark/benchmark.h>

#include "core/work/background_op.h"
#include "core/document/background/deferred_jobs.h"
#include "core/document/io/document_snapshot.h"
#include "core/document/session/editor_session.h"
#include "core/document/background/progress_records.h"
#include "core/buffer/undo/undo_history.h"
#include "core/document/background/worker_events.h"

namespace {

// A session over `chars` characters in about `pieces` pieces (one insert per piece).
EditorSession* MakeSession(TabContext& tab, int64_t chars, int64_t pieces) {
  EditorSession* s = CreateEditorSession(&tab);
  std::u16string text(size_t(chars), u'x');
  for (int64_t k = 80; k < chars; k += 81) text[size_t(k)] = u'\n';
  Document_Core::SetText(s->text, text, "", 1);
  for (int64_t k = 1; k < pieces; ++k) {
    Document_Core::InsertText(s->text, chars * k / pieces, u"y");
    Document_Core::BreakTypingRun(s->text);
  }
  return s;
}

void BM_WorkerEventDispatch(benchmark::State& state) {
  // A kind the core handles itself (the features register theirs): the indexing's progress.
  for (auto _ : state) {
    for (int k = 0; k < 1000; ++k) PostWorkerPercent(Event_IndexingProgress, k % 101);
    DispatchPendingEvents();
  }
  state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_WorkerEventDispatch);

void BM_DeferredPumpSlices(benchmark::State& state) {
  TabContext tab;
  std::vector<EditorSession*> sessions;
  for (int k = 0; k < 64; ++k) sessions.push_back(CreateEditorSession(&tab));
  G_DeferredJobHandlers.logLevelIndexSlice = [](DeferredJob& j) { ++j.work; };
  G_DeferredJobBudgetUs = int64_t(1) << 40;  // every job gets its slice
  for (EditorSession* s : sessions) EnqueueDeferredJob(s, kJobLogLevelIndex, 1);
  for (auto _ : state) PumpDeferredJobs();
  state.SetItemsProcessed(state.iterations() * 64);
  ClearDeferredJobs();
  G_DeferredJobHandlers = DeferredJobHandlers{};
  G_DeferredJobBudgetUs = 3000;
  while (!G_SessionList.empty()) DestroyEditorSession(G_SessionList.back());
}
BENCHMARK(BM_DeferredPumpSlices);

void BM_SnapshotMaterialise(benchmark::State& state) {
  TabContext tab;
  EditorSession* s = MakeSession(tab, state.range(0), state.range(1));
  G_SnapshotStressMode = int(state.range(2));
  for (auto _ : state) {
    RunSnapshotJob(SnapshotSessionText(s));
    SnapshotResult* r = nullptr;
    while (PopWorkerResult(&r)) delete r;
  }
  state.SetBytesProcessed(state.iterations() * state.range(0) * 2);
  G_SnapshotStressMode = 0;
  DestroyEditorSession(s);
}
// chars, pieces, inline (0: the worker road with its private copies)
BENCHMARK(BM_SnapshotMaterialise)->Args({1 << 20, 1, 0})->Args({1 << 20, 1000, 0})->Args({1 << 20, 1000, 1})
    ->Args({10000000, 1000, 0})->Args({10000000, 1000, 1})->Unit(benchmark::kMillisecond);

void BM_SessionLineBytes(benchmark::State& state) {
  TabContext tab;
  EditorSession* s = MakeSession(tab, 8000000, state.range(0));
  const int64_t lines = GetSessionLineCount(s);
  int64_t line = 0, bytes = 0;
  for (auto _ : state) {
    const unsigned char* p = nullptr;
    int64_t n = 0;
    GetSessionLineBytes(s, line, &p, &n);
    bytes += n;
    line = (line + 7919) % lines;
  }
  state.SetBytesProcessed(bytes);
  DestroyEditorSession(s);
}
BENCHMARK(BM_SessionLineBytes)->Arg(1)->Arg(5000);

}  // namespace
