// Highlighting: the background state pass over a big document, the first screen of style runs
// right after a large log opens, and a grammar rule that runs into its match limit.
//
//   bench_highlight [--file=F] [--big=G] [benchmark flags]
//
// BM_HighlightPass: F (default: a generated 100 MB Python-like file) opened as a mapped piece
//   table, language 1, one AdvanceHighlightStates per simulated tick until the pass is done:
//   slices, max_slice_ms, mean_slice_ms, pass_mb_per_s (MB per second spent in slices), completed.
// BM_FirstScreenRuns: G (default: a generated 1 GiB log) as the mapped large-file view, cold
//   GetLineStyleRuns for 60 rows of 200 columns right after the open: first_screen_ms,
//   provider_calls, rows, and small_first_screen_ms for the same on a 10 MB log.
// BM_SlowRuleLine: a 16,384-character line against a rule that hits its match limit.
// Generated files live in a temporary folder that is removed at the end.
#include <benchmark/benchmark.h>

#include "bench_verdict.h"

#include "bench_timing.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "core/buffer/buffer_io.h"
#include "core/document/session/editor_session.h"
#include "core/document/large/large_file_buffer.h"
#include "core/document/large/large_file_session.h"
#include "core/work/background_op.h"
#include "view/highlight/grammar_files.h"
#include "view/highlight/highlight_state.h"
#include "view/highlight/line_tokenizers.h"
#include "view/wiring/view_hooks.h"

namespace {

std::string g_file, g_big, g_small, g_generated;

std::string GeneratedFolder() {
  if (g_generated.empty()) g_generated = MakeTempFolder("quorvex-highlight");
  return g_generated;
}

// About `bytes` of Python-like code: functions, classes, comments, strings and numbers.
std::string MakePythonLike(int64_t bytes) {
  const std::string path = GeneratedFolder() + "/big.py";
  std::ofstream out(path, std::ios::binary);
  const char* block[] = {
      "class Worker%d(Base):\n",
      "    \"\"\"Handles the queue of jobs for shard %d.\"\"\"\n",
      "    def run(self, jobs, limit=%d):\n",
      "        # take at most limit jobs, skip the ones already done\n",
      "        for i, job in enumerate(jobs[:limit]):\n",
      "            if job.state == 'done' or job.id in self.seen:\n",
      "                continue\n",
      "            self.total += job.cost * 1.5e3 + 0x%x\n",
      "            print(f\"job {job.id}: {job.state}\", i)\n",
      "        return self.total\n",
      "\n",
  };
  char line[256];
  int64_t written = 0;
  for (int n = 0; written < bytes; ++n) {
    for (const char* format : block) {
      const int len = std::snprintf(line, sizeof line, format, n);
      out.write(line, len);
      written += len;
    }
  }
  return path;
}

std::string MakeLog(int64_t bytes) {
  const std::string cmd = "bash '" QUORVEX_SOURCE_DIR "/bench/make-big-log.sh' " + std::to_string(bytes) + " '" +
                          GeneratedFolder() + "' > /dev/null";
  if (std::system(cmd.c_str()) != 0) return {};
  return GeneratedFolder() + "/big-" + std::to_string(bytes) + ".log";
}

void BM_HighlightPass(benchmark::State& state) {
  TabContext tab;
  EditorSession* s = CreateEditorSession(&tab);
  if (!s || !Document_Core::InitFromMappedFile(s->text, g_file)) {
    state.SkipWithError("cannot map the file");
    return;
  }
  const double megabytes = double(FileSize(g_file)) / 1e6;
  int64_t slices = 0, completed = 0;
  double maxSlice = 0, totalSlices = 0;
  for (auto _ : state) {
    FreeHighlightState(s);
    SetDocumentLanguage(s, 1);
    HighlightRecord* record = HighlightState(s, false);
    slices = 0;
    maxSlice = totalSlices = 0;
    while (record->pending) {
      const double start = NowMs();
      AdvanceHighlightStates(s);
      const double took = NowMs() - start;
      ++slices;
      totalSlices += took;
      maxSlice = std::max(maxSlice, took);
    }
    completed = record->knownStates == GetSessionLineCount(s) ? 1 : 0;
    state.SetIterationTime(totalSlices / 1000.0);
  }
  state.counters["slices"] = double(slices);
  state.counters["max_slice_ms"] = maxSlice;
  state.counters["mean_slice_ms"] = slices ? totalSlices / double(slices) : 0;
  state.counters["pass_mb_per_s"] = totalSlices > 0 ? megabytes / (totalSlices / 1000.0) : 0;
  state.counters["completed"] = double(completed);
  DestroyEditorSession(s);
}

int64_t g_providerCalls = 0;
HighlightLineProvider g_sessionProvider = nullptr;
int CountingProvider(const void* document, int64_t line, const unsigned char** bytes, int64_t* count) {
  ++g_providerCalls;
  return g_sessionProvider(document, line, bytes, count);
}

// Opens the log as the mapped large-file view and times the cold runs of its first screen.
double FirstScreenMs(const std::string& path, int64_t* calls) {
  TabContext tab;
  EditorSession* s = CreateEditorSession(&tab);
  if (!s || !OpenLargeFileInSession(s, path, 0)) return -1;
  SetDocumentLanguage(s, 5);  // what the open detects for a .log
  g_providerCalls = 0;
  std::vector<StyleRun> runs;
  const double start = NowMs();
  for (int64_t row = 0; row < 60; ++row) GetLineStyleRuns(s, row, 0, 200, runs);
  const double took = NowMs() - start;
  *calls = g_providerCalls;
  DestroyEditorSession(s);
  return took;
}

void BM_FirstScreenRuns(benchmark::State& state) {
  int64_t calls = 0, smallCalls = 0;
  double ms = 0, smallMs = 0;
  for (auto _ : state) {
    ms = FirstScreenMs(g_big, &calls);
    smallMs = FirstScreenMs(g_small, &smallCalls);
    if (ms < 0 || smallMs < 0) {
      state.SkipWithError("cannot open the logs");
      return;
    }
    state.SetIterationTime(ms / 1000.0);
  }
  state.counters["first_screen_ms"] = ms;
  state.counters["small_first_screen_ms"] = smallMs;
  state.counters["provider_calls"] = double(calls);
  state.counters["rows"] = 60;
}

void BM_SlowRuleLine(benchmark::State& state) {
  const std::string folder = GeneratedFolder() + "/grammars";
  mkdir(folder.c_str(), 0700);
  std::ofstream(folder + "/shell.json") << R"({"regex": [{"pattern": "(a+)*b", "token": 301}]})";
  G_GrammarFolder = folder;
  ResetGrammarsForTests();
  LoadGrammar(7);
  std::string line(16381, 'a');
  line += "c b";
  std::vector<StyleRun> runs;
  for (auto _ : state) {
    const double start = NowMs();
    TokenizeLine(FindGrammar(7), reinterpret_cast<const unsigned char*>(line.data()), int64_t(line.size()), runs);
    state.SetIterationTime((NowMs() - start) / 1000.0);
    FindGrammar(7)->rules[0].slowLines = 0;  // keep the rule on for the next round
  }
  ResetGrammarsForTests();
  G_GrammarFolder.clear();
}

}  // namespace

BENCHMARK(BM_HighlightPass)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
BENCHMARK(BM_FirstScreenRuns)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
BENCHMARK(BM_SlowRuleLine)->Unit(benchmark::kMillisecond)->UseManualTime();

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], "--file=", 7) == 0) g_file = argv[i] + 7;
    if (std::strncmp(argv[i], "--big=", 6) == 0) g_big = argv[i] + 6;
  }
  RegisterViewHooks();
  G_GrammarFolder = QUORVEX_SOURCE_DIR "/data/grammars";
  g_sessionProvider = GetHighlightLineProvider();
  SetHighlightLineProvider(CountingProvider);
  if (g_file.empty()) g_file = MakePythonLike(100'000'000);
  if (g_big.empty()) g_big = MakeLog(int64_t(1) << 30);
  g_small = MakeLog(10 << 20);
  benchmark::Initialize(&argc, argv);
  BenchVerdict::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  if (!g_generated.empty()) {
    const std::string cmd = "rm -rf '" + g_generated + "'";
    if (std::system(cmd.c_str()) != 0) std::fprintf(stderr, "could not remove %s\n", g_generated.c_str());
  }
  return 0;
}
