// The background line diff beside reading both files with cat, and the positional diff probe.
//
//   bench_line_diff [--file=A --file2=B] [benchmark flags]
//       BM_LineDiffWorker: the diff worker from its start to its done event (hunks counted);
//       BM_MeasureLineDiff: the benchmark probe's positional walk (opens not timed);
//       BM_CatBothFiles:    `cat A B > /dev/null`.
//     Then the best of 3 of the worker and of cat, and their ratio (goal: at most 2.0), and GNU
//     `diff` timed once for reference. Without files two 256 MiB logs are generated into a
//     temporary folder (bench/make-big-log.sh; B changes every 53rd line) and removed at the end.
//   bench_line_diff --changes A B   one change block per line, in diff's normal format ("5a6,7")
//   bench_line_diff --hunks A B     the hunk rows as the results panel lists them
#include <benchmark/benchmark.h>

#include "bench_verdict.h"

#include "bench_timing.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <unistd.h>

#include "core/document/background/worker_events.h"
#include "core/text/text_utf.h"
#include "core/work/background_op.h"
#include "core/work/worker_registry.h"
#include "platform/os/files/mapped_file.h"
#include "search/diff/diff_hunk_builder.h"
#include "search/diff/diff_worker.h"
#include "search/diff/line_diff.h"
#include "selfcheck/bench/timing_probes.h"

namespace {

std::string g_a, g_b;

// One run of the worker as the editor starts it; answers the hunks found (-1 on failure).
int64_t RunWorker() {
  const int64_t token = BeginBackgroundOp(kOpDiff);
  if (!StartDiffWorker(g_a, g_b, kDiffContextLines, kDiffHunkCap, SessionRequestStamp{}, token)) return -1;
  int64_t hunks = -1;
  for (bool done = false; !done;) {
    WorkerEvent e;
    if (!TakeHeadlessWorkerEvent(e)) {
      std::this_thread::sleep_for(std::chrono::microseconds(200));
      continue;
    }
    if (e.id == Event_DiffDone) {
      auto* r = reinterpret_cast<DiffResult*>(e.data);
      hunks = r->error.empty() ? r->hunksFound : -1;
      done = true;
    } else if (e.id == Event_DiffCanceled) {
      done = true;
    }
    FreeWorkerEventData(e.id, e.data);
  }
  EndBackgroundOp(token);
  ReapFinishedWorkers();
  return hunks;
}

void BM_LineDiffWorker(benchmark::State& state) {
  int64_t hunks = 0;
  for (auto _ : state) hunks = RunWorker();
  if (hunks < 0) state.SkipWithError("the worker failed");
  state.counters["hunks"] = double(hunks);
}

void BM_MeasureLineDiff(benchmark::State& state) {
  int64_t changed = 0, hunks = 0;
  for (auto _ : state) {
    const int64_t ms = MeasureLineDiff(g_a, g_b, 1, &changed, &hunks, nullptr, nullptr);
    if (ms < 0) state.SkipWithError("cannot open the files");
    state.SetIterationTime(double(ms) / 1000.0);
  }
  state.counters["changed"] = double(changed);
  state.counters["hunks"] = double(hunks);
}

// Through a pipe, as every reference's output (never /dev/null, which lets some tools stop early).
std::string CatCommand() { return "cat '" + g_a + "' '" + g_b + "' | cat > /dev/null"; }

void BM_CatBothFiles(benchmark::State& state) {
  const std::string cmd = CatCommand();
  for (auto _ : state)
    if (std::system(cmd.c_str()) != 0) state.SkipWithError("cat failed");
}

BENCHMARK(BM_LineDiffWorker)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_MeasureLineDiff)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();
BENCHMARK(BM_CatBothFiles)->Unit(benchmark::kMillisecond)->Iterations(3);

template <class F>
double BestOf3(F&& f) {
  double best = 1e300;
  for (int i = 0; i < 3; ++i) {
    const double t0 = NowMs();
    f();
    best = std::min(best, NowMs() - t0);
  }
  return best;
}

// --changes and --hunks: the engine's result for two files.
class PrintSink : public LineDiff::Sink {
 public:
  PrintSink(bool hunks, DiffHunkBuilder& builder) : hunks_(hunks), builder_(builder) {}
  bool OnBlock(const LineDiff::Block& b) override {
    if (hunks_)
      builder_.Add(b);
    else
      std::printf("%s\n", FormatChangeBlock(b).c_str());
    return true;
  }
  bool Poll(int64_t, int64_t, int64_t) override { return true; }

 private:
  bool hunks_;
  DiffHunkBuilder& builder_;
};

int PrintResult(bool hunks, const std::string& pathA, const std::string& pathB) {
  Platform_Files::MappedFileView a, b;
  if (!Platform_Files::MapFileView(pathA, a) || !Platform_Files::MapFileView(pathB, b)) {
    std::fprintf(stderr, "cannot open %s or %s\n", pathA.c_str(), pathB.c_str());
    return 1;
  }
  const LineDiff::Text ta = LineDiff::SkipByteOrderMark(a.viewAddress, a.size);
  const LineDiff::Text tb = LineDiff::SkipByteOrderMark(b.viewAddress, b.size);
  DiffHunkBuilder builder(&ta, kDiffContextLines, kDiffHunkCap);
  PrintSink sink(hunks, builder);
  const LineDiff::Outcome o = LineDiff::Walk(ta, tb, sink);
  int rc = o.status == 1 ? 0 : 1;
  if (hunks && rc == 0 && builder.Finish(o.linesA, o.linesB))
    for (const DiffResultHunk& h : builder.Hunks()) std::printf("%s\n", Utf16ToUtf8(FormatDiffHunkRow(h)).c_str());
  Platform_Files::UnmapFileView(a);
  Platform_Files::UnmapFileView(b);
  return rc;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && (std::strcmp(argv[1], "--changes") == 0 || std::strcmp(argv[1], "--hunks") == 0))
    return PrintResult(std::strcmp(argv[1], "--hunks") == 0, argv[2], argv[3]);
  std::string generated;
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], "--file=", 7) == 0) g_a = argv[i] + 7;
    if (std::strncmp(argv[i], "--file2=", 8) == 0) g_b = argv[i] + 8;
  }
  if (g_a.empty() || g_b.empty()) {
    generated = MakeTempFolder("quorvex-line-diff");
    if (generated.empty()) return 1;
    const std::string make = "bash '" QUORVEX_SOURCE_DIR "/bench/make-big-log.sh' 268435456 '" + generated + "' > /dev/null";
    if (std::system(make.c_str()) != 0) return 1;
    g_a = generated + "/big-268435456.log";
    g_b = generated + "/changed.log";
    const std::string change = "python3 -c \"import sys\nwith open(sys.argv[1],'rb') as f, open(sys.argv[2],'wb') as o:\n"
                               " for i,l in enumerate(f): o.write(b'changed line %d\\n' % i if i % 53 == 52 else l)\" '" +
                               g_a + "' '" + g_b + "'";
    if (std::system(change.c_str()) != 0) return 1;
  }
  std::system(CatCommand().c_str());  // both files in the page cache
  benchmark::Initialize(&argc, argv);
  BenchVerdict::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  const double worker = BestOf3([] { RunWorker(); });
  const double cat = BestOf3([] { std::system(CatCommand().c_str()); });
  const double t0 = NowMs();
  std::system(("diff '" + g_a + "' '" + g_b + "' | cat > /dev/null").c_str());
  const double diff = NowMs() - t0;
  std::printf("best of 3: worker %.1f ms, cat %.1f ms, ratio %.2f (goal <= 2.0); GNU diff once %.1f ms\n", worker, cat,
              cat > 0 ? worker / cat : 0.0, diff);
  ShutdownWorkers();
  if (!generated.empty()) {
    unlink(g_a.c_str());
    unlink(g_b.c_str());
    rmdir(generated.c_str());
  }
  return 0;
}
