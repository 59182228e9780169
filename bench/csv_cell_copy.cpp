// The CSV grid's cell block copy and the cell editor's commit, on a 1000 x 700 offscreen canvas
// with the program's slots, beside `cut` over the same rows and columns.
//
//   bench_csv_cell_copy [--file=F] [benchmark flags]
//
// Without --file bench/make-csv-corpus.sh writes 3,500,000 rows (about 380 MB, the time-sliced
// open) into a temporary folder, removed at the end.
// BM_CopyCells: rows 1 .. 1,000,000 x columns 2-5 through CopyCsvSelectionToClipboard, best of 3:
//   copy_ms (from the command to the text on the clipboard), chars, peak_rss_mb, rss_growth_mb
//   (the largest of one run; it counts the file's pages read through the copy's own mapping),
//   anon_growth_mb (the same in allocated memory, sampled at every step), utf16_mb (the copied
//   text's UTF-16 size), anon_growth_to_utf16, start_step_ms (the command's own step),
//   max_gui_step_ms (the command's step and every step of the worker's job after it),
//   cut_best_ms and ratio_to_cut.
// BM_CellCommit: 1,000 commits of a changed cell at random rows: max_step_ms, mean_step_ms.
// Goals: copy <= 1.0 x cut, growth <= 2 x the UTF-16 size, no GUI step over 16 ms, commit <= 2 ms.
#include <benchmark/benchmark.h>

#include "bench_verdict.h"

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "bench_main.h"
#include "core/buffer/clipboard_slot.h"
#include "core/document/io/document_open.h"
#include "grid_canvas.h"
#include "tabular/editor/grid/copy/csv_cell_copy_job.h"
#include "tabular/editor/grid/csv_cell_copy.h"
#include "tabular/editor/grid/csv_cell_edit.h"
#include "tabular/state/table_state.h"

namespace {

std::string g_file, g_folder;

double RssMb(const char* key) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind(key, 0) == 0) return std::atof(line.c_str() + std::strlen(key)) / 1024.0;
  return 0;
}

EditorSession* OpenGrid(Harness& h) {
  h.Fresh();
  if (Document_Core::OpenPathUsingCurrentPreferences(h.session, g_file) != 1) return nullptr;
  EditorSession* s = h.tab.activeSession;
  if (!TickUntilIndexed(s)) return nullptr;
  return TableModeOf(s).CsvTableMode ? s : nullptr;
}

void BM_CopyCells(benchmark::State& state) {
  Harness& h = H();
  if (!h.ready) return state.SkipWithError("no window runtime");
  EditorSession* s = OpenGrid(h);
  if (!s) return state.SkipWithError("the file did not open as a grid");
  TableModeOf(s).CsvAnchorRow = 1, TableModeOf(s).CsvCursorRow = 1000000;
  TableModeOf(s).CsvAnchorColumn = 1, TableModeOf(s).CsvCursorColumn = 4;
  double best = 1e300, worstStep = 0, startStep = 0, growth = 0, anonGrowth = 0, peak = 0;
  for (auto _ : state) {
    // The last run's text leaves the clipboard first, so each run's growth is its own.
    Document_Core::G_SetClipboardText(u"-");
    const double before = RssMb("VmRSS:"), anonBefore = RssMb("RssAnon:");
    double anonPeak = anonBefore;
    std::ofstream("/proc/self/clear_refs") << "5";
    const double t0 = NowMs();
    const int rc = CopyCsvSelectionToClipboard(s);
    startStep = std::max(startStep, NowMs() - t0);
    worstStep = std::max(worstStep, NowMs() - t0);
    // The timer's steps until the worker is done (the timer would wait 16 ms between them).
    while (CsvCellCopyJobRunning()) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
      const double a = NowMs();
      StepCsvCellCopyJob();
      worstStep = std::max(worstStep, NowMs() - a);
      anonPeak = std::max(anonPeak, RssMb("RssAnon:"));
    }
    best = std::min(best, NowMs() - t0);
    peak = std::max(peak, RssMb("VmHWM:"));
    growth = std::max(growth, RssMb("VmHWM:") - before);
    anonGrowth = std::max(anonGrowth, std::max(anonPeak, RssMb("RssAnon:")) - anonBefore);
    if (rc != 1) return state.SkipWithError("the copy failed");
  }
  const size_t chars = Document_Core::G_GetClipboardText ? Document_Core::G_GetClipboardText().size() : 0;
  const BenchMain::ToolRuns cut = BenchMain::BestOfThree("tail -n +2 " + BenchMain::ShellQuoted(g_file) +
                                                         " | head -n 1000000 | cut -d, -f2-5");
  state.counters["copy_ms"] = best;
  state.counters["max_gui_step_ms"] = worstStep;
  state.counters["start_step_ms"] = startStep;
  state.counters["chars"] = double(chars);
  state.counters["utf16_mb"] = double(chars) * 2 / 1048576.0;
  state.counters["peak_rss_mb"] = peak;
  state.counters["rss_growth_mb"] = growth;
  state.counters["anon_growth_mb"] = anonGrowth;
  if (chars) state.counters["anon_growth_to_utf16"] = anonGrowth / (double(chars) * 2 / 1048576.0);
  state.counters["cut_best_ms"] = cut.bestMs;
  if (cut.bestMs > 0) state.counters["ratio_to_cut"] = best / cut.bestMs;
}

void BM_CellCommit(benchmark::State& state) {
  Harness& h = H();
  if (!h.ready) return state.SkipWithError("no window runtime");
  EditorSession* s = OpenGrid(h);
  if (!s) return state.SkipWithError("the file did not open as a grid");
  const int64_t lines = GetSessionLineCount(s);
  double worst = 0, total = 0;
  int64_t steps = 0;
  uint64_t r = 11;
  for (auto _ : state) {
    for (int i = 0; i < 1000; ++i) {
      r = r * 6364136223846793005ull + 1442695040888963407ull;
      const int64_t row = 1 + int64_t((r >> 11) % uint64_t(std::max<int64_t>(1, lines - 2)));
      StartCsvCellEdit(s, row, 1);
      if (!TableModeOf(s).CsvEditModeActive) return state.SkipWithError("the editor did not open");
      G_CsvCellEditorControl.setText(TableModeOf(s).CsvEditGadgetID, u"edited" + std::u16string(1, char16_t(u'a' + i % 26)));
      const double t0 = NowMs();
      CommitCsvCellEdit(s);
      const double ms = NowMs() - t0;
      worst = std::max(worst, ms);
      total += ms;
      ++steps;
    }
  }
  state.counters["max_step_ms"] = worst;
  state.counters["mean_step_ms"] = steps ? total / double(steps) : 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  std::vector<char*> rest;
  if (!BenchMain::CsvFileOrCorpus(argc, argv, QUORVEX_SOURCE_DIR, "quorvex-csv-cell-copy", &g_file, &g_folder, &rest))
    return 1;
  benchmark::RegisterBenchmark("BM_CopyCells", BM_CopyCells)->Iterations(3)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("BM_CellCommit", BM_CellCommit)->Iterations(1)->Unit(benchmark::kMillisecond);
  int count = int(rest.size());
  benchmark::Initialize(&count, rest.data());
  BenchVerdict::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  H().Close();
  if (!g_folder.empty()) std::filesystem::remove_all(g_folder);
  return 0;
}
