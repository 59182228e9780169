// Saving a document: the full road (temp file, fsync, backup rotation, atomic replace) for
// generated log text, and the chunk road (write-ahead log + in-place spans) in a big sparse file,
// whose cost must follow the number of spans, not the file size. Files go to the private temp
// folder (or $QUORVEX_BENCH_DIR) and are removed afterwards.
//
// The crash-recovery autosave of a modified document: the time the GUI thread spends in the
// tick (the copy of the text store the worker writes from) against the whole write of the
// record, beside cp of the written copy (best of 3 each).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fcntl.h>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "bench/bench_main.h"
#include "bench/bench_timing.h"
#include "core/document/large/chunk_wal.h"
#include "core/document/crash_recovery.h"
#include "core/work/background_op.h"
#include "core/document/io/document_save.h"
#include "core/document/session/editor_session.h"
#include "core/buffer/piece_table.h"
#include "platform/os/folders.h"

namespace {

std::string BenchFolder() {
  const char* dir = std::getenv("QUORVEX_BENCH_DIR");
  return dir && *dir ? std::string(dir) : Platform_Folders::EnsurePrivateTempDir();
}

std::u16string LogText(size_t units) {
  const std::u16string line = u"2026-12-21 16:47:27 INFO request id=4711 took 12ms path=/api/items\n";
  std::u16string out;
  out.reserve(units + line.size());
  while (out.size() < units) out += line;
  out.resize(units);
  return out;
}

void BM_FullSave(benchmark::State& state) {
  const std::string path = BenchFolder() + "/bench_full_save.log";
  auto s = std::make_unique<EditorSession>();
  ResetEditorSession(s.get());
  Document_Core::InsertText(s->text, 0, LogText(size_t(state.range(0))));
  for (auto _ : state) {
    SetSessionModified(1, s.get());
    if (!Document_Core::SaveDocumentToPath(s.get(), path)) state.SkipWithError("save failed");
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * state.range(0));
  for (const char* suffix : {"", ".bak", ".bak.prev"}) unlink((path + suffix).c_str());
}

void BM_ChunkSave(benchmark::State& state) {
  const std::string path = BenchFolder() + "/bench_chunk_save.bin";
  const int64_t size = int64_t(1) << 30;  // sparse: takes no room
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0 || ftruncate(fd, size) != 0) state.SkipWithError("no fixture");
  if (fd >= 0) close(fd);
  auto s = std::make_unique<EditorSession>();
  ResetEditorSession(s.get());
  s->path = path;
  s->largeFile.chunkEditingAllowed = 1;
  const std::string zeros(10, '\0'), value = "STATUS=200";
  const int64_t spans = state.range(0);
  for (auto _ : state) {
    for (int64_t i = 0; i < spans; ++i)
      ChunkWalAddChunk(s->largeFile.chunks, (size / spans) * i, 10, reinterpret_cast<const unsigned char*>(zeros.data()),
                       reinterpret_cast<const unsigned char*>(value.data()));
    if (!Document_Core::SaveDocumentToPath(s.get(), path)) state.SkipWithError("save failed");
  }
  state.counters["spans"] = double(spans);
  unlink(path.c_str());
}

void BM_RecoveryAutosave(benchmark::State& state) {
  const std::string folder = BenchFolder() + "/bench_recovery";
  mkdir(folder.c_str(), 0700);
  SetRecoveryFolderOverride(folder);
  static TabContext tab;
  EditorSession* s = CreateEditorSession(&tab);
  Document_Core::InsertText(s->text, 0, LogText(size_t(state.range(0))));
  double tickBest = 1e300, writeBest = 1e300;
  for (auto _ : state) {
    SetSessionModified(1, s);
    ++s->serials.textRevision;
    G_LastRecoveryAutosaveMs = G_ElapsedMsClock() - kRecoveryIntervalMs;
    const double start = NowMs();
    AutoSaveRecoveryTick();
    const double ticked = NowMs();
    FinishRecoveryWrites();
    tickBest = std::min(tickBest, ticked - start);
    writeBest = std::min(writeBest, NowMs() - start);
  }
  const std::string copy = s->recovery.textPath;
  const BenchMain::ToolRuns cp = BenchMain::BestOfThree("cp " + BenchMain::ShellQuoted(copy) + " " +
                                                        BenchMain::ShellQuoted(copy + ".cp"));
  unlink((copy + ".cp").c_str());
  state.counters["tick_ms"] = tickBest;
  state.counters["write_ms"] = writeBest;
  state.counters["cp_ms"] = cp.bestMs;
  state.counters["tick_to_cp"] = cp.bestMs > 0 ? tickBest / cp.bestMs : 0;
  std::printf("autosave of %lld units: the GUI thread %.2f ms, the whole write %.1f ms; cp of the copy %.1f ms "
              "(GUI thread / cp %.3f)\n",
              (long long)state.range(0), tickBest, writeBest, cp.bestMs, cp.bestMs > 0 ? tickBest / cp.bestMs : 0);
  DestroyEditorSession(s);
  SetRecoveryFolderOverride("");
  std::error_code ignored;
  std::filesystem::remove_all(folder, ignored);
}

BENCHMARK(BM_FullSave)->Arg(1 << 20)->Arg(64 << 20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ChunkSave)->Arg(10)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RecoveryAutosave)->Arg(100 << 20)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
