// Search speed of the regular-expression wrapper over a 100 MB generated log text in memory
// (52M UTF-16 units): literal and pattern searches with and without the JIT, caseless search,
// counting every match, and std::u16string_view::find as the floor. Each search finds its one
// target near the end, so the whole text is scanned. Then the same through the piece table's
// find (chunked plain scan, regular-expression matches over the whole range).
#include "core/text/regex/regex.h"

#include <benchmark/benchmark.h>

#include <string>

#include "core/buffer/buffer_find.h"
#include "core/buffer/piece_table.h"

namespace {

// Built once, on the first call, and shared by the plain find, the regex runs and the piece table,
// so their figures refer to the same characters. Changing a line here can change what the patterns
// below match.
const std::u16string& Text() {
  static const std::u16string text = [] {
    std::u16string t;
    const size_t units = size_t(52) << 20;
    // The loop below overshoots by less than one line (at most 77 units) and the target line adds
    // 74, so 256 spare units keep the string from reallocating.
    t.reserve(units + 256);
    const std::u16string lines[] = {
        u"2026-08-21 10:00:01,123 INFO [worker-7] request id=4711 took 45ms status=200\n",
        u"2026-08-21 10:00:01,124 DEBUG [worker-2] cache hit key=user:1001 size=512\n",
        u"2026-08-21 10:00:01,125 WARN [worker-3] slow query took 912ms rows=12\n",
    };
    for (size_t i = 0; t.size() < units; ++i) t += lines[i % 3];
    // The one line with code=31337, ERROR and a run of six capitals. It comes last, so a forward
    // search passes over all the filler before it matches.
    t += u"2026-08-21 10:00:02,000 ERROR code=31337 after 1200ms [ABCDEF_target_XYZ]\n";
    return t;
  }();
  return text;
}

// Call it after the timing loop, when the iteration count is final. A unit is two bytes, so one
// pass counts as slightly over 104 MiB.
void Bytes(benchmark::State& state) {
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(Text().size() * sizeof(char16_t)));
}

void BM_U16StringFind(benchmark::State& state) {
  const std::u16string_view t = Text();
  for (auto _ : state) benchmark::DoNotOptimize(t.find(u"code=31337"));
  Bytes(state);
}
BENCHMARK(BM_U16StringFind)->Unit(benchmark::kMillisecond);

// The pattern is compiled once, outside the timed loop, so the time is that of matching. The
// benchmark's argument, 1 or 0, goes to the compile call as the JIT switch.
void Search(benchmark::State& state, const char16_t* pattern, uint32_t flags) {
  const int64_t h = RegexCompile(pattern, flags, static_cast<int>(state.range(0)));
  if (!h) {
    state.SkipWithError("pattern does not compile");
    return;
  }
  int64_t pos = 0;
  for (auto _ : state) {
    if (RegexMatchRange(h, Text(), 0, &pos, nullptr) != 1) state.SkipWithError("no match");
    benchmark::DoNotOptimize(pos);
  }
  RegexFree(h);
  Bytes(state);
}

void BM_RegexLiteral(benchmark::State& state) { Search(state, u"code=31337", 0); }
// The text has only the lower-case form, so this matches only through the caseless flag.
void BM_RegexLiteralCaseless(benchmark::State& state) { Search(state, u"CODE=31337", Regex_NoCase); }
void BM_RegexPattern(benchmark::State& state) { Search(state, u"ERROR code=\\d+ after \\d+ms", 0); }
void BM_RegexWordBoundary(benchmark::State& state) { Search(state, u"\\bcode=\\d{5}\\b", 0); }
// INFO, DEBUG, WARN and ERROR are too short for six capitals, which leaves ABCDEF. The greedy \w+
// first takes target_XYZ, then gives back three characters so that XYZ can match.
void BM_RegexClassRun(benchmark::State& state) { Search(state, u"[A-Z]{6}_\\w+XYZ", 0); }
BENCHMARK(BM_RegexLiteral)->ArgName("jit")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RegexLiteralCaseless)->ArgName("jit")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RegexPattern)->ArgName("jit")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RegexWordBoundary)->ArgName("jit")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RegexClassRun)->ArgName("jit")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

// Every match of a frequent pattern, through the iteration (borrowed subject, no copy).
void BM_RegexCountAll(benchmark::State& state) {
  const int64_t h = RegexCompile(u"\\d+ms", 0, static_cast<int>(state.range(0)));
  int64_t n = 0;
  for (auto _ : state) {
    // Reset on each pass, so the counter reports one pass and not the sum. Two of the three filler
    // lines match (45ms, 912ms), and the last line adds 1200ms.
    n = 0;
    RegexBeginMatchBorrowed(h, Text(), 0);
    while (RegexNextMatch(h) == 1) ++n;
    benchmark::DoNotOptimize(n);
  }
  state.counters["matches"] = static_cast<double>(n);
  if (n < 1) state.SkipWithError("the search found no match: the run measured nothing");
  RegexFree(h);
  Bytes(state);
}
BENCHMARK(BM_RegexCountAll)->ArgName("jit")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

// Filled from the same text on first use and kept until the program ends.
Document_Core::PieceTable& Table() {
  static Document_Core::PieceTable* pt = [] {
    auto* t = new Document_Core::PieceTable();
    Document_Core::SetText(*t, Text(), "", 1);
    return t;
  }();
  return *pt;
}

void BM_BufferFindPlain(benchmark::State& state) {
  std::vector<int64_t> found;
  for (auto _ : state) {
    Document_Core::FindInRange(&Table(), u"code=31337", static_cast<int>(state.range(0)), 0, 0, Table().length,
                               found, 0, 0, 0);
    // The vector outlives the iterations, so this check counts on each call replacing the earlier
    // results.
    if (found.size() != 1) state.SkipWithError("wrong count");
  }
  Bytes(state);
}
BENCHMARK(BM_BufferFindPlain)->ArgName("case")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

void BM_BufferFindRegex(benchmark::State& state) {
  std::vector<Document_Core::FindMatch> found;
  for (auto _ : state) {
    // Matches just the last line, as "ERROR code=31337 after 1200ms".
    Document_Core::FindMatches(&Table(), u"ERROR code=\\d+ after \\d+ms", Document_Core::kFindRegex | 1, 0,
                               Table().length, found, 0, 0);
    if (found.size() != 1) state.SkipWithError("wrong count");
  }
  Bytes(state);
}
BENCHMARK(BM_BufferFindRegex)->Unit(benchmark::kMillisecond);

}  // namespace
