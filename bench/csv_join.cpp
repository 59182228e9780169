// Joining two large CSV files: the hash join of the tabular tools (CsvBuildHashJoin, inner, on the
// first columns, both files read as part of it) beside the analytical engine's JOIN over the same
// files, best of 3 each in the same run, on two pairs of files of different row widths.
//
//   bench_csv_join [--left=L --right=R] [--narrow-rows=N] [benchmark flags]
//
// BM_HashJoinFiles/corpus: L and R, or else bench/make-csv-corpus.sh writes 1,200,000 and
// 1,000,000 rows (ids from 1, about 130 and 110 MB) into a temporary folder, removed at the end:
// about 1,000,000 output rows. BM_HashJoinFiles/narrow: two files of 36-byte rows (N and 0.8 N
// rows, N = 2,000,000 by default) written there too: 0.8 N output rows.
// Counters: best_ms, load_ms (reading both files alone), rows, peak_rss_mb (the whole process's
// peak during our join, the worst of the three; start_rss_mb what it held before), files_mb
// (both inputs), peak_over_files (peak_rss_mb / files_mb) beside
// peak_over_files_bound (4), engine_peak_rss_mb (the process's peak during the engine's join),
// engine_best_ms, engine_rows and engine_ratio (ours over the engine's: below 1 is faster). Goals:
// <= 1.0 x the engine, the same rows, peak <= 4 x the files; the program ends with 1 when a peak
// is above the bound or a join gave no rows.
#include <benchmark/benchmark.h>

#include "bench_verdict.h"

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
#include "platform/os/process/process_memory.h"
#include "sql/engine/duckdb_memory.h"
#include "tabular/join/csv_hash_join.h"
#include "tabular/join/csv_table_peek.h"

namespace {

std::string g_folder;

// One pair of files the join is measured on.
struct FilePair {
  std::string left, right;
};
FilePair g_corpus, g_narrow;
constexpr double kPeakOverFilesBound = 4;

// Rows of exactly 36 bytes, "id,a,b,c" of eight digits each; ids 1..rows.
bool WriteNarrowCsv(const std::string& path, int64_t rows) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  std::string chunk = "id,a,b,c\n";
  char line[64];
  for (int64_t i = 1; i <= rows; ++i) {
    std::snprintf(line, sizeof line, "%08lld,%08lld,%08lld,%08lld\n", (long long)i, (long long)(i * 7 % 99999989),
                  (long long)(i * 13 % 99999971), (long long)(i % 100000));
    chunk += line;
    if (chunk.size() > (1u << 20)) {
      std::fwrite(chunk.data(), 1, chunk.size(), f);
      chunk.clear();
    }
  }
  std::fwrite(chunk.data(), 1, chunk.size(), f);
  return std::fclose(f) == 0;
}

using BenchMain::PeakRssMb;
using BenchMain::ResetPeakRss;

// The engine's join, best of 3; the quote dialect the corpus needs when its sniffer refuses the
// quotes inside unquoted fields. *rows gets its row count.
double EngineBestMs(const FilePair& files, int64_t* rows, double* peakMb) {
  const std::string dialects[] = {"", ", header=true, delim=',', quote='', null_padding=true, strict_mode=false"};
  const std::string countFile = g_folder + "/engine_join_count.csv";
  for (const std::string& d : dialects) {
    const std::string from = "FROM read_csv('" + files.left + "'" + d + ") l JOIN read_csv('" + files.right + "'" + d +
                             ") r ON l.id = r.id";
    // Written out as a file of the folder (read back by nobody, removed after the runs).
    const std::string outFile = g_folder + "/engine_join_out.csv";
    const std::string sql = "COPY (SELECT * " + from + ") TO '" + outFile + "' (FORMAT csv)";
    double best = 1e300;
    bool ok = true;
    *peakMb = 1e300;
    for (int i = 0; i < 3 && ok; ++i) {
      std::u16string error;
      ResetPeakRss();
      const double t0 = NowMs();
      ok = DuckDbExecuteInMemory(std::u16string(sql.begin(), sql.end()), &error, nullptr, 0) != 0;
      best = std::min(best, NowMs() - t0);
      *peakMb = std::min(*peakMb, PeakRssMb());
    }
    std::remove(outFile.c_str());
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

void BM_HashJoinFiles(benchmark::State& state, const FilePair* files) {
  CsvTableInfo left, right;
  if (!CsvPeekFile(files->left, &left, 5) || !CsvPeekFile(files->right, &right, 5)) {
    state.SkipWithError("the input files cannot be read");
    return;
  }
  double best = 1e300, peak = 0, start = 0;
  int64_t rows = -1;
  for (auto _ : state) {
    // Each run starts from the same state: what an earlier run or the engine's join freed is
    // given back first, so the peak is this join's and not the allocator's leftovers.
    Platform_Process::ReturnFreedMemory();
    ResetPeakRss();
    start = std::max(start, PeakRssMb());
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
  if (!BenchMain::CheckDidWork(state, rows > 0, "the join gave no rows")) return;
  // Reading both sides alone, for where the time goes.
  double loadMs = 0;
  {
    CsvJoinLines l, r;
    const double t0 = NowMs();
    CsvJoin_LoadFileRows(files->left, l, -1);
    CsvJoin_LoadFileRows(files->right, r, -1);
    loadMs = NowMs() - t0;
  }
  state.counters["load_ms"] = loadMs;
  const double filesMb = double(FileSize(files->left) + FileSize(files->right)) / 1048576.0;
  int64_t engineRows = -1;
  double enginePeak = -1;
  const double engine = EngineBestMs(*files, &engineRows, &enginePeak);
  state.counters["best_ms"] = best;
  state.counters["rows"] = double(rows);
  state.counters["peak_rss_mb"] = peak;
  state.counters["start_rss_mb"] = start;
  state.counters["files_mb"] = filesMb;
  BenchMain::CheckAtMost(state, "peak_over_files", peak / filesMb, kPeakOverFilesBound);
  state.counters["engine_peak_rss_mb"] = enginePeak;
  state.counters["engine_best_ms"] = engine;
  state.counters["engine_rows"] = double(engineRows);
  state.counters["engine_ratio"] = engine > 0 ? best / engine : -1;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<char*> rest;
  int64_t narrowRows = 2000000;
  for (int i = 0; i < argc; ++i) {
    if (std::strncmp(argv[i], "--left=", 7) == 0) g_corpus.left = argv[i] + 7;
    else if (std::strncmp(argv[i], "--right=", 8) == 0) g_corpus.right = argv[i] + 8;
    else if (std::strncmp(argv[i], "--narrow-rows=", 14) == 0) narrowRows = std::max<int64_t>(10, std::atoll(argv[i] + 14));
    else rest.push_back(argv[i]);
  }
  g_folder = MakeTempFolder("quorvex-csv-join");
  if (g_folder.empty()) return 1;
  if (g_corpus.left.empty() || g_corpus.right.empty()) {
    g_corpus = {g_folder + "/csv_100mb.csv", g_folder + "/csv_100mb_join.csv"};
    if (!BenchMain::MakeCsvCorpus(QUORVEX_SOURCE_DIR, g_corpus.left, 1200000) ||
        !BenchMain::MakeCsvCorpus(QUORVEX_SOURCE_DIR, g_corpus.right, 1000000))
      return 1;
  }
  g_narrow = {g_folder + "/narrow_left.csv", g_folder + "/narrow_right.csv"};
  if (!WriteNarrowCsv(g_narrow.left, narrowRows) || !WriteNarrowCsv(g_narrow.right, narrowRows * 4 / 5)) return 1;
  // Into the page cache, for both sides alike.
  std::string ignored;
  for (const FilePair* pair : {&g_corpus, &g_narrow})
    BenchMain::RunShell("cat " + BenchMain::ShellQuoted(pair->left) + " " + BenchMain::ShellQuoted(pair->right) +
                            " > /dev/null",
                        &ignored);
  // The narrow pair first: its bound is the tighter, and nothing an earlier run left is held yet.
  for (const auto& [name, pair] : {std::pair<const char*, const FilePair*>{"BM_HashJoinFiles/narrow", &g_narrow},
                                   {"BM_HashJoinFiles/corpus", &g_corpus}})
    benchmark::RegisterBenchmark(name, BM_HashJoinFiles, pair)->Iterations(3)->UseManualTime()->Unit(
        benchmark::kMillisecond);
  int count = int(rest.size());
  benchmark::Initialize(&count, rest.data());
  BenchVerdict::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::filesystem::remove_all(g_folder);
  return BenchMain::GoalsExitCode();
}
