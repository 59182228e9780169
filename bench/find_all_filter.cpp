// Find All and the line filter on a mapped large log, as the editor runs them: time-sliced steps
// on the 16 ms timer with the scans of the mapped bytes on worker threads, beside `grep -c -F`
// (-ci for the caseless run) counting the matching lines of the same file, best of 3 each.
//
//   bench_find_all_filter [--file=PATH] [--pattern=TEXT] [--bytes=N] [benchmark flags]
//
// BM_FindAllMapped/1 and BM_LineFilterMapped/1 match case, /0 ignore it. The file is opened as the
// editor opens a file of that size (a read-only mapped view, its line index left to finish);
// BM_FindAllEditable opens it as an editable tab, as the time-sliced open of a file below the
// view's threshold leaves it (mapped, scanned, one piece). Find
// All starts from a small editable tab with the scope All Tabs; the filter is switched on in the
// mapped tab. Each run is timed from its start call to its finish, the background step and the
// worker events driven every 16 ms as the main loop does. Without --file a log of about 1 GiB (or
// --bytes) is generated into a temporary folder and removed at the end.
//
// Counters: matches (Find All's results), visible (the filter's lines), max_step_ms (the longest
// step on the GUI thread, Find All's start call among them), best_ms, grep_best_ms, grep_lines,
// ratio (best_ms / grep_best_ms).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

#include "bench_main.h"

#include "core/buffer/buffer_io.h"
#include "core/document/session/editor_session.h"
#include "core/document/large/large_file_buffer.h"
#include "core/document/large/large_file_session.h"
#include "core/document/background/worker_events.h"
#include "core/text/text_utf.h"
#include "core/work/background_op.h"
#include "search/editor/results/find_all.h"
#include "search/editor/filter/line_filter.h"
#include "search/editor/results/search_registration.h"
#include "search/editor/results/search_results.h"
#include "view/find/find_scope.h"
#include "search/state/line_filter_state.h"
#include "search/state/find_texts_state.h"

namespace {

std::string g_file;
std::string g_pattern = "ERROR";
int64_t g_bytes = int64_t(1) << 30;

void Generate(const std::string& path) {
  std::printf("generating %s (%lld bytes)\n", path.c_str(), static_cast<long long>(g_bytes));
  uint64_t r = 88172645463325252ull;
  BenchMain::WriteLogOfBytes(path, g_bytes, [&](int64_t line, int64_t, std::string* buffer) {
    BenchMain::AppendWordLogLine(&r, line, BenchMain::kLogWords, "", buffer);
  });
}

// grep's count of the matching lines, best of 3.
BenchMain::ToolRuns GrepRuns(bool matchCase) {
  return BenchMain::BestOfThree(std::string("LC_ALL=C grep -c -F ") + (matchCase ? "" : "-i ") + "-- " +
                                BenchMain::ShellQuoted(g_pattern) + " " + BenchMain::ShellQuoted(g_file));
}

// The editor's timer: one background step every 16 ms until nothing runs; answers the longest.
double DriveSteps(EditorSession* active) {
  double longest = 0;
  double next = NowMs();
  while (IsBackgroundOpRunning()) {
    const double t = NowMs();
    RunBackgroundOpStep(active);
    DispatchPendingEvents();
    longest = std::max(longest, NowMs() - t);
    next += 16;
    const double wait = next - NowMs();
    if (wait > 0) std::this_thread::sleep_for(std::chrono::microseconds(int64_t(wait * 1000)));
  }
  return longest;
}

struct Tabs {
  TabContext tab;
  EditorSession* small = nullptr;
  EditorSession* big = nullptr;
  // editable: the big tab holds the document a time-sliced open installs (the file mapped and
  // scanned, one piece, editable) instead of the read-only mapped view.
  bool Open(bool matchCase, bool editable = false) {
    G_ActiveTab = &tab;
    RegisterSearchTools();
    small = CreateEditorSession(&tab);
    big = CreateEditorSession(&tab);
    if (editable) {
      if (!Document_Core::InitFromMappedFile(big->text, g_file)) return false;
      big->path = g_file;
    } else {
      if (!OpenLargeFileInSession(big, g_file, 0)) return false;
      // Waits without the index's lock, so the indexing thread can append what it finds.
      while (!LargeFile_Buffer::IsIndexComplete(big->largeIndex))
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    for (EditorSession* s : {small, big}) {
      FindTextsOf(s).SearchText = Utf8ToUtf16(g_pattern);
      FindTextsOf(s).matchCase = matchCase ? 1 : 0;
    }
    return true;
  }
  ~Tabs() {
    DestroyEditorSession(small);
    DestroyEditorSession(big);
    G_ActiveTab = nullptr;
  }
};

void Report(benchmark::State& state, const char* what, bool matchCase, double best, double longest) {
  const BenchMain::ToolRuns grepRuns = GrepRuns(matchCase);
  const double grep = grepRuns.bestMs;
  const long long lines = grepRuns.count;
  BenchMain::SetBesideGrepCounters(state, best, grep);
  state.counters["grep_lines"] = double(lines);
  state.counters["max_step_ms"] = longest;
  std::printf("%s (%s) best %.1f ms, grep -c -F%s best %.1f ms (%lld lines), ratio %.2f, longest step %.1f ms\n", what,
              matchCase ? "match case" : "ignore case", best, matchCase ? "" : "i", grep, lines,
              best / grep, longest);
}

void FindAll(benchmark::State& state, bool editable) {
  const bool matchCase = state.range(0) != 0;
  Tabs t;
  if (!t.Open(matchCase, editable)) return state.SkipWithError("the file could not be mapped");
  G_FindScope = kFindInAllTabs;
  double best = 1e300, longest = 0;
  for (auto _ : state) {
    t.tab.activeSession = t.small;
    // The last run's million results are freed on a helper thread: let it finish first.
    std::this_thread::sleep_for(std::chrono::seconds(2));
    const double start = NowMs();
    if (!FindAllMatches(t.small, 1)) return state.SkipWithError("Find All did not start");
    longest = std::max(longest, NowMs() - start);  // the start (the last run's results let go) is a step too
    longest = std::max(longest, DriveSteps(t.small));
    best = std::min(best, NowMs() - start);
  }
  state.counters["matches"] = double(std::max<int64_t>(FindAllMatchesFound(), int64_t(G_SearchResults.size())));
  if (state.counters["matches"] == 0) state.SkipWithError("Find All found no match: the run measured nothing");
  Report(state, editable ? "Find All (editable tab)" : "Find All", matchCase, best, longest);
  G_FindScope = kFindInDocument;
}

void BM_FindAllMapped(benchmark::State& state) { FindAll(state, false); }
BENCHMARK(BM_FindAllMapped)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
void BM_FindAllEditable(benchmark::State& state) { FindAll(state, true); }
BENCHMARK(BM_FindAllEditable)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_LineFilterMapped(benchmark::State& state) {
  const bool matchCase = state.range(0) != 0;
  Tabs t;
  if (!t.Open(matchCase)) return state.SkipWithError("the file could not be mapped");
  t.tab.activeSession = t.big;
  double best = 1e300, longest = 0;
  for (auto _ : state) {
    SetFilterAsYouType(t.big, 0);
    const double start = NowMs();
    SetFilterAsYouType(t.big, 1);
    longest = std::max(longest, DriveSteps(t.big));
    best = std::min(best, NowMs() - start);
  }
  state.counters["visible"] = double(LineFilterOf(t.big).visibleCount);
  Report(state, "Line filter", matchCase, best, longest);
  SetFilterAsYouType(t.big, 0);
}
BENCHMARK(BM_LineFilterMapped)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  const BenchMain::Input input(argc, argv, {.folderPrefix = "quorvex-find-all", .generate = Generate},
                               {BenchMain::TextSwitch("--pattern=", &g_pattern),
                                BenchMain::NumberSwitch("--bytes=", &g_bytes)});
  if (!input.Ready()) return 1;
  g_file = input.Path();
  return BenchMain::RunBenchmarks(argc, argv);
}
