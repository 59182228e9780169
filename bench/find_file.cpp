// Find over a whole file the way the editor holds it, for the side-by-side comparison with grep
// (bench/compare-find-grep.sh). The file is $QUORVEX_BENCH_FILE; with QUORVEX_BENCH_MAPPED=1 it
// is mapped (the large-file road: byte search in the mapping, regular expressions line by line),
// otherwise decoded into memory. The literal is $QUORVEX_BENCH_LITERAL, the pattern
// $QUORVEX_BENCH_PATTERN; each benchmark reports the number of matches it found.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "core/buffer/buffer_find.h"
#include "core/buffer/buffer_io.h"
#include "core/text/text_utf.h"

namespace {

const char* Env(const char* name, const char* fallback) {
  const char* v = std::getenv(name);
  return v && *v ? v : fallback;
}

Document_Core::PieceTable* Table() {
  static Document_Core::PieceTable* pt = [] {
    const char* path = std::getenv("QUORVEX_BENCH_FILE");
    if (!path) return static_cast<Document_Core::PieceTable*>(nullptr);
    auto* t = new Document_Core::PieceTable();
    const bool mapped = std::string(Env("QUORVEX_BENCH_MAPPED", "0")) == "1";
    const int ok = mapped ? Document_Core::InitFromMappedFile(*t, path) : Document_Core::LoadUtf8File(*t, path);
    return ok ? t : nullptr;
  }();
  return pt;
}

void BM_FileLiteral(benchmark::State& state) {
  Document_Core::PieceTable* pt = Table();
  if (!pt) {
    state.SkipWithError("set QUORVEX_BENCH_FILE to a readable file");
    return;
  }
  const std::u16string needle = Utf8ToUtf16(Env("QUORVEX_BENCH_LITERAL", "code=31337"));
  std::vector<int64_t> found;
  for (auto _ : state) Document_Core::FindInRange(pt, needle, 1, 0, 0, pt->length, found, 0, 0, 0);
  state.counters["matches"] = static_cast<double>(found.size());
  state.SetBytesProcessed(int64_t(state.iterations()) * pt->length);
}
BENCHMARK(BM_FileLiteral)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_FileRegex(benchmark::State& state) {
  Document_Core::PieceTable* pt = Table();
  if (!pt) {
    state.SkipWithError("set QUORVEX_BENCH_FILE to a readable file");
    return;
  }
  const std::u16string pattern = Utf8ToUtf16(Env("QUORVEX_BENCH_PATTERN", "ERROR code=\\d+ after \\d+ms"));
  std::vector<Document_Core::FindMatch> found;
  for (auto _ : state)
    Document_Core::FindMatches(pt, pattern, Document_Core::kFindRegex | Document_Core::kFindMatchCase, 0, pt->length,
                               found, 0, 0);
  state.counters["matches"] = static_cast<double>(found.size());
  state.SetBytesProcessed(int64_t(state.iterations()) * pt->length);
}
BENCHMARK(BM_FileRegex)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
