// Display rows under word wrap over a big text: the cold row count, and one edit's step.
//
//   bench_view_rows [--file=F] [benchmark flags]
//
// F (default: a generated 30 MB text of prose lines, some longer than a row) is loaded into a
// session. BM_WrapRowCount: a cold GetDisplayLineCount at wrap mode 1, 120 columns.
// BM_WrapEditRowCount: a one-character insert at a random line, its lines handed to the row
// counts, then the count and the caret's row. bench/compare-wrap-fold.sh runs `fold -s -w 120`
// beside it.
#include <benchmark/benchmark.h>

#include "bench_verdict.h"

#include "bench_timing.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>
#include <string>
#include <unistd.h>

#include "core/buffer/buffer_io.h"
#include "core/document/session/editor_session.h"
#include "core/work/background_op.h"
#include "view/rows/display_rows.h"
#include "view/state/view_metrics.h"
#include "view/wiring/view_settings.h"

namespace {

std::string g_file, g_generated;
EditorSession* g_session = nullptr;
TabContext g_tab;

// About `bytes` of prose: lines of 1 to 40 words, so some lines wrap and most do not.
std::string MakeProse(int64_t bytes) {
  const std::string dir = MakeTempFolder("quorvex-view-rows");
  if (dir.empty()) return {};
  g_generated = dir;
  const std::string path = dir + "/prose.txt";
  std::ofstream out(path, std::ios::binary);
  std::mt19937 random(20261226);
  const char* words[] = {"the", "editor", "wraps", "long", "lines", "at", "word", "boundaries", "while",
                         "short-lived", "rows/columns", "stay", "whole", "and", "every", "letter", "shows"};
  int64_t written = 0;
  std::string line;
  while (written < bytes) {
    line.clear();
    const int count = 1 + int(random() % 40);
    for (int k = 0; k < count; ++k) {
      if (k) line += ' ';
      line += words[random() % (sizeof words / sizeof *words)];
    }
    line += '\n';
    out << line;
    written += int64_t(line.size());
  }
  return path;
}

EditorSession* Session() {
  if (!g_session) {
    g_session = CreateEditorSession(&g_tab);
    if (!Document_Core::LoadUtf8File(g_session->text, g_file)) std::fprintf(stderr, "cannot load %s\n", g_file.c_str());
  }
  return g_session;
}

void BM_WrapRowCount(benchmark::State& state) {
  EditorSession* s = Session();
  G_WordWrapMode = 1;
  G_WrapCharsColumn = 120;
  int64_t rows = 0;
  for (auto _ : state) {
    ResetDisplayRowCaches(s);
    rows = GetDisplayLineCount(s, 0);
    benchmark::DoNotOptimize(rows);
  }
  state.counters["rows"] = double(rows);
  state.counters["lines"] = double(GetSessionLineCount(s));
  state.SetBytesProcessed(int64_t(state.iterations()) * Document_Core::GetLength(s->text));
}

void BM_WrapEditRowCount(benchmark::State& state) {
  EditorSession* s = Session();
  G_WordWrapMode = 1;
  G_WrapCharsColumn = 120;
  GetDisplayLineCount(s, 0);  // the counts exist before the edits
  std::mt19937 random(7);
  int64_t rows = 0;
  for (auto _ : state) {
    const int64_t line = int64_t(random() % uint32_t(GetSessionLineCount(s)));
    const int64_t before = s->text.generation;
    Document_Core::InsertText(s->text, Document_Core::GetLineStart(s->text, line), u"x");
    ++s->serials.textRevision;
    NoteTextEdit(s, before, line, 1, 1);
    rows = GetDisplayLineCount(s, 0);
    benchmark::DoNotOptimize(LogicalToVisualRow(s, line, 1));
  }
  state.counters["rows"] = double(rows);
}

}  // namespace

BENCHMARK(BM_WrapRowCount)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_WrapEditRowCount)->Unit(benchmark::kMicrosecond)->UseRealTime();

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i)
    if (std::strncmp(argv[i], "--file=", 7) == 0) g_file = argv[i] + 7;
  if (g_file.empty()) g_file = MakeProse(30'000'000);
  benchmark::Initialize(&argc, argv);
  BenchVerdict::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  if (g_session) DestroyEditorSession(g_session);
  if (!g_generated.empty()) {
    unlink((g_generated + "/prose.txt").c_str());
    rmdir(g_generated.c_str());
  }
  return 0;
}
