// Peak memory of opening a whole file into a tab: the text is decoded once and moved into the
// piece table, so the peak is the file's bytes plus one decoded copy (about 3 x the file for
// ASCII text, whose UTF-16 copy is twice its size), never a second decoded copy.
//
// One open per process (the peak resident set only grows), of the file named by --file= or of a
// 64 MiB log made in the temp folder. Prints peak_rss_over_file_size; compare-open-memory.sh
// runs it beside vim on the same file.
#include <benchmark/benchmark.h>

#include "bench_verdict.h"

#include <sys/resource.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>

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

int64_t PeakResidentBytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return int64_t(usage.ru_maxrss) * 1024;
}

void BM_OpenWholeFilePeak(benchmark::State& state) {
  const bool made = g_file.empty();
  const std::string path = made ? MakeLog(size_t(64) << 20) : g_file;
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  const int64_t size = int64_t(in.tellg());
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
  const int64_t peak = PeakResidentBytes() - before;
  state.counters["file_mb"] = double(size) / 1048576.0;
  state.counters["peak_rss_mb"] = double(peak) / 1048576.0;
  state.counters["peak_rss_over_file_size"] = size > 0 ? double(peak) / double(size) : 0.0;
  if (made) std::remove(path.c_str());
}
BENCHMARK(BM_OpenWholeFilePeak)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i)
    if (std::strncmp(argv[i], "--file=", 7) == 0) g_file = argv[i] + 7;
  benchmark::Initialize(&argc, argv);
  BenchVerdict::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
