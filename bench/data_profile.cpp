// The data profiler beside the analytical engine's bare SUMMARIZE of the same file, and how fast
// a cancel stops a run.
//
//   bench_data_profile [--file=F] [--rows=N] [benchmark flags]
//
// Without --file bench/make-csv-corpus.sh writes N rows (default 3,500,000, 8 columns) into a
// temporary folder, removed at the end. Best of 3 each. Counters of BM_ProfileCsv: columns,
// peak_rss_mb, summarize_best_ms and ratio (the profile's time over the bare SUMMARIZE's;
// goal <= 2.0). BM_CancelLatency/T: a cancel T ms into a run until DataProfile_Run returns (goal
// <= 50 ms at 200 ms), and worst_closed_ms, until the run's closer had closed the engine.
#include <benchmark/benchmark.h>

#include "bench_verdict.h"

#include <sys/resource.h>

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

double PeakRssMb() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return double(usage.ru_maxrss) / 1024.0;
}

void BM_ProfileCsv(benchmark::State& state) {
  const std::u16string summarize =
      u"SUMMARIZE SELECT * FROM read_csv('" + DuckDbPathLiteral(Utf8ToUtf16(g_file)) + u"');";
  double best = 1e300, bestSummarize = 1e300;
  int64_t columns = 0;
  for (auto _ : state) {
    const DataProfileOptions options = DataProfileDefaultOptions(g_file);
    DataProfileResult result;
    const double start = NowMs();
    if (!DataProfile_Run(&options, &result, nullptr, nullptr, nullptr)) {
      state.SkipWithError(result.errorMessage.c_str());
      break;
    }
    const double ms = NowMs() - start;
    best = std::min(best, ms);
    state.SetIterationTime(ms / 1000.0);
    columns = result.columnCount;
    std::u16string error;
    const double summarizeStart = NowMs();
    if (!DuckDbExecuteInMemory(summarize, &error, nullptr, 1024)) {
      state.SkipWithError(Utf16ToUtf8(error).c_str());
      break;
    }
    bestSummarize = std::min(bestSummarize, NowMs() - summarizeStart);
  }
  state.counters["columns"] = double(columns);
  state.counters["peak_rss_mb"] = PeakRssMb();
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
  state.counters["peak_rss_mb"] = PeakRssMb();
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
  // 200 ms is the measure; the others cancel inside the load, at its end and in the column queries.
  benchmark::RegisterBenchmark("BM_CancelLatency", BM_CancelLatency)
      ->Arg(200)->Arg(100)->Arg(250)->Arg(400)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
  int count = int(rest.size());
  benchmark::Initialize(&count, rest.data());
  BenchVerdict::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  if (!g_folder.empty()) std::filesystem::remove_all(g_folder);
  return 0;
}
