// The data profiler beside the analytical engine's bare SUMMARIZE of the same file, and how fast
// a cancel stops a run.
//
//   bench_data_profile [--file=F] [--rows=N] [benchmark flags]
//
// Without --file bench/make-csv-corpus.sh writes N rows (default 3,500,000, 8 columns) into a
// temporary folder, removed at the end. Best of 3 each. Counters of BM_ProfileCsv: columns,
// rows, peak_rss_mb (the whole process during a run, the worst of three) beside
// summarize_peak_rss_mb (during the bare SUMMARIZE) and peak_rss_mb_bound (1088: the engine's
// 1024 MB limit and 64 more; the program ends with 1 above it or when no rows were profiled),
// summarize_best_ms and ratio (the profile's time over the bare SUMMARIZE's; goal <= 2.0). BM_CancelLatency/T: a cancel T ms into a run until DataProfile_Run returns (goal
// <= 50 ms at 200 ms), and worst_closed_ms, until the run's closer had closed the engine.
#include <benchmark/benchmark.h>

#include "bench_verdict.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <thread>

#include "engine_library.h"
#include "bench_main.h"
#include "bench_timing.h"
#include "core/text/sql_literal.h"
#include "core/text/text_utf.h"
#include "sql/engine/duckdb_memory.h"
#include "sql/profile/data_profile.h"

namespace {

std::string g_file;
std::string g_folder;

double NowMs() {
  using namespace std::chrono;
  return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

using BenchMain::PeakRssMb;
using BenchMain::ResetPeakRss;

// The whole process may peak at the engine's memory limit (1024 MB, the default) and 64 MB more.
constexpr double kPeakBoundMb = 1088;

void BM_ProfileCsv(benchmark::State& state) {
  const std::u16string summarize =
      u"SUMMARIZE SELECT * FROM read_csv('" + DuckDbPathLiteral(Utf8ToUtf16(g_file)) + u"');";
  double best = 1e300, bestSummarize = 1e300, peak = 0, summarizePeak = 1e300;
  int64_t columns = 0, rows = 0;
  for (auto _ : state) {
    const DataProfileOptions options = DataProfileDefaultOptions(g_file);
    DataProfileResult result;
    DuckDbJoinClosers();  // an earlier run's engine is gone before the peak is taken
    ResetPeakRss();
    const double start = NowMs();
    if (!DataProfile_Run(&options, &result, nullptr, nullptr, nullptr)) {
      BenchMain::CheckDidWork(state, false, result.errorMessage.c_str());
      return;
    }
    const double ms = NowMs() - start;
    peak = std::max(peak, PeakRssMb());
    best = std::min(best, ms);
    state.SetIterationTime(ms / 1000.0);
    columns = result.columnCount;
    rows = result.totalRows;
    std::u16string error;
    DuckDbJoinClosers();
    ResetPeakRss();
    const double summarizeStart = NowMs();
    if (!DuckDbExecuteInMemory(summarize, &error, nullptr, 1024)) {
      state.SkipWithError(Utf16ToUtf8(error).c_str());
      break;
    }
    bestSummarize = std::min(bestSummarize, NowMs() - summarizeStart);
    summarizePeak = std::min(summarizePeak, PeakRssMb());
  }
  if (!BenchMain::CheckDidWork(state, columns > 0 && rows > 0, "the profile found no rows")) return;
  state.counters["columns"] = double(columns);
  state.counters["rows"] = double(rows);
  BenchMain::CheckAtMost(state, "peak_rss_mb", peak, kPeakBoundMb);
  state.counters["summarize_peak_rss_mb"] = summarizePeak;
  state.counters["profile_best_ms"] = best;
  state.counters["summarize_best_ms"] = bestSummarize;
  if (bestSummarize > 0) state.counters["ratio"] = best / bestSummarize;
}

// A cancel (the flag, as the dialog sets it) state.range(0) ms into a run until DataProfile_Run
// returns; then, apart, how long the run's closer still took to stop the engine and close it.
void BM_CancelLatency(benchmark::State& state) {
  const auto delay = std::chrono::milliseconds(state.range(0));
  double worst = 0, worstClose = 0;
  for (auto _ : state) {
    const DataProfileOptions options = DataProfileDefaultOptions(g_file);
    DataProfileResult result;
    std::atomic<int64_t> cancel{0};
    std::atomic<double> canceledAt{0};
    std::thread stopper([&] {
      std::this_thread::sleep_for(delay);
      canceledAt = NowMs();
      cancel.store(1);
    });
    DataProfile_Run(&options, &result, nullptr, &cancel, nullptr);
    const double returned = NowMs();
    stopper.join();
    const double latency = canceledAt.load() > 0 ? returned - canceledAt.load() : 0;
    DuckDbJoinClosers();  // every round starts with the engine closed
    worst = std::max(worst, latency);
    if (canceledAt.load() > 0) worstClose = std::max(worstClose, NowMs() - canceledAt.load());
    state.SetIterationTime(latency / 1000.0);
  }
  state.counters["worst_cancel_ms"] = worst;
  state.counters["worst_closed_ms"] = worstClose;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<char*> rest;
  int64_t rows = 3500000;
  for (int i = 0; i < argc; ++i) {
    if (std::strncmp(argv[i], "--file=", 7) == 0) g_file = argv[i] + 7;
    else if (std::strncmp(argv[i], "--rows=", 7) == 0) rows = std::max<int64_t>(2, std::atoll(argv[i] + 7));
    else rest.push_back(argv[i]);
  }
  if (g_file.empty()) {
    g_folder = MakeTempFolder("quorvex-data-profile");
    g_file = g_folder + "/rows.csv";
    if (!BenchMain::MakeCsvCorpus(QUORVEX_SOURCE_DIR, g_file, rows)) return 1;
  }
  benchmark::RegisterBenchmark("BM_ProfileCsv", BM_ProfileCsv)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
  // 200 ms is the measure; the others cancel in the description, the scan and the column queries.
  benchmark::RegisterBenchmark("BM_CancelLatency", BM_CancelLatency)
      ->Arg(200)->Arg(100)->Arg(250)->Arg(400)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
  int count = int(rest.size());
  benchmark::Initialize(&count, rest.data());
  BenchVerdict::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  if (!g_folder.empty()) std::filesystem::remove_all(g_folder);
  return BenchMain::GoalsExitCode();
}
