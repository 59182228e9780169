// Opening a file into a tab through the real open road.
//
// BM_OpenWholeFilePeak: the peak memory of a whole-file open: the text is decoded once and moved
// into the piece table, so the peak is the file's bytes plus one decoded copy (about 3 x the file
// for ASCII text, whose UTF-16 copy is twice its size), never a second decoded copy. One open,
// of the file named by --file= or of a 64 MiB log made in the temp folder; the peak is counted
// from the open's start. Prints peak_rss_over_file_size; compare-open-memory.sh runs it beside
// vim on the same file.
//
// BM_OpenBzip2Log: the open of a bzip2-compressed log of about 64 MiB (made in the temp folder,
// compressed by bzip2, removed at the end) beside `bzip2 -dc f.bz2 | cat` into a pipe, best of 3
// each; the ratio is ours over bzip2's. A run whose decompressed copy is not the whole log fails.
#include <benchmark/benchmark.h>

#include "bench_main.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "core/document/io/compressed_open.h"
#include "core/document/io/document_open.h"
#include "core/document/session/editor_session.h"
#include "platform/os/folders.h"
#include "platform/os/process/process_memory.h"

namespace {

std::string g_file;

std::string MakeLog(size_t bytes) {
  const std::string path = Platform_Folders::EnsurePrivateTempDir() + "/bench_open_peak.log";
  std::ofstream out(path, std::ios::binary);
  char line[128];
  for (size_t written = 0, n = 0; written < bytes; ++n) {
    const int len = std::snprintf(line, sizeof line, "2026-12-21 16:47:%02zu INFO worker-%zu served request %zu in 12ms\n",
                                  n % 60, n % 16, n);
    out.write(line, len);
    written += size_t(len);
  }
  return path;
}

void BM_OpenWholeFilePeak(benchmark::State& state) {
  const bool made = g_file.empty();
  const std::string path = made ? MakeLog(size_t(64) << 20) : g_file;
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  const int64_t size = int64_t(in.tellg());
  BenchMain::ResetPeakRss();  // another benchmark's open before this one is not counted
  const int64_t before = Platform_Process::GetProcessMemoryUsage();
  for (auto _ : state) {
    auto session = std::make_unique<EditorSession>();
    ResetEditorSession(session.get());
    if (!Document_Core::LoadDocumentFromPathWithEncoding(session.get(), path, 0)) {
      state.SkipWithError("the file could not be opened");
      break;
    }
    FreeEditorSession(session.release());
  }
  const int64_t peak = int64_t(BenchMain::PeakRssMb() * 1048576.0) - before;
  state.counters["file_mb"] = double(size) / 1048576.0;
  state.counters["peak_rss_mb"] = double(peak) / 1048576.0;
  state.counters["peak_rss_over_file_size"] = size > 0 ? double(peak) / double(size) : 0.0;
  if (made) std::remove(path.c_str());
}
BENCHMARK(BM_OpenWholeFilePeak)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_OpenBzip2Log(benchmark::State& state) {
  const std::string folder = MakeTempFolder("quorvex-open-bz2");
  if (folder.empty()) return state.SkipWithError("no temporary folder");
  const std::string log = folder + "/app.log", compressed = log + ".bz2";
  BenchMain::WriteVaryingLog(log, int64_t(64) << 20);
  const int64_t logBytes = FileSize(log);
  std::string said;
  if (BenchMain::RunShell("bzip2 -k " + BenchMain::ShellQuoted(log) + " 2>&1", &said) != 0 ||
      FileSize(compressed) <= 0) {
    std::filesystem::remove_all(folder);
    while (!said.empty() && (said.back() == '\n' || said.back() == ' ')) said.pop_back();
    return state.SkipWithError(("bzip2 could not compress the log: " + said).c_str());
  }
  std::filesystem::remove(log);
  double best = 1e300;
  int64_t read = 0;
  for (auto _ : state) {
    auto session = std::make_unique<EditorSession>();
    ResetEditorSession(session.get());
    const double start = NowMs();
    const int opened = Document_Core::LoadDocumentFromPathWithEncoding(session.get(), compressed, 0);
    best = std::min(best, NowMs() - start);
    read = opened ? FileSize(session->source.tempDecompressedPath) : 0;
    FreeEditorSession(session.release());
    if (read != logBytes) break;
  }
  const BenchMain::ToolRuns bzip2 = BenchMain::BestOfThree("bzip2 -dc " + BenchMain::ShellQuoted(compressed) + " | cat");
  std::filesystem::remove_all(folder);
  state.counters["log_mb"] = double(logBytes) / 1048576.0;
  state.counters["best_ms"] = best;
  state.counters["bzip2_best_ms"] = bzip2.bestMs;
  state.counters["ratio"] = best / bzip2.bestMs;
  std::printf("open of a .bz2 log (%.1f MiB): best %.1f ms, bzip2 -dc | cat best %.1f ms, ratio %.2f\n",
              double(logBytes) / 1048576.0, best, bzip2.bestMs, best / bzip2.bestMs);
  if (read != logBytes)
    return state.SkipWithError(("the open read " + std::to_string(read) + " of the log's " + std::to_string(logBytes) +
                                " bytes")
                                   .c_str());
  if (!bzip2.succeeded || bzip2.bestMs <= 0) state.SkipWithError("bzip2 -dc failed");
}
BENCHMARK(BM_OpenBzip2Log)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i)
    if (std::strncmp(argv[i], "--file=", 7) == 0) g_file = argv[i] + 7;
  benchmark::Initialize(&argc, argv);
  BenchVerdict::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
