// Saving a document: the full road (temp file, fsync, backup rotation, atomic replace) for
// generated log text, and the chunk road (write-ahead log + in-place spans) in a big sparse file,
// whose cost must follow the number of spans, not the file size. Files go to the private temp
// folder (or $QUORVEX_BENCH_DIR) and are removed afterwards.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fcntl.h>
#include <memory>
#include <string>
#include <unistd.h>

#include "core/document/chunk_wal.h"
#include "core/document/document_save.h"
#include "core/document/editor_session.h"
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

BENCHMARK(BM_FullSave)->Arg(1 << 20)->Arg(64 << 20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ChunkSave)->Arg(10)->Arg(1000)->Unit(benchmark::kMillisecond);

}  // namespace
