// Joining two large CSV files: the hash join of the tabular tools (CsvBuildHashJoin, inner, on the
// first columns, both files read as part of it) beside the analytical engine's JOIN over the same
// files, best of 3 each in the same run.
//
//   bench_csv_join [--left=L --right=R] [benchmark flags]
//
// Without the files bench/make-csv-corpus.sh writes 1,200,000 and 1,000,000 rows (ids from 1,
// about 130 and 110 MB) into a temporary folder, removed at the end: about 1,000,000 output rows.
// Counters: best_ms, load_ms (reading both files alone), rows, peak_rss_mb (the process's peak during our join), files_mb (both
// inputs), peak_over_files, engine_best_ms, engine_rows and engine_ratio (ours over the engine's:
// below 1 is faster). Goals: <= 1.0 x the engine, the same rows, peak <= 4 x the files.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine_library.h"
#include "bench_main.h"
#include "sql/engine/duckdb_memory.h"
#include "tabular/join/csv_hash_join.h"
#include "tabular/join/csv_table_peek.h"

namespace {

std::string g_left, g_right, g_folder;

double PeakRssMb() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmHWM:", 0) == 0) return std::atof(line.c_str() + 6) / 1024.0;
  return 0;
}
void ResetPeakRss() { std::ofstream("/proc/self/clear_refs") << "5"; }

// The engine's join, best of 3; the quote dialect the corpus needs when its sniffer refuses the
// quotes inside unquoted fields. *rows gets its row count.
double EngineBestMs(int64_t* rows) {
  const std::string dialects[] = {"", ", header=true, delim=',', quote='', null_padding=true, strict_mode=false"};
  const std::string countFile = g_folder.empty() ? BenchMain::EngineSinkPath() : g_folder + "/engine_join_count.csv";
  for (const std::string& d : dialects) {
    const std::string from = "FROM read_csv('" + g_left + "'" + d + ") l JOIN read_csv('" + g_right + "'" + d +
                             ") r ON l.id = r.id";
    const std::string sql = "COPY (SELECT * " + from + ") TO '" + BenchMain::EngineSinkPath() + "' (FORMAT csv)";
    double best = 1e300;
    bool ok = true;
    for (int i = 0; i < 3 && ok; ++i) {
      std::u16string error;
      const double t0 = NowMs();
      ok = DuckDbExecuteInMemory(std::u16string(sql.begin(), sql.end()), &error, nullptr, 0) != 0;
      best = std::min(best, NowMs() - t0);
    }
    if (!ok) continue;
    const std::string count = "COPY (SELECT count(*) " + from + ") TO '" + countFile + "' (FORMAT csv, HEADER false)";
    std::u16string error;
    *rows = -1;
    if (DuckDbExecuteInMemory(std::u16string(count.begin(), count.end()), &error, nullptr, 0)) {
      std::ifstream in(countFile);
      in >> *rows;
    }
    std::remove(countFile.c_str());
    return best;
  }
  return -1;
}

void BM_HashJoinFiles(benchmark::State& state) {
  CsvTableInfo left, right;
  if (!CsvPeekFile(g_left, &left, 5) || !CsvPeekFile(g_right, &right, 5)) {
    state.SkipWithError("the input files cannot be read");
    return;
  }
  double best = 1e300, peak = 0;
  int64_t rows = -1;
  for (auto _ : state) {
    ResetPeakRss();
    const double t0 = NowMs();
    {
      CsvJoinResult result;
      CsvBuildHashJoin(&left, 0, &right, 0, CsvJoin_Inner, &result, 0, nullptr, kCsvJoinMaxRows);
      rows = result.ok ? result.rowCount : -result.errorCode;
      peak = std::max(peak, PeakRssMb());
    }
    const double ms = NowMs() - t0;
    state.SetIterationTime(ms / 1000.0);
    best = std::min(best, ms);
  }
  // Reading both sides alone, for where the time goes.
  double loadMs = 0;
  {
    CsvJoinLines l, r;
    const double t0 = NowMs();
    CsvJoin_LoadFileRows(g_left, l, -1);
    CsvJoin_LoadFileRows(g_right, r, -1);
    loadMs = NowMs() - t0;
  }
  state.counters["load_ms"] = loadMs;
  const double filesMb = double(FileSize(g_left) + FileSize(g_right)) / 1048576.0;
  int64_t engineRows = -1;
  const double engine = EngineBestMs(&engineRows);
  state.counters["best_ms"] = best;
  state.counters["rows"] = double(rows);
  state.counters["peak_rss_mb"] = peak;
  state.counters["files_mb"] = filesMb;
  state.counters["peak_over_files"] = peak / filesMb;
  state.counters["engine_best_ms"] = engine;
  state.counters["engine_rows"] = double(engineRows);
  state.counters["engine_ratio"] = engine > 0 ? best / engine : -1;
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
    g_folder = MakeTempFolder("quorvex-csv-join");
    g_left = g_folder + "/csv_100mb.csv";
    g_right = g_folder + "/csv_100mb_join.csv";
    if (!BenchMain::MakeCsvCorpus(QUORVEX_SOURCE_DIR, g_left, 1200000) ||
        !BenchMain::MakeCsvCorpus(QUORVEX_SOURCE_DIR, g_right, 1000000))
      return 1;
  }
  // Into the page cache, for both sides alike.
  std::string ignored;
  BenchMain::RunShell("cat " + BenchMain::ShellQuoted(g_left) + " " + BenchMain::ShellQuoted(g_right) + " > /dev/null",
                      &ignored);
  benchmark::RegisterBenchmark("BM_HashJoinFiles", BM_HashJoinFiles)->Iterations(3)->UseManualTime()->Unit(
      benchmark::kMillisecond);
  int count = int(rest.size());
  benchmark::Initialize(&count, rest.data());
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  if (!g_folder.empty()) std::filesystem::remove_all(g_folder);
  return 0;
}
