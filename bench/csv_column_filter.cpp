// The CSV grid's column filter in the editor: from LaunchCsvColumnFilter to the published
// projection on an open tab, with the worker's events pumped every 16 ms as the timer does, over
// the document's rows and over an installed sort; beside the analytical engine's
// regexp_matches and awk over the same file (best of 3).
//
//   bench_csv_column_filter [--file=F --column=C --pattern=P] [--rows=N] [--shot=PNG] [benchmark flags]
//
// Without --file bench/make-csv-corpus.sh writes N rows (default 3,500,000) into a temporary
// folder (removed at the end), filtered by region (column 5) with /east/i. --column counts from
// 1; the pattern is the dialog's notation. Counters: matched (rows shown, the header tested as a
// row), max_gui_step_ms (the launch and every pump step; launch_ms the launch alone,
// publish_step_ms the step that publishes the rows), engine_best_ms, engine_ratio,
// engine_count, awk_best_ms, awk_ratio, awk_count (our time over theirs: below 1 is faster).
// Goals: <= 1.0 x the engine and <= 0.25 x awk, the same count, no GUI step over 16 ms.
#include <benchmark/benchmark.h>

#include "bench_verdict.h"

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "engine_library.h"
#include "bench_main.h"
#include "core/document/document_hooks.h"
#include "core/document/io/document_open.h"
#include "core/document/background/worker_events.h"
#include "grid_canvas.h"
#include "sql/engine/duckdb_memory.h"
#include "platform/ui/drawing/ui_drawing.h"
#include "tabular/editor/filter/csv_column_filter.h"
#include "tabular/editor/rows/csv_projections.h"
#include "tabular/editor/rows/csv_view_resets.h"
#include "tabular/editor/sort/csv_sort_job.h"
#include "tabular/editor/sort/csv_sort_record.h"
#include "tabular/filter/csv_filter_pattern.h"
#include "view/editing/session_change_pass.h"
#include "tabular/state/table_state.h"

namespace {

std::string g_file, g_folder, g_patternText = "/east/i";
std::string g_shot;  // --shot=PNG: the canvas with the filtered rows shown
int64_t g_column = 5;

std::string Pattern() {
  std::u16string pattern;
  int64_t flags = 0;
  CsvFilterParsePattern(std::u16string(g_patternText.begin(), g_patternText.end()), &pattern, &flags);
  return std::string(pattern.begin(), pattern.end());
}
bool Caseless() {
  int64_t flags = 0;
  CsvFilterParsePattern(std::u16string(g_patternText.begin(), g_patternText.end()), nullptr, &flags);
  return flags != 0;
}

// The engine counts data rows; the filter tests the header too, so a matching header adds one.
struct EngineRuns {
  double bestMs = -1;
  long long count = -1;
};
// A file whose quotes the engine's sniffer refuses (a quote inside an unquoted field, as in the
// corpus's payload) is read again without quoting, as the sort benchmark does.
EngineRuns Engine(const std::string& header, const std::string& folder) {
  const std::string target = folder + "/count.csv";
  const std::string dialects[] = {"header=true, all_varchar=true",
                                  "header=true, all_varchar=true, delim=',', quote='', null_padding=true, strict_mode=false"};
  for (const std::string& dialect : dialects) {
    const std::string sql = "COPY (SELECT count(*) FROM read_csv('" + g_file + "', " + dialect +
                            ") WHERE regexp_matches(\"" + header + "\", '" + Pattern() + "'" +
                            (Caseless() ? ", 'i'" : "") + ")) TO '" + target + "' (HEADER false)";
    EngineRuns runs;
    double best = 1e300;
    bool ok = true;
    for (int i = 0; i < 3 && ok; ++i) {
      std::u16string error;
      const double t0 = NowMs();
      ok = DuckDbExecuteInMemory(std::u16string(sql.begin(), sql.end()), &error, nullptr, 0) != 0;
      if (!ok) std::fprintf(stderr, "engine: %s\n", std::string(error.begin(), error.begin() + std::min<size_t>(error.size(), 160)).c_str());
      best = std::min(best, NowMs() - t0);
    }
    if (!ok) continue;
    if (FILE* f = std::fopen(target.c_str(), "r")) {
      if (std::fscanf(f, "%lld", &runs.count) != 1) runs.count = -1;
      std::fclose(f);
    }
    std::filesystem::remove(target);
    runs.bestMs = best;
    return runs;
  }
  return EngineRuns{};
}

std::string AwkCommand() {
  return "awk -F, '" + std::string(Caseless() ? "tolower($" : "($") + std::to_string(g_column) + ") ~ /" + Pattern() +
         "/' " + BenchMain::ShellQuoted(g_file) + " | wc -l";
}

struct FilterRun {
  double totalMs = 0, maxStepMs = 0, launchMs = 0, publishMs = 0;
  int64_t matched = -1;
};

FilterRun FilterOnce(EditorSession* s) {
  FilterRun run;
  std::u16string pattern;
  int64_t flags = 0;
  CsvFilterParsePattern(std::u16string(g_patternText.begin(), g_patternText.end()), &pattern, &flags);
  const double t0 = NowMs();
  if (LaunchCsvColumnFilter(s, g_column - 1, pattern, flags) != 1) return run;
  run.maxStepMs = run.launchMs = NowMs() - t0;
  while (TableModeOf(s).CsvFilterRunning || TableModeOf(s).PendingResults) {
    const double a = NowMs();
    DispatchPendingEvents();
    TryApplyPendingSessionResults(s);
    PaintEditorCanvas();
    const double ms = NowMs() - a;
    if (!TableModeOf(s).CsvFilterRunning && run.publishMs == 0) run.publishMs = ms;
    run.maxStepMs = std::max(run.maxStepMs, ms);
    if (ms < 16) std::this_thread::sleep_for(std::chrono::microseconds(int64_t((16 - ms) * 1000)));
  }
  run.totalMs = NowMs() - t0;
  if (IsCsvFilterProjectionActive(s)) run.matched = TableModeOf(s).CsvFilterRowCount;
  return run;
}

EditorSession* Open(benchmark::State& state) {
  Harness& h = H();
  if (!h.ready) {
    state.SkipWithError("no window");
    return nullptr;
  }
  h.Fresh();
  if (Document_Core::OpenPathUsingCurrentPreferences(h.session, g_file) != 1) {
    state.SkipWithError("open failed");
    return nullptr;
  }
  EditorSession* s = h.tab.activeSession;
  if (!TickUntilIndexed(s)) return nullptr;
  if (!TableModeOf(s).CsvTableMode) TableModeOf(s).CsvTableMode = 1;
  TableModeOf(s).CsvGridView = 1;
  return s;
}

void Run(benchmark::State& state, bool overSort) {
  EditorSession* s = Open(state);
  if (!s) return;
  if (IsMappedLargeFile(s)) {
    state.SkipWithError("the file opened as a mapped large file, where the filter is unavailable");
    return;
  }
  if (overSort) {
    if (BeginAsyncCsvSort(s, 0, 0, 0) != 1) {  // descending by id: every row moves
      state.SkipWithError("the sort did not start");
      return;
    }
    while (G_CsvSortProgress.active || TableModeOf(s).PendingResults) {
      DispatchPendingEvents();
      TryApplyPendingSessionResults(s);
      std::this_thread::sleep_for(std::chrono::milliseconds(16));
    }
  }
  double best = 1e300, maxStep = 0, launchMs = 0, publishMs = 0;
  int64_t matched = -1;
  for (auto _ : state) {
    const FilterRun run = FilterOnce(s);
    if (run.matched < 0) {
      state.SkipWithError("the filter did not install a projection");
      break;
    }
    matched = run.matched;
    best = std::min(best, run.totalMs);
    maxStep = std::max(maxStep, run.maxStepMs);
    launchMs = std::max(launchMs, run.launchMs);
    publishMs = std::max(publishMs, run.publishMs);
    ResetCsvColumnFilter(s, 1);
    state.SetIterationTime(run.totalMs / 1000.0);
  }
  if (!g_shot.empty() && !overSort && FilterOnce(s).matched >= 0) {
    PaintFrame(s);
    const int image = Ui::CreateImage(Ui::Any, 1000, 700);
    if (image >= 0 && Ui::GrabGadgetImage(17, image) >= 0)
      Ui::SaveImagePng(image, std::u16string(g_shot.begin(), g_shot.end()));
    ResetCsvColumnFilter(s, 1);
  }
  ResetCsvSortState(s);
  std::string header;
  {
    const std::u16string first = GetSessionLine(s, 0);
    std::string line(first.begin(), first.end());
    int64_t column = 1;
    size_t start = 0;
    for (size_t k = 0; k <= line.size(); ++k)
      if (k == line.size() || line[k] == ',') {
        if (column++ == g_column) header = line.substr(start, k - start);
        start = k + 1;
      }
  }
  state.counters["rows"] = double(GetSessionLineCount(s));
  state.counters["matched"] = double(matched);
  state.counters["best_ms"] = best;
  state.counters["max_gui_step_ms"] = maxStep;
  state.counters["launch_ms"] = launchMs;
  state.counters["publish_step_ms"] = publishMs;
  if (overSort) return;  // the tools' side is the same as for the document's rows
  const std::string folder = MakeTempFolder("quorvex-csv-column-filter-engine");
  const EngineRuns engine = Engine(header, folder);
  std::filesystem::remove_all(folder);
  const BenchMain::ToolRuns awk = BenchMain::BestOfThree(AwkCommand());
  state.counters["engine_best_ms"] = engine.bestMs;
  state.counters["engine_count"] = double(engine.count);
  state.counters["awk_best_ms"] = awk.bestMs;
  state.counters["awk_count"] = double(awk.count);
  if (engine.bestMs > 0) state.counters["engine_ratio"] = best / engine.bestMs;
  if (awk.bestMs > 0) state.counters["awk_ratio"] = best / awk.bestMs;
}

void BM_ColumnFilterWorker(benchmark::State& state) { Run(state, false); }
void BM_ColumnFilterOverSort(benchmark::State& state) { Run(state, true); }

}  // namespace

int main(int argc, char** argv) {
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  std::vector<char*> rest;
  int64_t rows = 3500000;
  for (int i = 0; i < argc; ++i) {
    if (std::strncmp(argv[i], "--file=", 7) == 0) g_file = argv[i] + 7;
    else if (std::strncmp(argv[i], "--column=", 9) == 0) g_column = std::max(1LL, std::atoll(argv[i] + 9));
    else if (std::strncmp(argv[i], "--pattern=", 10) == 0) g_patternText = argv[i] + 10;
    else if (std::strncmp(argv[i], "--shot=", 7) == 0) g_shot = argv[i] + 7;
    else if (std::strncmp(argv[i], "--rows=", 7) == 0) rows = std::max(2LL, std::atoll(argv[i] + 7));
    else rest.push_back(argv[i]);
  }
  if (g_file.empty()) {
    g_folder = MakeTempFolder("quorvex-csv-column-filter");
    g_file = g_folder + "/rows.csv";
    if (!BenchMain::MakeCsvCorpus(QUORVEX_SOURCE_DIR, g_file, rows)) return 1;
  }
  benchmark::RegisterBenchmark("BM_ColumnFilterWorker", BM_ColumnFilterWorker)
      ->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("BM_ColumnFilterOverSort", BM_ColumnFilterOverSort)
      ->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
  int count = int(rest.size());
  benchmark::Initialize(&count, rest.data());
  BenchVerdict::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  H().Close();
  if (!g_folder.empty()) std::filesystem::remove_all(g_folder);
  return 0;
}
