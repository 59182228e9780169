// The log level filter and Next Error on a big mapped log, beside grep in the same run (best of
// 3 each).
//
//   bench_log_level_filter [--file=PATH] [benchmark flags]
//
// The file (else a 1024 MiB log written by GenerateLogBenchDataset, every 40th line an ERROR
// line, removed at the end) is opened mapped into the active session as the editor opens it; the
// background step and the deferred-job queue are pumped every 16 ms as the main loop's timer does.
//
//   BM_ErrorsOnlyNoIndex  Errors only at once after the open, until its rows are installed:
//                         ms, max_step_ms (the longest GUI step), rows; grep_best_ms and ratio
//                         beside `LC_ALL=C grep -c ERROR F`; rows_equal_grep (rows against
//                         `LC_ALL=C grep -ci -e fatal -e critical -e err F`)
//   BM_ErrorsOnlyIndexed  Errors only once the level index is published: ms
//   BM_NextError          1,000 presses of Next Error from line 0 over the index: p99_ms
#include <benchmark/benchmark.h>

#include "bench_verdict.h"

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "bench_main.h"
#include "bench_timing.h"

#include "core/document/background/deferred_jobs.h"
#include "core/document/session/editor_session.h"
#include "core/document/large/large_file_session.h"
#include "core/work/background_op.h"
#include "logs/index/log_index_jobs.h"
#include "logs/index/log_index_publish.h"
#include "logs/levels/level_filter.h"
#include "logs/levels/level_navigation.h"
#include "logs/levels/level_text_scan.h"
#include "logs/index/log_template_index.h"
#include "selfcheck/logs/log_bench_dataset.h"
#include "logs/levels/session_log_levels.h"
#include "view/state/caret_state.h"

namespace {

std::unique_ptr<BenchMain::Input> g_input;
std::string g_file;

// The open session of the file in the active tab, and what a timer pass does.
struct OpenLog {
  TabContext tab;
  EditorSession* s = nullptr;
  OpenLog() {
    G_ActiveTab = &tab;
    s = CreateEditorSession(&tab);
    tab.activeSession = s;
    if (!OpenLargeFileInSession(s, g_file, 0)) s = nullptr;
  }
  ~OpenLog() {
    DropLevelTextScan(nullptr);
    ClearBackgroundOpState();
    ClearDeferredJobs();
    while (!G_SessionList.empty()) DestroyEditorSession(G_SessionList.back());
    G_ActiveTab = nullptr;
  }
  // One timer pass; its length in ms (the longest background step and job pump are kept apart).
  static double Pass() {
    const double start = NowMs();
    RunBackgroundOpStep(nullptr);
    const double stepped = NowMs();
    PumpDeferredJobs();
    const double end = NowMs();
    g_longestStepMs = std::max(g_longestStepMs, stepped - start);
    g_longestPumpMs = std::max(g_longestPumpMs, end - stepped);
    return end - start;
  }
  static inline double g_longestStepMs = 0, g_longestPumpMs = 0;
  static void Wait16(double since) {
    while (NowMs() < since + 16) std::this_thread::sleep_for(std::chrono::microseconds(300));
  }
};

void BM_ErrorsOnlyNoIndex(benchmark::State& state) {
  const BenchMain::ToolRuns grep = BenchMain::BestOfThree("LC_ALL=C grep -c ERROR " + BenchMain::ShellQuoted(g_file));
  const BenchMain::ToolRuns words = BenchMain::BestOfThree("LC_ALL=C grep -ci -e fatal -e critical -e err " +
                                                           BenchMain::ShellQuoted(g_file));
  double best = 1e300, maxStep = 0, applyMs = 0;
  int64_t rows = -1;
  for (auto _ : state) {
    OpenLog log;
    if (!log.s) {
      state.SkipWithError("the file could not be opened");
      return;
    }
    const double start = NowMs();
    double stepStart = start;
    ApplyLogLevelFilter(log.s, Cmd_LogFilterErrorsOnly);
    applyMs = std::max(applyMs, NowMs() - stepStart);
    maxStep = std::max(maxStep, applyMs);
    while (!SessionLogLevelsOf(log.s).levelFilterActive && NowMs() - start < 120000) {
      OpenLog::Wait16(stepStart);
      stepStart = NowMs();
      maxStep = std::max(maxStep, OpenLog::Pass());
    }
    best = std::min(best, NowMs() - start);
    rows = int64_t(SessionLogLevelsOf(log.s).levelFilterLines.size());
  }
  state.counters["ms"] = best;
  state.counters["max_step_ms"] = maxStep;
  state.counters["rows"] = double(rows);
  state.counters["grep_best_ms"] = grep.bestMs;
  state.counters["ratio"] = best / grep.bestMs;
  state.counters["grep_words_ms"] = words.bestMs;
  state.counters["rows_equal_grep"] = rows == words.count ? 1 : 0;
  state.counters["apply_ms"] = applyMs;
  state.counters["filter_step_ms"] = OpenLog::g_longestStepMs;
  state.counters["job_pump_ms"] = OpenLog::g_longestPumpMs;
}

// Pumps until the level index is published; false when it never was.
bool AwaitIndex(EditorSession* s) {
  const double start = NowMs();
  while (!HasLevelIndex(s) && NowMs() - start < 300000) {
    const double pass = NowMs();
    OpenLog::Pass();
    OpenLog::Wait16(pass);
  }
  return HasLevelIndex(s);
}

void BM_ErrorsOnlyIndexed(benchmark::State& state) {
  OpenLog log;
  if (!log.s || !AwaitIndex(log.s)) {
    state.SkipWithError("no index was published");
    return;
  }
  double best = 1e300;
  for (auto _ : state) {
    ApplyLogLevelFilter(log.s, Cmd_LogFilterOff);
    const double start = NowMs();
    ApplyLogLevelFilter(log.s, Cmd_LogFilterErrorsOnly);
    best = std::min(best, NowMs() - start);
  }
  state.counters["ms"] = best;
  state.counters["rows"] = double(SessionLogLevelsOf(log.s).levelFilterLines.size());
}

void BM_NextError(benchmark::State& state) {
  OpenLog log;
  if (!log.s || !AwaitIndex(log.s)) {
    state.SkipWithError("no index was published");
    return;
  }
  std::vector<double> presses;
  for (auto _ : state) {
    CaretOf(log.s).caretLine = 0;
    for (int i = 0; i < 1000; ++i) {
      const double start = NowMs();
      NavigateLogLevel(log.s, Cmd_NextError);
      presses.push_back(NowMs() - start);
    }
  }
  std::sort(presses.begin(), presses.end());
  state.counters["p99_ms"] = presses.empty() ? 0 : presses[presses.size() * 99 / 100];
  state.counters["caret_line"] = double(CaretOf(log.s).caretLine);
}

BENCHMARK(BM_ErrorsOnlyNoIndex)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_ErrorsOnlyIndexed)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_NextError)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  g_input = std::make_unique<BenchMain::Input>(
      argc, argv,
      BenchMain::InputSpec{.folderPrefix = "quorvex-bench-levels",
                           .generatedName = "dataset_1024mb.log",
                           .generate = [](const std::string& path) { GenerateLogBenchDataset(path, 1024); }},
      std::vector<BenchMain::Switch>{});
  g_file = g_input->Path();
  if (g_file.empty()) return 1;
  RegisterLogTemplateIndex();
  RegisterLogIndexJobs();
  G_BackgroundStepSlots.stepLevelFilter = [] { StepLevelTextScan(); };
  benchmark::Initialize(&argc, argv);
  BenchVerdict::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  g_input.reset();
  return 0;
}
