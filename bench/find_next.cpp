// Find Next on a mapped large log, from the top to the only match near its end, beside
// `grep -m1 -F` (with -i for the caseless run) finding that line in the same run, best of 3 each.
//
//   bench_find_next [--file=PATH] [--pattern=TEXT] [--regex=EXPR] [--bytes=N] [benchmark flags]
//
// BM_FindNextMapped/1 matches case, /0 ignores it; BM_FindNextMappedRegex looks for the pattern
// as a regular expression (its last character made ".", or --regex, which must match the
// pattern's line) beside `grep -m1 -E`. Without --file a log of about 1 GiB (or
// --bytes) is generated into a temporary folder, with the pattern (default
// "needle-7f3a9c-QX") on one line near its end, and removed at the end. The file is opened as the
// editor opens a file of that size (a read-only mapped view with its line index), the index is
// left to finish, and then Find Next runs from the caret at the top until the match is selected
// (a plain text's search runs on a worker, whose answer the window's step takes).
//
// Counters: best_ms, grep_best_ms, ratio (best_ms / grep_best_ms), found (1 when the match is the
// line grep printed).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "bench_main.h"

#include "core/document/session/editor_session.h"
#include "core/document/large/large_file_buffer.h"
#include "core/document/large/large_file_session.h"
#include "core/text/text_utf.h"
#include "core/work/background_op.h"
#include "search/editor/find/find_commands.h"
#include "search/editor/find/mapped_find_next.h"
#include "search/editor/results/search_session.h"
#include "search/state/find_texts_state.h"
#include "view/state/caret_state.h"

namespace {

std::string g_file;
std::string g_pattern = "needle-7f3a9c-QX";
std::string g_regex;  // empty: the pattern with its last character made "."
int64_t g_bytes = int64_t(1) << 30;

// Log lines of 60 to 140 bytes; the pattern once, about 1 MiB before the end.
void Generate(const std::string& path) {
  std::printf("generating %s (%lld bytes)\n", path.c_str(), static_cast<long long>(g_bytes));
  static const char* const kWords[] = {"request", "served", "user", "cache", "miss", "retry", "timeout", "worker",
                                       "queued", "done", "failed", "connection", "pool", "ERROR", "INFO", "WARN"};
  uint64_t r = 88172645463325252ull;
  bool placed = false;
  BenchMain::WriteLogOfBytes(path, g_bytes, [&](int64_t line, int64_t written, std::string* buffer) {
    const bool here = !placed && written > g_bytes - (int64_t(1) << 20);
    placed = placed || here;
    BenchMain::AppendWordLogLine(&r, line, kWords, (here ? g_pattern : std::string()) + " ", buffer);
  });
}

// The pattern as a regular expression: its last character any character.
std::string RegexOfPattern() { return g_regex.empty() ? g_pattern.substr(0, g_pattern.size() - 1) + "." : g_regex; }

// The best of three grep runs finding the line; -1 when one does not.
double GrepBestMs(bool matchCase, bool regex) {
  const BenchMain::ToolRuns runs = BenchMain::BestOfThree(
      std::string("LC_ALL=C grep -m1 ") + (regex ? "-E " : "-F ") + (matchCase ? "" : "-i ") + "-- " +
      BenchMain::ShellQuoted(regex ? RegexOfPattern() : g_pattern) + " " + BenchMain::ShellQuoted(g_file));
  return runs.succeeded ? runs.bestMs : -1;
}

void FindNextMapped(benchmark::State& state, bool regex) {
  const bool matchCase = state.range(0) != 0;
  TabContext tab;
  G_ActiveTab = &tab;
  EditorSession* s = CreateEditorSession(&tab);
  tab.activeSession = s;
  if (!OpenLargeFileInSession(s, g_file, 0)) {
    state.SkipWithError("the file could not be mapped");
    return;
  }
  while (!LargeFile_Buffer::IsIndexComplete(s->largeIndex)) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  FindTextsOf(s).SearchText = Utf8ToUtf16(regex ? RegexOfPattern() : g_pattern);
  FindTextsOf(s).matchCase = matchCase ? 1 : 0;
  FindTextsOf(s).regex = regex ? 1 : 0;
  double best = 1e300;
  int found = 0;
  // The step start-up wires (the search tools' registration).
  G_BackgroundStepSlots.stepBackgroundFind = [] { MappedFindNextStep(ActiveSearchSession()); };
  for (auto _ : state) {
    CaretOf(s).caretLine = CaretOf(s).caretColumn = 0;
    CaretOf(s).hasStreamSelection = 0;
    const double start = NowMs();
    found = ExecuteFindNext(s);
    // A plain text is searched on a worker: the window's step (every 16 ms there, every
    // millisecond here) selects the match once it has answered.
    while (IsMappedFindNextRunning() && NowMs() - start < 600000) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
      RunBackgroundOpStep(s);
    }
    best = std::min(best, NowMs() - start);
  }
  const std::u16string line = GetSessionLine(s, CaretOf(s).caretLine);
  found = found && line.find(Utf8ToUtf16(g_pattern)) != std::u16string::npos;
  const double grep = GrepBestMs(matchCase, regex);
  BenchMain::SetBesideGrepCounters(state, best, grep);
  state.counters["found"] = found;
  if (!found) state.SkipWithError("Find Next found nothing: the run measured nothing");
  std::printf("Find Next%s (%s) best %.1f ms, grep -m1 %s%s best %.1f ms, ratio %.2f\n", regex ? " regex" : "",
              matchCase ? "match case" : "ignore case", best, regex ? "-E" : "-F", matchCase ? "" : " -i", grep,
              best / grep);
  DestroyEditorSession(s);
  G_ActiveTab = nullptr;
}
void BM_FindNextMapped(benchmark::State& state) { FindNextMapped(state, false); }
void BM_FindNextMappedRegex(benchmark::State& state) { FindNextMapped(state, true); }
BENCHMARK(BM_FindNextMapped)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_FindNextMappedRegex)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  const BenchMain::Input input(argc, argv, {.folderPrefix = "quorvex-find-next", .generate = Generate},
                               {BenchMain::TextSwitch("--pattern=", &g_pattern),
                                BenchMain::NumberSwitch("--bytes=", &g_bytes),
                                BenchMain::TextSwitch("--regex=", &g_regex)});
  if (!input.Ready()) return 1;
  g_file = input.Path();
  return BenchMain::RunBenchmarks(argc, argv);
}
