// Sorting the CSV grid by a column in the editor: the sort command on an open tab (the mapped
// 10,000,000-row view and the time-sliced 3,500,000-row document), from BeginAsyncCsvSort to the
// installed order, with the worker's events pumped every 16 ms as the timer does, beside the
// analytical engine's ORDER BY and `LC_ALL=C sort` over the same file (best of 3).
//
//   bench_csv_grid_sort [--file=F --column=C] [--rows=N] [--verify] [--shot=PNG] [benchmark flags]
//
// Without --file bench/make-csv-corpus.sh writes N rows (default 10,000,000) and their first
// 35 % into a temporary folder (removed at the end); both are sorted by score (column 4,
// numbers) and by region (column 5, text). --column counts from 1.
// Counters: collect_ms, sort_ms, apply_ms (the worker's phases), max_gui_step_ms (the command
// and every pump step; begin_ms the command alone, publish_step_ms the step that installs the order, publish_pass_ms its change pass), peak_rss_mb (the process's peak during the
// sort, the mapped pages it touched included; rss_before_mb before it), engine_best_ms and engine_ratio,
// sort_best_ms and sort_ratio (our time over theirs: below 1 is faster). --verify compares our
// rows with `(head -1 F; tail -n +2 F | LC_ALL=C sort -s -t, -kC,C[n])` once per case.
// Goals: <= 1.0 x the engine and <= 0.5 x sort for both keys; no GUI step over 16 ms.
#include <benchmark/benchmark.h>

#include "bench_verdict.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "engine_library.h"
#include "bench_main.h"
#include "core/document/document_hooks.h"
#include "core/document/io/document_open.h"
#include "core/document/background/worker_events.h"
#include "grid_canvas.h"
#include "platform/ui/drawing/ui_drawing.h"
#include "sql/engine/duckdb_memory.h"
#include "tabular/editor/rows/csv_view_resets.h"
#include "tabular/editor/sort/csv_sort_job.h"
#include "tabular/editor/sort/csv_sort_record.h"
#include "view/editing/session_change_pass.h"
#include "view/rows/row_mappings.h"
#include "tabular/state/table_state.h"

namespace {

struct Case {
  std::string path;
  int64_t column = 0;  // from 1
  bool numeric = false;
  bool numericAsSorted = false;  // a named file: the tools compare as the sort's keys were read
};
std::vector<Case> g_cases;
std::string g_folder;
bool g_verify = false;
std::string g_shot;  // --shot=PNG: the canvas after a descending sort by the column

using BenchMain::PeakRssMb;
using BenchMain::ResetPeakRss;

std::string SortCommand(const Case& c) {
  const std::string k = std::to_string(c.column);
  return "(head -1 " + BenchMain::ShellQuoted(c.path) + "; tail -n +2 " + BenchMain::ShellQuoted(c.path) +
         " | LC_ALL=C sort -s -t, -k" + k + "," + k + (c.numeric ? "n" : "") + ")";
}

// The engine's ORDER BY over the file; a file whose quotes its sniffer refuses (a quote inside
// an unquoted field, as in the corpus's payload) is read again without quoting.
double EngineBestMs(const Case& c) {
  const std::string types = c.numeric ? "" : ", all_varchar=true";
  const std::string dialects[] = {"header=true" + types,
                                  "header=true, delim=',', quote='', null_padding=true, strict_mode=false" + types};
  for (const std::string& dialect : dialects) {
    // By position: the select list is the file's columns in order.
    const std::string sql = "COPY (SELECT * FROM read_csv('" + c.path + "', " + dialect + ") ORDER BY " +
                            std::to_string(c.column) + ") TO '" + BenchMain::EngineSinkPath() + "' (FORMAT csv)";
    const std::u16string text(sql.begin(), sql.end());
    double best = 1e300;
    bool ok = true;
    for (int i = 0; i < 3 && ok; ++i) {
      std::u16string error;
      const double t0 = NowMs();
      ok = DuckDbExecuteInMemory(text, &error, nullptr, 0) != 0;
      if (!ok) std::fprintf(stderr, "engine: %s\n", std::string(error.begin(), error.begin() + std::min<size_t>(error.size(), 120)).c_str());
      best = std::min(best, NowMs() - t0);
    }
    if (ok) return best;
  }
  return -1;
}

struct SortRun {
  double totalMs = 0, maxStepMs = 0, collectMs = 0, sortMs = 0, applyMs = 0, peakMb = 0, beginMs = 0, rssBeforeMb = 0, publishMs = -1, publishPassMs = 0;
  bool ok = false;
};

SortRun SortOnce(EditorSession* s, const Case& c) {
  SortRun run;
  ResetPeakRss();
  run.rssBeforeMb = PeakRssMb();
  const double t0 = NowMs();
  if (BeginAsyncCsvSort(s, c.column - 1, 1, 0) != 1) return run;
  run.beginMs = run.maxStepMs = NowMs() - t0;
  while (G_CsvSortProgress.active || TableModeOf(s).PendingResults) {
    const double a = NowMs();
    DispatchPendingEvents();
    const double b = NowMs();
    TryApplyPendingSessionResults(s);
    const double c2 = NowMs();
    PaintEditorCanvas();
    const double ms = NowMs() - a;
    if (TableModeOf(s).CsvSortActive && run.publishMs < 0) {
      run.publishMs = ms;
      run.publishPassMs = c2 - b;  // the change pass, the first repaint of the sorted rows included
    }
    run.maxStepMs = std::max(run.maxStepMs, ms);
    if (ms < 16) std::this_thread::sleep_for(std::chrono::microseconds(int64_t((16 - ms) * 1000)));
  }
  run.totalMs = NowMs() - t0;
  run.peakMb = PeakRssMb();
  run.ok = TableModeOf(s).CsvSortActive != 0;
  return run;
}

// Our rows in view order against sort's output, line for line.
bool SameAsSort(EditorSession* s, const Case& c) {
  const std::string ours = g_folder.empty() ? c.path + ".ours" : g_folder + "/ours.csv";
  {
    std::ofstream out(ours, std::ios::binary);
    for (int64_t v = 0; v < TableModeOf(s).CsvSortRowCount; ++v) {
      const std::u16string line = GetSessionLine(s, CsvViewRowToDocRow(s, v));
      if (line.empty()) continue;  // the line after the last line break, which sort has not
      for (char16_t ch : line) out.put(char(ch));  // the corpus is ASCII
      out.put('\n');
    }
  }
  std::string unused;
  const bool same = BenchMain::RunShell(SortCommand(c) + " | cmp - " + BenchMain::ShellQuoted(ours) + " >&2", &unused) == 0;
  std::filesystem::remove(ours);
  return same;
}

// The phase times of each finished sort, read from its done event before the sort job takes it.
SortRun* g_phasesOut = nullptr;
WorkerEventHandler g_sortDone = nullptr;

int WatchSortDone(const WorkerEvent& event) {
  const auto* result = reinterpret_cast<const WorkerResult*>(event.data);
  if (g_phasesOut && result && result->kind == kResultCsvSort) {
    const auto& r = static_cast<const CsvSortResult&>(*result);
    g_phasesOut->collectMs = double(std::max<int64_t>(0, r.phaseMs[0]));
    g_phasesOut->sortMs = double(std::max<int64_t>(0, r.phaseMs[1]));
    g_phasesOut->applyMs = double(std::max<int64_t>(0, r.phaseMs[2]));
  }
  return g_sortDone ? g_sortDone(event) : 0;
}

// out null: the sort job takes its done events alone again.
void WatchSortPhases(SortRun* out) {
  if (out && !g_sortDone) {
    RegisterCsvSortEvents();
    g_sortDone = RegisteredWorkerEventHandler(Event_CsvSortDone);
    RegisterWorkerEventHandler(Event_CsvSortDone, WatchSortDone);
  } else if (!out && g_sortDone) {
    RegisterWorkerEventHandler(Event_CsvSortDone, g_sortDone);
    g_sortDone = nullptr;
  }
  g_phasesOut = out;
}

void BM_GridSort(benchmark::State& state, const Case& named) {
  Case c = named;
  Harness& h = H();
  if (!h.ready) {
    state.SkipWithError("no window");
    return;
  }
  Document_Core::G_DocumentHooks.messageBox = [](const std::u16string&, const std::u16string&, int) {
    return int(Document_Core::kAnswerYes);  // the mapped-file warning
  };
  SortRun last;
  WatchSortPhases(&last);
  h.Fresh();
  if (Document_Core::OpenPathUsingCurrentPreferences(h.session, c.path) != 1) {
    state.SkipWithError("open failed");
    return;
  }
  EditorSession* s = h.tab.activeSession;
  if (!TickUntilIndexed(s)) {
    state.SkipWithError("the open did not finish within 10 minutes");
    return;
  }
  if (!TableModeOf(s).CsvTableMode) TableModeOf(s).CsvTableMode = 1;
  double best = 1e300, maxStep = 0, peak = 0, beginMs = 0, rssBefore = 0, publishMs = 0, publishPassMs = 0;
  bool lastNumeric = false;
  SortRun kept;
  for (auto _ : state) {
    SortRun run = SortOnce(s, c);
    if (!run.ok) {
      state.SkipWithError("the sort did not install an order");
      break;
    }
    lastNumeric = TableModeOf(s).CsvSortNumeric != 0;
    beginMs = std::max(beginMs, run.beginMs);
    if (run.publishMs > publishMs) {
      publishMs = run.publishMs;
      publishPassMs = run.publishPassMs;
    }
    rssBefore = run.rssBeforeMb;
    ResetCsvSortState(s);
    ResetCsvRowIndex(s);  // every run sorts anew
    if (run.totalMs < best) {
      best = run.totalMs;
      kept = last;
    }
    maxStep = std::max(maxStep, run.maxStepMs);
    peak = std::max(peak, run.peakMb);
    state.SetIterationTime(run.totalMs / 1000.0);
  }
  WatchSortPhases(nullptr);
  if (c.numericAsSorted) c.numeric = lastNumeric;
  state.counters["numeric"] = lastNumeric ? 1 : 0;
  state.counters["mapped_view"] = IsMappedLargeFile(s) ? 1 : 0;  // else a text store (time-sliced open)
  state.counters["rows"] = double(GetSessionLineCount(s));
  state.counters["begin_ms"] = beginMs;
  state.counters["publish_step_ms"] = publishMs;
  state.counters["publish_pass_ms"] = publishPassMs;
  state.counters["rss_before_mb"] = rssBefore;
  state.counters["best_ms"] = best;
  state.counters["collect_ms"] = kept.collectMs;
  state.counters["sort_ms"] = kept.sortMs;
  state.counters["apply_ms"] = kept.applyMs;
  state.counters["max_gui_step_ms"] = maxStep;
  state.counters["peak_rss_mb"] = peak;
  const double engine = EngineBestMs(c);
  const BenchMain::ToolRuns sort = BenchMain::BestOfThree(SortCommand(c));
  state.counters["engine_best_ms"] = engine;
  state.counters["sort_best_ms"] = sort.bestMs;
  if (engine > 0) state.counters["engine_ratio"] = best / engine;
  if (sort.bestMs > 0) state.counters["sort_ratio"] = best / sort.bestMs;
  if (!g_shot.empty()) {
    // As Alt+Shift+Down does: descending by the column under the cursor.
    TableModeOf(s).CsvCursorColumn = c.column - 1;
    if (BeginAsyncCsvSort(s, c.column - 1, 0, 0) == 1)
      while (G_CsvSortProgress.active || TableModeOf(s).PendingResults) {
        DispatchPendingEvents();
        TryApplyPendingSessionResults(s);
        std::this_thread::sleep_for(std::chrono::milliseconds(16));
      }
    PaintFrame(s);
    const int image = Ui::CreateImage(Ui::Any, 1000, 700);
    if (image >= 0 && Ui::GrabGadgetImage(17, image) >= 0)
      Ui::SaveImagePng(image, std::u16string(g_shot.begin(), g_shot.end()));
    ResetCsvSortState(s);
  }
  if (g_verify) {
    if (SortOnce(s, c).ok) state.counters["same_as_sort"] = SameAsSort(s, c) ? 1 : 0;
    ResetCsvSortState(s);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  std::vector<char*> rest;
  std::string file;
  int64_t column = 4, rows = 10000000;
  for (int i = 0; i < argc; ++i) {
    if (std::strncmp(argv[i], "--file=", 7) == 0) file = argv[i] + 7;
    else if (std::strncmp(argv[i], "--column=", 9) == 0) column = std::max(1LL, std::atoll(argv[i] + 9));
    else if (std::strncmp(argv[i], "--rows=", 7) == 0) rows = std::max(2LL, std::atoll(argv[i] + 7));
    else if (std::strcmp(argv[i], "--verify") == 0) g_verify = true;
    else if (std::strncmp(argv[i], "--shot=", 7) == 0) g_shot = argv[i] + 7;
    else rest.push_back(argv[i]);
  }
  if (!file.empty()) {
    g_cases.push_back({file, column, false, true});
  } else {
    g_folder = MakeTempFolder("quorvex-csv-grid-sort");
    const std::string big = g_folder + "/rows.csv", head = g_folder + "/head.csv";
    std::string out;
    if (BenchMain::RunShell(BenchMain::CsvCorpusCommand(QUORVEX_SOURCE_DIR, big, rows) + " && head -n " + std::to_string(rows * 35 / 100 + 1) + " " +
                                BenchMain::ShellQuoted(big) + " > " + BenchMain::ShellQuoted(head),
                            &out) != 0)
      return 1;
    for (const std::string& f : {big, head}) {
      g_cases.push_back({f, 4, true});
      g_cases.push_back({f, 5, false});
    }
  }
  for (const Case& c : g_cases) {
    const std::string name = (c.numericAsSorted ? "BM_GridSort/" : c.numeric ? "BM_GridSortNumeric/" : "BM_GridSortText/") +
                             std::filesystem::path(c.path).filename().string() + "/col" + std::to_string(c.column);
    benchmark::RegisterBenchmark(name.c_str(), BM_GridSort, c)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
  }
  int count = int(rest.size());
  benchmark::Initialize(&count, rest.data());
  BenchVerdict::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  H().Close();
  if (!g_folder.empty()) std::filesystem::remove_all(g_folder);
  return 0;
}
