// Speed of the text store on big documents: loading (mapping and scanning, or decoding into
// memory), edits at random positions, line lookups and reads of mapped text.
//
// The 100 MB inputs are generated into the private temp folder on first use and deleted at exit.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <random>
#include <string>
#include <unistd.h>

#include "core/buffer/buffer_io.h"
#include "core/buffer/piece_table.h"
#include "core/buffer/undo/undo_history.h"
#include "platform/os/folders.h"

namespace {

namespace DC = Document_Core;

constexpr int64_t kBigBytes = 100 << 20;

// A log-like file: mostly ASCII lines, or (multibyte) lines mixing 2-, 3- and 4-byte characters.
const std::string& BigFile(bool multibyte) {
  static std::string paths[2];
  std::string& path = paths[multibyte];
  if (!path.empty()) return path;
  path = Platform_Folders::EnsurePrivateTempDir() + "/bench_text_store_" + std::to_string(getpid()) +
         (multibyte ? "_utf8.log" : "_ascii.log");
  const std::string ascii = "2026-12-21 16:47:27.123 INFO request id=4711 took 12ms path=/api/items?page=3\n";
  const std::string mixed = "2026-12-21 Grüße Ελληνικά Кириллица 日本語 ✓ 😀 status=ok\r\n";
  std::string block;
  while (block.size() < (1 << 20)) block += multibyte ? mixed : ascii;
  FILE* f = std::fopen(path.c_str(), "wb");
  for (int64_t written = 0; written < kBigBytes; written += int64_t(block.size())) std::fwrite(block.data(), 1, block.size(), f);
  std::fclose(f);
  std::atexit([] {
    for (const std::string& p : paths)
      if (!p.empty()) unlink(p.c_str());
  });
  return path;
}

void BM_MapAndScan(benchmark::State& state) {
  const std::string& path = BigFile(state.range(0) != 0);
  int64_t bytes = 0;
  for (auto _ : state) {
    DC::PieceTable pt;
    DC::InitFromMappedFile(pt, path);
    bytes = pt.map.size;
    benchmark::DoNotOptimize(pt.lineCount);
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * bytes);
}

void BM_LoadIntoMemory(benchmark::State& state) {
  const std::string& path = BigFile(state.range(0) != 0);
  for (auto _ : state) {
    DC::PieceTable pt;
    DC::LoadUtf8File(pt, path);
    benchmark::DoNotOptimize(pt.length);
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * kBigBytes);
}

// One insert and one delete at random places of a mapped 100 MB document; range(1) edits were
// made before timing starts, so the piece list has grown to about 2 x range(1) pieces.
void BM_RandomEdits(benchmark::State& state) {
  DC::PieceTable pt;
  DC::InitFromMappedFile(pt, BigFile(state.range(0) != 0));
  std::mt19937_64 rng(42);
  auto pos = [&] { return int64_t(rng() % uint64_t(DC::GetLength(pt))); };
  for (int64_t i = 0; i < state.range(1); ++i) DC::InsertText(pt, pos(), u"x");
  for (auto _ : state) {
    DC::InsertText(pt, pos(), u"inserted text\n");
    DC::DeleteRange(pt, pos(), 14);
  }
  state.counters["pieces"] = double(pt.pieces.size());
  state.counters["lines"] = double(pt.lineCount);
}

// Typing at one place: each character is an insert right after the previous one.
void BM_TypingRun(benchmark::State& state) {
  DC::PieceTable pt;
  DC::InitFromMappedFile(pt, BigFile(false));
  int64_t at = DC::GetLength(pt) / 2;
  for (auto _ : state) DC::InsertText(pt, at++, u"a");
}

void BM_LineLookup(benchmark::State& state) {
  DC::PieceTable pt;
  DC::InitFromMappedFile(pt, BigFile(state.range(0) != 0));
  std::mt19937_64 rng(7);
  const uint64_t lines = uint64_t(DC::GetLineCount(pt)), len = uint64_t(DC::GetLength(pt));
  for (auto _ : state) {
    benchmark::DoNotOptimize(DC::GetLineStart(pt, int64_t(rng() % lines)));
    benchmark::DoNotOptimize(DC::LineFromPos(pt, int64_t(rng() % len)));
  }
}

// A screenful of lines read at a random place of a mapped file (what painting asks for).
void BM_ReadScreenOfLines(benchmark::State& state) {
  DC::PieceTable pt;
  DC::InitFromMappedFile(pt, BigFile(state.range(0) != 0));
  std::mt19937_64 rng(9);
  const uint64_t lines = uint64_t(DC::GetLineCount(pt)) - 60;
  for (auto _ : state) {
    const int64_t first = int64_t(rng() % lines);
    for (int64_t l = first; l < first + 50; ++l) benchmark::DoNotOptimize(DC::GetLineText(pt, l));
  }
}

void BM_SaveMapped(benchmark::State& state) {
  DC::PieceTable pt;
  DC::InitFromMappedFile(pt, BigFile(true));
  DC::InsertText(pt, DC::GetLength(pt) / 3, u"an edit in the middle\n");
  const std::string out = Platform_Folders::EnsurePrivateTempDir() + "/bench_text_store_saved.log";
  for (auto _ : state) DC::WriteDocumentToFile(pt, out, nullptr);
  unlink(out.c_str());
  state.SetBytesProcessed(int64_t(state.iterations()) * kBigBytes);
}

BENCHMARK(BM_MapAndScan)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadIntoMemory)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RandomEdits)->Args({0, 0})->Args({0, 10000})->Args({1, 0})->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TypingRun)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LineLookup)->Arg(0)->Arg(1);
BENCHMARK(BM_ReadScreenOfLines)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SaveMapped)->Unit(benchmark::kMillisecond);

}  // namespace
