// Replace All over a large mapped CSV, and its Undo: the time and the peak memory (resident set)
// as a multiple of the file's size. The edits become a new piece list (core/buffer/span_replace.h),
// so the peak is the mapped file, the match list and the pieces, not copies of the text.
//
// One run per process (the peak only grows), of the file named by --file= (replacing --find= by
// --replace=, "pending" by "waiting" by default) or of a 64 MiB CSV made in the temp folder.
// compare-replace-all-sed.sh runs it beside sed on the same file. A run that replaced nothing
// fails.
#include <benchmark/benchmark.h>

#include "bench_main.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

#include "core/buffer/buffer_find.h"
#include "core/buffer/buffer_io.h"
#include "core/buffer/piece_table.h"
#include "core/buffer/undo/undo_history.h"
#include "core/text/text_utf.h"
#include "platform/os/folders.h"

namespace {

std::string g_file, g_find = "pending", g_replace = "waiting";

std::string MakeCsv(size_t bytes) {
  const std::string path = Platform_Folders::EnsurePrivateTempDir() + "/bench_replace_all.csv";
  std::ofstream out(path, std::ios::binary);
  const char* const states[] = {"ok", "pending", "failed", "refunded"};
  char line[160];
  out << "id,customer,status,amount,region\n";
  for (size_t written = 0, n = 0; written < bytes; ++n) {
    const int len = std::snprintf(line, sizeof line, "%zu,%zu,%s,%zu.%02zu,eu-west-%zu\n", n, 100000 + n * 7919 % 900000,
                                  states[n % 4], n * 37 % 10000, n % 100, n % 3);
    out.write(line, len);
    written += size_t(len);
  }
  return path;
}

double Seconds(std::chrono::steady_clock::time_point from) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - from).count();
}

void BM_ReplaceAllAndUndoPeak(benchmark::State& state) {
  const bool made = g_file.empty();
  const std::string path = made ? MakeCsv(size_t(64) << 20) : g_file;
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  const int64_t size = int64_t(in.tellg());
  const double beforeMb = BenchMain::PeakRssMb();
  int64_t replaced = 0;
  double replaceSeconds = 0, undoSeconds = 0;
  for (auto _ : state) {
    Document_Core::PieceTable pt;
    if (!Document_Core::InitFromMappedFile(pt, path)) {
      state.SkipWithError("the file could not be mapped");
      break;
    }
    const auto start = std::chrono::steady_clock::now();
    Document_Core::ReplaceAllEx(&pt, Utf8ToUtf16(g_find), Utf8ToUtf16(g_replace), Document_Core::kFindMatchCase, 0,
                                Document_Core::GetLength(pt), &replaced);
    replaceSeconds = Seconds(start);
    const auto undoStart = std::chrono::steady_clock::now();
    Document_Core::Undo(pt);
    undoSeconds = Seconds(undoStart);
  }
  if (replaced <= 0) state.SkipWithError("nothing was replaced");
  const double peakMb = BenchMain::PeakRssMb();
  const double bytesPerMb = 1048576.0;
  state.counters["file_mb"] = double(size) / 1048576.0;
  state.counters["replaced"] = double(replaced);
  state.counters["replace_s"] = replaceSeconds;
  state.counters["undo_s"] = undoSeconds;
  state.counters["peak_rss_mb"] = peakMb;
  state.counters["peak_rss_over_file_size"] = size > 0 ? peakMb * bytesPerMb / double(size) : 0.0;
  state.counters["growth_over_file_size"] = size > 0 ? (peakMb - beforeMb) * bytesPerMb / double(size) : 0.0;
  if (made) std::remove(path.c_str());
}
BENCHMARK(BM_ReplaceAllAndUndoPeak)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], "--file=", 7) == 0) g_file = argv[i] + 7;
    if (std::strncmp(argv[i], "--find=", 7) == 0) g_find = argv[i] + 7;
    if (std::strncmp(argv[i], "--replace=", 10) == 0) g_replace = argv[i] + 10;
  }
  benchmark::Initialize(&argc, argv);
  BenchVerdict::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
