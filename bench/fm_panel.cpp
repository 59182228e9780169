// The file manager's panel over a big folder, in the 1000 x 650 window offscreen, beside ls.
//
//   bench_fm_panel [--folder=D] [--files=N] [benchmark flags]
//
// Without --folder, N files (default 200,000; empty or sparse, so they take no blocks) are made
// in a temporary folder, which is removed at the end.
// BM_FmLoadPanel: the left panel loads D, to its first drawn frame, best of 3, beside
//   `LC_ALL=C ls -l D >/dev/null` (best of 3): best_ms, ls_best_ms, ratio.
// BM_FmHeaderSort: a click on the Size header sorts the loaded folder and draws it, best of 3,
//   beside `LC_ALL=C ls -lS D >/dev/null`: best_ms, ls_best_ms, ratio.
// BM_FmPanelSteps: redraws, Down, Page Down, End and Home, wheel notches and type-ahead letters
//   through the window's events: max_step_ms and steps_over_16ms, and the worst of each kind
//   (max_redraw_ms, max_down_ms, max_page_down_ms, max_end_ms, max_wheel_ms, max_type_ahead_ms).
// Each benchmark reports rss_growth_mib, the resident memory grown since the window was built
// (before the first load).
// Goals: ratio <= 1.0, max_step_ms <= 16, growth <= 128 MiB.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>

#include "bench_main.h"
#include "filemanager/theme/fm_palette.h"
#include "filemanager/ui/draw/fm_panel_draw.h"
#include "filemanager/ui/loop/fm_loop.h"
#include "filemanager/ui/panels/fm_panels.h"
#include "filemanager/ui/window/fm_window.h"
#include "filemanager/window/fm_layout.h"
#include "platform/ui/ui_context.h"
#include "platform/ui/input/ui_events.h"
#include "platform/ui/gadgets/ui_gadgets.h"
#include "platform/ui/input/ui_keys.h"
#include "platform/ui/input/ui_simulate.h"

namespace {

std::string g_folder;
int64_t g_files = 200000;
double g_rssBefore = 0;

double RssMib() {
  long pages = 0, resident = 0;
  if (std::FILE* f = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
    std::fclose(f);
  }
  return double(resident) * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// N files named as a user's folder names them, with sizes up to a megabyte made by truncation
// (holes take no blocks), so that a sort by size has work to do.
void MakeFolder(const std::string& dir) {
  static const char* const kExtensions[] = {".log", ".txt", ".csv", ".json", ".gz", "", ".sqlite", ".pdf"};
  for (int64_t i = 0; i < g_files; ++i) {
    char name[96];
    std::snprintf(name, sizeof name, "/%s-%07lld%s", i % 3 ? "report" : "Data", (long long)((i * 7919) % 10000019),
                  kExtensions[i % 8]);
    const int fd = open((dir + name).c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) continue;
    if (ftruncate(fd, off_t((i * 104729) % (1 << 20))) != 0) std::perror("ftruncate");
    close(fd);
  }
}

// Every waiting event handed to the file manager's loop, after the toolkit's own work.
void Pump() {
  Ui::FlushToolkit();
  for (int kind; (kind = Ui::WaitWindowEvent(0)) != Ui::Ev_None;) FileManagerLoop(kind, Ui::CurrentEvent());
  Ui::FlushToolkit();
}

bool WindowReady() {
  static const bool ready = [] {
    if (!Ui::EnsureGuiContext()) return false;
    FM_ResetPalette();
    if (BuildFileManagerWindow(u"Quorvex File Manager", 1000, 650) != FmIds::Window) return false;
    Pump();
    g_rssBefore = RssMib();
    return G_FmPanels[0].View != nullptr;
  }();
  return ready;
}

// The left panel loaded on the folder and drawn; milliseconds.
double LoadOnce() {
  const double t0 = NowMs();
  LoadPanel(0, g_folder, "");
  Pump();
  return NowMs() - t0;
}

void SetLsCounters(benchmark::State& state, double bestMs, const std::string& lsOptions) {
  const BenchMain::ToolRuns ls =
      BenchMain::BestOfThree("LC_ALL=C ls " + lsOptions + " " + BenchMain::ShellQuoted(g_folder) + " >/dev/null");
  state.counters["best_ms"] = bestMs;
  state.counters["ls_best_ms"] = ls.bestMs;
  if (ls.bestMs > 0) state.counters["ratio"] = bestMs / ls.bestMs;
  state.counters["rss_growth_mib"] = RssMib() - g_rssBefore;
}

void BM_FmLoadPanel(benchmark::State& state) {
  if (!WindowReady()) return state.SkipWithError("the file manager window could not be opened");
  double best = 1e300;
  for (auto _ : state) {
    LoadPanel(0, "/", "");  // away first, so each load lists the folder anew
    Pump();
    best = std::min(best, LoadOnce());
  }
  if (G_FmPanels[0].Visible.size() < size_t(1)) return state.SkipWithError("the folder listed nothing");
  state.counters["rows"] = double(G_FmPanels[0].Visible.size());
  SetLsCounters(state, best, "-l");
}

void BM_FmHeaderSort(benchmark::State& state) {
  if (!WindowReady()) return state.SkipWithError("the file manager window could not be opened");
  LoadOnce();
  FmPanel& panel = G_FmPanels[0];
  double best = 1e300;
  for (auto _ : state) {
    // By name again, so each click sorts by size from the same order.
    state.PauseTiming();
    panel.SortColumn = 0;
    panel.SortDescending = false;
    RefreshPanelView(0, "");
    Pump();
    state.ResumeTiming();
    const double t0 = NowMs();
    OnPanelHeaderClick(*panel.View, 2);
    Pump();
    best = std::min(best, NowMs() - t0);
  }
  if (panel.SortColumn != 2) return state.SkipWithError("the header click did not sort by size");
  SetLsCounters(state, best, "-lS");
}

void BM_FmPanelSteps(benchmark::State& state) {
  if (!WindowReady()) return state.SkipWithError("the file manager window could not be opened");
  LoadOnce();
  FmPanel& panel = G_FmPanels[0];
  // The worst step of each kind, and of all.
  std::map<std::string, double> worst;
  int64_t steps = 0, over = 0;
  const auto step = [&](const char* kind, auto&& act) {
    const double t0 = NowMs();
    act();
    Pump();
    const double ms = NowMs() - t0;
    worst[kind] = std::max(worst[kind], ms);
    worst["step"] = std::max(worst["step"], ms);
    over += ms > 16.0;
    ++steps;
  };
  const auto key = [](int code, const std::u16string& text = u"") {
    return [code, text] { Ui::SimulateKey(FmIds::Window, FmIds::LeftList, code, text); };
  };
  for (auto _ : state) {
    Ui::SetActiveGadget(FmIds::LeftList);
    for (int i = 0; i < 20; ++i) step("redraw", [&] { DrawFilePanel(*panel.View); });
    for (int i = 0; i < 200; ++i) step("down", key(Ui::VK_Down));
    for (int i = 0; i < 200; ++i) step("page_down", key(Ui::VK_Next));
    step("end", key(Ui::VK_End));
    step("end", key(Ui::VK_Home));
    for (int i = 0; i < 100; ++i) step("wheel", [] { Ui::SimulateWheel(FmIds::LeftList, 200, 200, -120); });
    for (int i = 0; i < 100; ++i) step("wheel", [] { Ui::SimulateWheel(FmIds::LeftList, 200, 200, 120); });
    for (const char16_t c : std::u16string(u"report-9"))
      step("type_ahead", key(int(c >= u'a' ? c - 32 : c), std::u16string(1, c)));
    step("end", key(Ui::VK_End));
  }
  FmEntry cursor;
  if (!FilePanelEntryAt(*panel.View, panel.View->CursorIndex, &cursor) || panel.View->CursorIndex == 0)
    return state.SkipWithError("the keys did not move the cursor");
  state.counters["steps"] = double(steps);
  for (const auto& [kind, ms] : worst) state.counters["max_" + kind + "_ms"] = ms;
  state.counters["steps_over_16ms"] = double(over);
  state.counters["rss_growth_mib"] = RssMib() - g_rssBefore;
}

}  // namespace

int main(int argc, char** argv) {
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  // The window reads and writes its settings: in a folder of our own, never the user's.
  const std::string config = MakeTempFolder("quorvex-fm-panel-config");
  if (config.empty()) return 1;
  setenv("XDG_CONFIG_HOME", config.c_str(), 1);
  int code = 0;
  {
    const BenchMain::Input input(argc, argv,
                                 {.pathSwitch = "--folder=",
                                  .folderPrefix = "quorvex-fm-panel",
                                  .generatedName = "",
                                  .readIntoCache = false,
                                  .generate = MakeFolder},
                                 {BenchMain::NumberSwitch("--files=", &g_files)});
    if (!input.Ready()) {
      std::fprintf(stderr, "bench_fm_panel: no folder to list\n");
      code = 1;
    } else {
      g_folder = input.Path();
      // The folder's entries into the cache, as the later runs find them.
      std::string ignored;
      BenchMain::RunShell("LC_ALL=C ls -l " + BenchMain::ShellQuoted(g_folder) + " >/dev/null", &ignored);
      benchmark::RegisterBenchmark("BM_FmLoadPanel", BM_FmLoadPanel)->Iterations(3)->Unit(benchmark::kMillisecond);
      benchmark::RegisterBenchmark("BM_FmHeaderSort", BM_FmHeaderSort)->Iterations(3)->Unit(benchmark::kMillisecond);
      benchmark::RegisterBenchmark("BM_FmPanelSteps", BM_FmPanelSteps)->Iterations(1)->Unit(benchmark::kMillisecond);
      BenchMain::RunBenchmarks(argc, argv);
      if (IsFileManagerOpen()) CloseFileManager();
      ResetFmPanels();
    }
  }
  std::error_code ignored;
  std::filesystem::remove_all(config, ignored);
  return code;
}
