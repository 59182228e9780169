// The Compare CSV Files wizard's highlight run: the keyed row diff (RunDiffFromFiles: both files
// read, rows paired by id, every pair classified) and BuildFastLookup on a worker thread, while
// the GUI thread only waits in 16 ms turns and finally attaches the lookup; beside the analytical
// engine running the tabular diff query of the same two files (BuildTabularDiffSql) as
// "COPY (...) TO" a private file, best of 3 each in the same run.
//
//   bench_csv_compare [--left=L --right=R] [benchmark flags]
//
// Without the files bench/make-csv-corpus.sh writes 1,000,000 rows into a temporary folder
// (removed at the end) and the right file is made from it: 1 % of the rows with a changed score,
// 1 % removed, 1 % added under new ids. Counters: best_ms, modified, added, removed, unchanged,
// max_gui_step_ms (the longest GUI-thread step: a wait turn or the attach), load_ms (reading both
// files alone), engine_best_ms,
// engine_modified / engine_added / engine_removed (the engine's CHANGED, ADDED and REMOVED) and
// engine_ratio (ours over the engine's: below 1 is faster). Goals: <= 1.0 x the engine, the
// same counts, no GUI step over 16 ms.
#include <benchmark/benchmark.h>

#include "bench_verdict.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "bench_main.h"
#include "core/text/text_utf.h"
#include "engine_library.h"
#include "sql/diff/csv_row_diff.h"
#include "sql/engine/duckdb_memory.h"
#include "sql/diff/tabular_diff_sql.h"
#include "tabular/fields/csv_table_info.h"
#include "tabular/join/csv_join_lines.h"
#include "tabular/join/csv_table_peek.h"

namespace {

std::string g_left, g_right, g_folder;

struct EngineCounts {
  int64_t changed = -1, added = -1, removed = -1;
};

std::u16string DiffQuery(const CsvTableInfo& left, const CsvTableInfo& right) {
  return BuildTabularDiffSql(Utf8ToUtf16(left.path), Utf8ToUtf16(right.path), u"id", left.columns, right.columns,
                             left.delimiter, right.delimiter, 1, 1);
}

std::u16string WithoutSemicolon(std::u16string sql) {
  while (!sql.empty() && (sql.back() == u';' || sql.back() == u' ' || sql.back() == u'\n')) sql.pop_back();
  return sql;
}

// The engine's diff, best of 3, and its status counts.
double EngineBestMs(const CsvTableInfo& left, const CsvTableInfo& right, EngineCounts* counts) {
  const std::u16string query = WithoutSemicolon(DiffQuery(left, right));
  double best = 1e300;
  for (int i = 0; i < 3; ++i) {
    std::u16string error;
    const double t0 = NowMs();
    const std::u16string copy = u"COPY (" + query + u") TO '" + Utf8ToUtf16(BenchMain::EngineSinkPath()) + u"' (FORMAT csv)";
    if (!DuckDbExecuteInMemory(copy, &error, nullptr, 0)) {
      std::fprintf(stderr, "engine: %s\n", Utf16ToUtf8(error).c_str());
      return -1;
    }
    best = std::min(best, NowMs() - t0);
  }
  const std::string countFile = g_folder.empty() ? BenchMain::EngineSinkPath() : g_folder + "/count.csv";
  std::u16string error;
  if (DuckDbExecuteInMemory(u"COPY (SELECT _diff_status, count(*) FROM (" + query + u") GROUP BY 1) TO '" +
                                Utf8ToUtf16(countFile) + u"' (FORMAT csv, HEADER false)",
                            &error, nullptr, 0)) {
    std::ifstream in(countFile);
    std::string line;
    while (std::getline(in, line)) {
      const size_t comma = line.find(',');
      if (comma == std::string::npos) continue;
      const std::string status = line.substr(0, comma);
      const int64_t n = std::atoll(line.c_str() + comma + 1);
      if (status == "CHANGED") counts->changed = n;
      else if (status == "ADDED") counts->added = n;
      else if (status == "REMOVED") counts->removed = n;
    }
  }
  std::remove(countFile.c_str());
  return best;
}

void BM_CompareHighlight(benchmark::State& state) {
  CsvTableInfo left, right;
  if (!CsvPeekFile(g_left, &left, 5) || !CsvPeekFile(g_right, &right, 5)) {
    state.SkipWithError("the input files cannot be read");
    return;
  }
  double best = 1e300, maxGuiStep = 0;
  CsvRowDiffResult kept;
  for (auto _ : state) {
    const double t0 = NowMs();
    std::atomic<int> done{0};
    CsvMatchResult match;
    CsvRowDiffResult rows;
    CsvCompareResult* lookup = nullptr;
    std::thread worker([&] {
      const CsvMatchOptions options{1};
      if (RunDiffFromFiles(&left, u"id", &right, u"id", &options, &match, &rows)) lookup = BuildFastLookup(&rows);
      done.store(1);
    });
    // The GUI thread: one turn of its loop per 16 ms at most, then the attach.
    double last = NowMs();
    while (!done.load()) {
      std::this_thread::sleep_for(std::chrono::milliseconds(16));
      const double now = NowMs();
      maxGuiStep = std::max(maxGuiStep, now - last - 16.0);
      last = now;
    }
    worker.join();
    const double attach0 = NowMs();
    void* attached = lookup;  // what the tab keeps
    benchmark::DoNotOptimize(attached);
    maxGuiStep = std::max(maxGuiStep, NowMs() - attach0);
    const double ms = NowMs() - t0;
    state.SetIterationTime(ms / 1000.0);
    best = std::min(best, ms);
    FreeCsvCompareResult(lookup);
    kept = std::move(rows);
  }
  // Reading both sides alone, for where the time goes.
  double loadMs = 0;
  {
    CsvJoinLines l, r;
    int64_t lr = 0, rr = 0;
    const double t0 = NowMs();
    CsvJoin_LoadFilePair(g_left, l, &lr, g_right, r, &rr);
    loadMs = NowMs() - t0;
  }
  state.counters["load_ms"] = loadMs;
  EngineCounts engine;
  const double engineMs = EngineBestMs(left, right, &engine);
  state.counters["best_ms"] = best;
  state.counters["modified"] = double(kept.Modified);
  state.counters["added"] = double(kept.Added);
  state.counters["removed"] = double(kept.Removed);
  state.counters["unchanged"] = double(kept.Unchanged);
  state.counters["max_gui_step_ms"] = maxGuiStep;
  state.counters["engine_best_ms"] = engineMs;
  state.counters["engine_modified"] = double(engine.changed);
  state.counters["engine_added"] = double(engine.added);
  state.counters["engine_removed"] = double(engine.removed);
  state.counters["engine_ratio"] = engineMs > 0 ? best / engineMs : -1;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<char*> rest;
  for (int i = 0; i < argc; ++i) {
    if (std::strncmp(argv[i], "--left=", 7) == 0) g_left = argv[i] + 7;
    else if (std::strncmp(argv[i], "--right=", 8) == 0) g_right = argv[i] + 8;
    else rest.push_back(argv[i]);
  }
  if (g_left.empty() || g_right.empty()) {
    g_folder = MakeTempFolder("quorvex-csv-compare");
    g_left = g_folder + "/left.csv";
    g_right = g_folder + "/right.csv";
    // Row n: n % 100 == 0 removed, == 1 a changed score, == 2 also copied under a new id.
    const std::string derive =
        "awk -F, -v OFS=, 'NR == 1 { print; next } { n = NR - 1 } n % 100 == 0 { next } "
        "n % 100 == 1 { $4 = $4 + 0.5; print; next } n % 100 == 2 { print; $1 = $1 + 100000000; print; next } "
        "{ print }' ";
    std::string out;
    if (BenchMain::RunShell(BenchMain::CsvCorpusCommand(QUORVEX_SOURCE_DIR, g_left, 1000000) + " && " + derive +
                                BenchMain::ShellQuoted(g_left) + " > " + BenchMain::ShellQuoted(g_right),
                            &out) != 0)
      return 1;
  }
  std::string ignored;
  BenchMain::RunShell("cat " + BenchMain::ShellQuoted(g_left) + " " + BenchMain::ShellQuoted(g_right) + " > /dev/null",
                      &ignored);
  benchmark::RegisterBenchmark("BM_CompareHighlight", BM_CompareHighlight)->Iterations(3)->UseManualTime()->Unit(
      benchmark::kMillisecond);
  int count = int(rest.size());
  benchmark::Initialize(&count, rest.data());
  BenchVerdict::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  if (!g_folder.empty()) std::filesystem::remove_all(g_folder);
  return 0;
}
