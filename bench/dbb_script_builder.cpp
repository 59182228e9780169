// The Visual Script Builder's step-list refresh on the GUI thread: a 1,000-step tree (nested
// loops and ifs, variables, fields, messages) rebuilt into the step list with its error marker
// and into the JavaScript preview, beside the floor of the same texts, prepared beforehand, put
// into the same list and text view (the runtime's own cost, no tree work).
//
//   bench_dbb_script_builder [benchmark flags]
//
// BM_BuilderRefresh: mean_refresh_ms and max_refresh_ms over 20 refreshes (the target is at
// most 16 ms), best of 3. BM_BuilderFloor: mean_refresh_ms of the bare fill; ratio_to_floor is
// the refresh's mean over the floor's.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "bench_main.h"
#include "bench_timing.h"
#include "dbbuilder/reports/scripts/builder/script_builder_state.h"
#include "dbbuilder/reports/scripts/script_text.h"
#include "dbbuilder/reports/ui/vscript/script_builder_window.h"
#include "platform/ui/gadgets/ui_gadgets.h"
#include "platform/ui/windows/ui_windows.h"

namespace {

constexpr int kSteps = 1000;
constexpr int kRefreshes = 20;
double g_floorMeanMs = 0;

// A builder's window and gadgets without its loop, over a balanced 1,000-step tree whose 500th
// step carries an error marker.
struct Builder {
  Dbb::ScriptBuilderWindow w;
  Builder() {
    w.window = Ui::OpenWindow(Ui::Any, 0, 0, 880, 620, u"Visual Script Builder - Bench", 0);
    const char16_t* block[] = {u"loop", u"if", u"set_variable", u"set_field", u"show_message",
                               u"sort", u"endif", u"go_to_record", u"end_loop", u"set_variable"};
    for (int i = 0; i < kSteps; ++i) Dbb::ScriptBuilder_InsertStep(&w.state, block[i % 10], -1);
    w.state.errorPosition = 499;
    w.state.errorText = u"Bench marker";
    w.state.steps.selected = 700;
    Dbb::ScriptBuilder_CreateGadgets(&w);
  }
  ~Builder() { Ui::CloseWindow(w.window); }
};

void BM_BuilderFloor(benchmark::State& state) {
  Builder b;
  Dbb::ScriptBuilder_RefreshStepList(&b.w);
  const std::vector<std::u16string> lines = b.w.stepLines;
  const std::u16string js = Dbb::ActionTree_PreviewJs(b.w.state.steps, 0);
  double best = 1e300;
  for (auto _ : state) {
    const double start = NowMs();
    for (int r = 0; r < kRefreshes; ++r) {
      b.w.stepLines = lines;
      Ui::SetVirtualListRowCount(b.w.stepList, int64_t(lines.size()));
      Ui::SetGadgetState(b.w.stepList, 700 - (r % 2));
      Ui::EnsureVirtualListRowVisible(b.w.stepList, 700);
      Ui::SetGadgetText(b.w.jsView, js);
    }
    best = std::min(best, (NowMs() - start) / kRefreshes);
  }
  g_floorMeanMs = best;
  state.counters["mean_refresh_ms"] = best;
}
BENCHMARK(BM_BuilderFloor)->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_BuilderRefresh(benchmark::State& state) {
  Builder b;
  double bestMean = 1e300, maxRefresh = 0;
  for (auto _ : state) {
    double total = 0;
    for (int r = 0; r < kRefreshes; ++r) {
      b.w.state.steps.selected = 700 - (r % 2);
      const double start = NowMs();
      Dbb::ScriptBuilder_RefreshStepList(&b.w);
      const double took = NowMs() - start;
      total += took;
      maxRefresh = std::max(maxRefresh, took);
    }
    bestMean = std::min(bestMean, total / kRefreshes);
  }
  state.counters["mean_refresh_ms"] = bestMean;
  state.counters["max_refresh_ms"] = maxRefresh;
  if (g_floorMeanMs > 0) state.counters["ratio_to_floor"] = bestMean / g_floorMeanMs;
  std::printf("BM_BuilderRefresh: %d steps, mean refresh %.3f ms, max %.3f ms (target 16 ms); floor %.3f ms, "
              "ratio %.2f\n",
              kSteps, bestMean, maxRefresh, g_floorMeanMs, g_floorMeanMs > 0 ? bestMean / g_floorMeanMs : 0.0);
}
BENCHMARK(BM_BuilderRefresh)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  return BenchMain::RunBenchmarks(argc, argv);
}
