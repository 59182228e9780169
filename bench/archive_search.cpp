// Searching inside one compressed file the way Find in Files does (Platform_Archive::Scan), for
// the side-by-side comparison with `<tool> -dc | grep -c` (bench/compare-archive-grep.sh). The
// file is $QUORVEX_BENCH_FILE, the pattern $QUORVEX_BENCH_PATTERN with the find flags in
// $QUORVEX_BENCH_FLAGS (1 match case, 2 whole word, 4 regular expression). Each run reports the
// number of matching lines, which is what grep -c counts, in its label ("lines=N").
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "core/archive/archive_search.h"
#include "core/text/text_utf.h"

namespace {

const char* Env(const char* name, const char* fallback) {
  const char* v = std::getenv(name);
  return v && *v ? v : fallback;
}

struct Count {
  int64_t lines = 0;
  int64_t lastLine = -1;
  std::u16string lastEntry;  // a zip's entries count their lines each from 1
};

int OnMatch(void* user, const std::u16string& entry, int64_t line, int64_t, const std::u16string&, int64_t, int64_t) {
  auto* c = static_cast<Count*>(user);
  if (line != c->lastLine || entry != c->lastEntry) {
    ++c->lines;
    c->lastLine = line;
    c->lastEntry = entry;
  }
  return 1;
}

void BM_ArchiveScan(benchmark::State& state) {
  const char* path = std::getenv("QUORVEX_BENCH_FILE");
  if (!path) {
    state.SkipWithError("set QUORVEX_BENCH_FILE to a compressed file");
    return;
  }
  const std::u16string pattern = Utf8ToUtf16(Env("QUORVEX_BENCH_PATTERN", "ERROR"));
  const int64_t flags = std::atoll(Env("QUORVEX_BENCH_FLAGS", "1"));
  Count count;
  for (auto _ : state) {
    count = Count{};
    const int rc = Platform_Archive::Scan(path, pattern, flags, u"", OnMatch, &count);
    if (rc != Platform_Archive::kScanDone) state.SkipWithError("the scan failed");
  }
  state.SetLabel("lines=" + std::to_string(count.lines));  // exact: counters are printed rounded
}
BENCHMARK(BM_ArchiveScan)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);

}  // namespace
