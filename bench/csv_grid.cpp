// The CSV grid in the editor canvas: opening a big .csv as a grid, the same open as text, and
// scrolling the grid, on a 1000 x 700 offscreen canvas pumped like the 16 ms timer, beside
// `wc -l` on the file and the runtime's drawing floor (bench_editor_paint's BM_DrawingFloor).
//
//   bench_csv_grid [--file=F] [benchmark flags]
//
// Without --file bench/make-csv-corpus.sh writes 10,000,000 rows (about 1.1 GB: the mapped view)
// and their first 3,500,000 (about 380 MB: the time-sliced open) into a temporary folder, and
// both are measured; the folder is removed at the end.
// BM_GridOpen: the open request, the first grid painted, the line index complete: first_grid_ms,
//   open_ms (to the complete index), max_step_ms, steps_over_16ms (each step one pass of the
//   window's loop: the open's step, the workers' reports and a paint), plus wc_best_ms,
//   text_open_ms (the text open of the same bytes, run before each grid open, so both sides see
//   the same load) and ratio_to_text (the best grid open / the best of those text opens).
// BM_TextOpen: the same with table mode off (a .txt name of the same bytes).
// BM_GridScroll: 2,000 page frames, 200 jumps and 50 column steps: frames_over_16ms,
//   max_frame_ms, mean_frame_ms, floor_mean_ms and ratio (mean frame / the floor).
// Goals: no step or frame over 16 ms; first grid <= 50 ms; grid open <= 1.05 x the text open;
// mean frame <= 1.5 x the floor.
#include <benchmark/benchmark.h>

#include "bench_verdict.h"

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "app/program_slots.h"
#include "bench_main.h"
#include "canvas_session.h"
#include "grid_canvas.h"
#include "core/document/io/document_open.h"
#include "core/document/session/editor_session.h"
#include "tabular/state/table_state.h"
#include "core/document/large/large_file_buffer.h"
#include "core/document/settings_record.h"
#include "core/work/background_op.h"
#include "draw_list_replay.h"
#include "platform/ui/ui_context.h"
#include "platform/ui/drawing/ui_drawing.h"
#include "platform/ui/gadgets/ui_gadgets.h"
#include "platform/ui/windows/ui_windows.h"
#include "tabular/editor/grid/csv_grid_geometry.h"
#include "view/open/time_sliced_open.h"
#include "view/paint/draw_list.h"
#include "view/paint/row_renderer.h"
#include "view/state/view_metrics.h"
#include "view/ui/editor_canvas.h"
#include "view/wiring/view_settings.h"
#include "view/state/pane_state.h"

namespace {

std::vector<std::string> g_files;
std::map<std::string, double> g_gridMeanMs;
std::string g_folder;

struct OpenRun {
  double firstGridMs = -1, openMs = 0, maxStepMs = 0;
  int64_t over = 0;
  bool ok = false;
};

// Opens `path` (a grid or text by its name) and ticks until the index is complete.
OpenRun OpenAndIndex(Harness& h, const std::string& path, bool grid) {
  OpenRun run;
  h.Fresh();
  const double t0 = NowMs();
  if (Document_Core::OpenPathUsingCurrentPreferences(h.session, path) != 1) return run;
  EditorSession* s = h.tab.activeSession;
  run.maxStepMs = NowMs() - t0;
  run.over = run.maxStepMs > 16.0;
  PaintFrame(s);  // the first screen
  // The first screen: a text open shows its head at once; a grid open counts once the grid is
  // painted, from the head of a time-sliced open or from the finished document.
  const auto shown = [&] {
    const EditorSession* head = TimeSlicedOpenHead(s);
    if (!grid) return true;
    return head ? TableModeOf(head).CsvTableMode != 0 : TableModeOf(s).CsvTableMode != 0;
  };
  if (shown()) run.firstGridMs = NowMs() - t0;
  for (int64_t step = 0; step < 1000000; ++step) {
    const double a = NowMs();
    Tick(s);
    const double ms = NowMs() - a;
    run.maxStepMs = std::max(run.maxStepMs, ms);
    run.over += ms > 16.0;
    if (run.firstGridMs < 0 && shown()) run.firstGridMs = NowMs() - t0;
    if (IndexComplete(s)) break;
  }
  run.openMs = NowMs() - t0;
  run.ok = !grid || TableModeOf(s).CsvTableMode;
  return run;
}

// A .txt beside the file with the same bytes, so the open takes the text road.
std::string TextTwin(const std::string& path) {
  const std::string twin = path + ".txt";
  if (!std::filesystem::exists(twin)) std::filesystem::create_hard_link(path, twin);
  return twin;
}

void BM_TextOpen(benchmark::State& state, const std::string& path) {
  Harness& h = H();
  if (!h.ready) return state.SkipWithError("no window runtime");
  const std::string twin = TextTwin(path);
  OpenRun best;
  best.openMs = 1e300;
  for (auto _ : state) {
    const OpenRun run = OpenAndIndex(h, twin, false);
    if (run.openMs < best.openMs) best = run;
  }
  state.counters["open_ms"] = best.openMs;
  state.counters["first_screen_ms"] = best.firstGridMs;
  state.counters["max_step_ms"] = best.maxStepMs;
  state.counters["steps_over_16ms"] = double(best.over);
  std::filesystem::remove(twin);
}

void BM_GridOpen(benchmark::State& state, const std::string& path) {
  Harness& h = H();
  if (!h.ready) return state.SkipWithError("no window runtime");
  const std::string twin = TextTwin(path);
  OpenRun best;
  best.openMs = 1e300;
  double textBestMs = 1e300;
  for (auto _ : state) {
    textBestMs = std::min(textBestMs, OpenAndIndex(h, twin, false).openMs);
    const OpenRun run = OpenAndIndex(h, path, true);
    if (!run.ok) return state.SkipWithError("the file did not open as a grid");
    if (run.openMs < best.openMs) best = run;
  }
  std::filesystem::remove(twin);
  state.counters["first_grid_ms"] = best.firstGridMs;
  state.counters["open_ms"] = best.openMs;
  state.counters["max_step_ms"] = best.maxStepMs;
  state.counters["steps_over_16ms"] = double(best.over);
  const BenchMain::ToolRuns wc = BenchMain::BestOfThree("wc -l " + BenchMain::ShellQuoted(path));
  state.counters["wc_best_ms"] = wc.bestMs;
  state.counters["text_open_ms"] = textBestMs;
  state.counters["ratio_to_text"] = best.openMs / textBestMs;
}

void BM_GridScroll(benchmark::State& state, const std::string& path) {
  Harness& h = H();
  if (!h.ready) return state.SkipWithError("no window runtime");
  const OpenRun open = OpenAndIndex(h, path, true);
  if (!open.ok) return state.SkipWithError("the file did not open as a grid");
  EditorSession* s = h.tab.activeSession;
  const int64_t lines = GetSessionLineCount(s);
  int64_t frames = 0, over = 0;
  double worst = 0, total = 0;
  const auto frame = [&](auto&& move) {
    const double t0 = NowMs();
    move();
    PaintFrame(s);
    const double ms = NowMs() - t0;
    ++frames;
    over += ms > 16.0;
    worst = std::max(worst, ms);
    total += ms;
  };
  for (auto _ : state) {
    frames = over = 0;
    worst = total = 0;
    for (int64_t i = 0; i < 2000; ++i) frame([&] { PaneStateOf(s).TopLineValue = (i * G_VisibleRows) % std::max<int64_t>(1, lines); });
    uint64_t r = 7;
    for (int64_t i = 0; i < 200; ++i)
      frame([&] {
        r = r * 6364136223846793005ull + 1442695040888963407ull;
        PaneStateOf(s).TopLineValue = int64_t((r >> 11) % uint64_t(std::max<int64_t>(1, lines)));
      });
    for (int64_t i = 0; i < 50; ++i) frame([&] { EnsureCsvColumnVisible(s, i % 8); });
  }
  const double mean = frames ? total / double(frames) : 0;
  g_gridMeanMs[path] = mean;
  state.counters["frames_over_16ms"] = double(over);
  state.counters["max_frame_ms"] = worst;
  state.counters["mean_frame_ms"] = mean;
  // The floor: the same frames' draw lists replayed with Box, DrawText and LineXY alone.
  std::vector<DrawList> lists(2000);
  for (size_t f = 0; f < lists.size(); ++f) {
    PaneStateOf(s).TopLineValue = (int64_t(f) * G_VisibleRows) % std::max<int64_t>(1, lines);
    for (int64_t row = 0; row < G_VisibleRows; ++row)
      LayoutTextRow(s, PaneStateOf(s).TopLineValue + row, row * G_LineHeight, 1000, lists[f]);
  }
  const double floor = ReplayDrawListsMs(lists, 3);
  state.counters["floor_mean_ms"] = floor;
  if (floor > 0) state.counters["ratio"] = mean / floor;
}

}  // namespace

int main(int argc, char** argv) {
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  std::vector<char*> rest;
  for (int i = 0; i < argc; ++i) {
    if (std::strncmp(argv[i], "--file=", 7) == 0) g_files.push_back(argv[i] + 7);
    else rest.push_back(argv[i]);
  }
  if (g_files.empty()) {
    g_folder = MakeTempFolder("quorvex-csv-grid");
    const std::string big = g_folder + "/rows.csv", head = g_folder + "/head.csv";
    const std::string script = std::string(QUORVEX_SOURCE_DIR) + "/bench/make-csv-corpus.sh";
    std::string out;
    if (BenchMain::RunShell("bash " + BenchMain::ShellQuoted(script) + " " + BenchMain::ShellQuoted(big) + " " +
                                BenchMain::ShellQuoted(head),
                            &out) != 0)
      return 1;
    g_files = {big, head};
  }
  for (const std::string& f : g_files) {
    const std::string name = std::filesystem::path(f).filename().string();
    benchmark::RegisterBenchmark(("BM_TextOpen/" + name).c_str(), BM_TextOpen, f)->Iterations(3)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("BM_GridOpen/" + name).c_str(), BM_GridOpen, f)->Iterations(3)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("BM_GridScroll/" + name).c_str(), BM_GridScroll, f)->Iterations(1)->Unit(benchmark::kMillisecond);
  }
  int count = int(rest.size());
  benchmark::Initialize(&count, rest.data());
  BenchVerdict::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  H().Close();
  if (!g_folder.empty()) std::filesystem::remove_all(g_folder);
  return 0;
}
