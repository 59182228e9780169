// Find over a whole file the way the editor holds a big one, for the side-by-side comparison with
// grep and ripgrep (bench/compare-find-grep.sh). The file is $QUORVEX_BENCH_FILE, mapped
// (InitFromMappedFile), or decoded into memory with QUORVEX_BENCH_MAPPED=0. The searches are the
// lines of $QUORVEX_BENCH_CASES, each "name<TAB>find flags<TAB>pattern" (flags: 1 match case,
// 2 whole word, 4 regular expression). For each search two benchmarks run:
//   BM_FindAll/<name>     every match as {position, length} (FindMatches without a limit);
//   BM_CountLines/<name>  the number of lines holding a match (Find All, then the lines of the
//                         matches), what grep -c counts.
// The label gives the number of matches and of lines ("matches=N lines=M").
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fstream>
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
    const bool mapped = std::string(Env("QUORVEX_BENCH_MAPPED", "1")) == "1";
    const int ok = mapped ? Document_Core::InitFromMappedFile(*t, path) : Document_Core::LoadUtf8File(*t, path);
    return ok ? t : nullptr;
  }();
  return pt;
}

struct Case {
  std::u16string pattern;
  int64_t flags = 0;
};

int64_t LinesOf(Document_Core::PieceTable& pt, const std::vector<Document_Core::FindMatch>& matches) {
  int64_t lines = 0, last = -1;
  for (const Document_Core::FindMatch& m : matches) {
    const int64_t line = Document_Core::LineFromPos(pt, m.position);
    if (line != last) ++lines;
    last = line;
  }
  return lines;
}

void Run(benchmark::State& state, const Case& c, bool countLines) {
  Document_Core::PieceTable* pt = Table();
  if (!pt) {
    state.SkipWithError("set QUORVEX_BENCH_FILE to a readable file");
    return;
  }
  std::vector<Document_Core::FindMatch> found;
  int64_t rc = 0, lines = 0;
  for (auto _ : state) {
    rc = Document_Core::FindMatches(pt, c.pattern, c.flags, 0, pt->length, found, 0, 0);
    if (countLines) lines = LinesOf(*pt, found);
  }
  if (rc < 0) state.SkipWithError("the search failed");
  // In the label: counters are printed rounded to six digits.
  state.SetLabel("matches=" + std::to_string(found.size()) +
                 " lines=" + std::to_string(countLines ? lines : LinesOf(*pt, found)));
}

// The searches of $QUORVEX_BENCH_CASES, registered before main() runs.
const bool registered = [] {
  std::ifstream in(Env("QUORVEX_BENCH_CASES", ""));
  std::string line;
  while (std::getline(in, line)) {
    const size_t a = line.find('\t'), b = line.find('\t', a == std::string::npos ? a : a + 1);
    if (a == std::string::npos || b == std::string::npos) continue;
    const std::string name = line.substr(0, a);
    const Case c{Utf8ToUtf16(line.substr(b + 1)), std::atoll(line.substr(a + 1, b - a - 1).c_str())};
    benchmark::RegisterBenchmark(("BM_FindAll/" + name).c_str(), [c](benchmark::State& s) { Run(s, c, false); })
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1)
        ->Repetitions(3);
    benchmark::RegisterBenchmark(("BM_CountLines/" + name).c_str(), [c](benchmark::State& s) { Run(s, c, true); })
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1)
        ->Repetitions(3);
  }
  return true;
}();

}  // namespace
