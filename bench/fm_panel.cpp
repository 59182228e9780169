// The file manager's panel over a big folder, in the 1000 x 650 window offscreen, beside ls.
//
//   bench_fm_panel [--folder=D] [--files=N] [benchmark flags]
//
// Without --folder, N files (default 200,000; empty or sparse, so they take no blocks) are made
// in a temporary folder, which is removed at the end.
// BM_FmLoadPanel: the left panel loads D, until its rows arrive from the listing's worker and are
//   drawn, best of 3, beside `LC_ALL=C ls -l D` (best of 3): best_ms, ls_best_ms, ratio.
// BM_FmHeaderSort: a click on the Size header sorts the loaded folder (on a worker) and draws it,
//   best of 3, beside `LC_ALL=C ls -lS D`: best_ms, ls_best_ms, ratio.
// BM_FmMaskAndFilter: "*.log" typed into the mask bar and "report-1" into the filter bar, a key
//   at a time through the window's key path, until the rows are shown: best_ms (each of the 3).
// BM_FmOperationReload: Shift+F8 and Return delete one file of D; the operation's end reloads
//   both panels: best_ms until the rows are back.
// Each of these reports max_step_ms, the longest single step of the window thread (a call into
// the panel, or one event handed to the loop) while it ran; goal <= 16. FM_BENCH_SLOW=1 names
// each step over 16 ms on stderr.
// BM_FmPanelSteps: redraws, Down, Page Down, End and Home, wheel notches and type-ahead letters
//   through the window's events: max_step_ms and steps_over_16ms, and the worst of each kind
//   (max_redraw_ms, max_down_ms, max_page_down_ms, max_end_ms, max_wheel_ms, max_type_ahead_ms,
//   max_type_ahead_miss_ms for text no row begins with); it fails unless type-ahead put the cursor
//   on a row beginning with what was typed, and left it where it was for text that matches none.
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
#include "filemanager/panels/fs_masks.h"
#include "filemanager/theme/fm_palette.h"
#include "filemanager/ui/draw/fm_panel_draw.h"
#include "filemanager/ui/loop/fm_loop.h"
#include "core/document/background/worker_events.h"
#include "filemanager/ops/fm_journal.h"
#include "filemanager/ui/dialogs/fm_dialog_frame.h"
#include "filemanager/ui/panels/fm_panel_rows.h"
#include "filemanager/ui/panels/fm_panels.h"
#include "filemanager/ui/window/fm_window.h"
#include "filemanager/window/fm_layout.h"
#include "platform/ui/ui_context.h"
#include "platform/ui/input/ui_events.h"
#include "platform/ui/gadgets/ui_gadgets.h"
#include "platform/ui/input/ui_keys.h"
#include "platform/ui/input/ui_simulate.h"
#include "platform/ui/windows/ui_windows.h"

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

// The longest step of the window thread since it was last reset.
double g_longestStepMs = 0;

// One step of the window thread, timed.
template <class Step>
void TimedStep(Step&& step) {
  const double t0 = NowMs();
  step();
  Ui::FlushToolkit();
  g_longestStepMs = std::max(g_longestStepMs, NowMs() - t0);
}

// Every waiting event handed to the file manager's loop, and, while a panel's rows are being
// made on a worker, the events until they are shown.
void Pump() {
  const double give = NowMs() + 120000;
  for (;;) {
    Ui::FlushToolkit();
    for (int kind; (kind = Ui::WaitWindowEvent(0)) != Ui::Ev_None;) {
      const Ui::UiEvent e = Ui::CurrentEvent();
      const double t0 = NowMs();
      TimedStep([&] { FileManagerLoop(kind, e); });
      if (std::getenv("FM_BENCH_SLOW") && NowMs() - t0 > 16)
        std::fprintf(stderr, "slow %.1f ms kind=%x gadget=%d type=%d menu=%d\n", NowMs() - t0, kind, e.gadget, e.type, e.menu);
    }
    if (!AnyPanelRowsPending() || NowMs() > give) break;
    const int kind = Ui::WaitWindowEvent(5);
    if (kind != Ui::Ev_None) TimedStep([&] { FileManagerLoop(kind, Ui::CurrentEvent()); });
  }
  Ui::FlushToolkit();
}

// A key pressed on a gadget, through the window's key path.
void Press(int gadget, int code, const std::u16string& text = u"") {
  TimedStep([&] { Ui::SimulateKey(FmIds::Window, gadget, code, text); });
}

// The key that types `c` (a capital with Shift).
int KeyOf(char16_t c) {
  return c >= u'a' && c <= u'z'   ? int(c - 32)
         : c >= u'A' && c <= u'Z' ? int(c) | Ui::KeyShift
         : c == u'*'              ? '8' | Ui::KeyShift
         : c == u'.'              ? Ui::VK_OEM_Period
         : c == u'-'              ? Ui::VK_OEM_Minus
                                  : int(c);
}

void Type(int gadget, const std::u16string& text) {
  for (const char16_t c : text) {
    Press(gadget, KeyOf(c), std::u16string(1, c));
    Pump();
  }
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
  TimedStep([] { LoadPanel(0, g_folder, ""); });
  Pump();
  return NowMs() - t0;
}

// The folder's listing is on the left panel (and not just some other folder's).
bool FolderShown() { return G_FmPanels[0].Path == PanelFolderPath(g_folder) && G_FmPanels[0].Visible.size() > 1; }

void SetLsCounters(benchmark::State& state, double bestMs, const std::string& lsOptions) {
  const BenchMain::ToolRuns ls =
      BenchMain::BestOfThree("LC_ALL=C ls " + lsOptions + " " + BenchMain::ShellQuoted(g_folder) + " >/dev/null");
  state.counters["best_ms"] = bestMs;
  state.counters["ls_best_ms"] = ls.bestMs;
  if (ls.bestMs > 0) state.counters["ratio"] = bestMs / ls.bestMs;
  state.counters["rss_growth_mib"] = RssMib() - g_rssBefore;
  state.counters["max_step_ms"] = g_longestStepMs;
}

void BM_FmLoadPanel(benchmark::State& state) {
  if (!WindowReady()) return state.SkipWithError("the file manager window could not be opened");
  double best = 1e300;
  g_longestStepMs = 0;
  for (auto _ : state) {
    LoadPanel(0, "/", "");  // away first, so each load lists the folder anew
    Pump();
    best = std::min(best, LoadOnce());
  }
  if (!FolderShown()) return state.SkipWithError("the folder listed nothing");
  state.counters["rows"] = double(G_FmPanels[0].Visible.size());
  SetLsCounters(state, best, "-l");
}

void BM_FmHeaderSort(benchmark::State& state) {
  if (!WindowReady()) return state.SkipWithError("the file manager window could not be opened");
  LoadOnce();
  FmPanel& panel = G_FmPanels[0];
  double best = 1e300;
  g_longestStepMs = 0;
  for (auto _ : state) {
    // By name again, so each click sorts by size from the same order.
    state.PauseTiming();
    panel.SortColumn = 0;
    panel.SortDescending = false;
    RefreshPanelView(0, "");
    Pump();
    state.ResumeTiming();
    const double t0 = NowMs();
    TimedStep([&] { OnPanelHeaderClick(*panel.View, 2); });
    Pump();
    best = std::min(best, NowMs() - t0);
  }
  const std::vector<FmEntry>& rows = panel.View->Entries;
  if (panel.SortColumn != 2 || rows.size() < 3 || rows[1].Size > rows.back().Size)
    return state.SkipWithError("the header click did not sort by size");
  SetLsCounters(state, best, "-lS");
}

void BM_FmMaskAndFilter(benchmark::State& state) {
  if (!WindowReady()) return state.SkipWithError("the file manager window could not be opened");
  LoadOnce();
  FmPanel& panel = G_FmPanels[0];
  const size_t all = panel.Visible.size();
  size_t masked = 0, filtered = 0;
  double best = 1e300;
  g_longestStepMs = 0;
  Ui::SetActiveGadget(FmIds::LeftList);
  for (auto _ : state) {
    const double t0 = NowMs();
    Press(FmIds::LeftList, Ui::KeyCtrl | 'F');
    Pump();
    Type(FmIds::LeftEdit, u"*.log");
    masked = panel.Visible.size();
    Press(FmIds::LeftEdit, Ui::VK_Return);
    Pump();
    Press(FmIds::LeftList, Ui::KeyCtrl | 'S');
    Pump();
    Type(FmIds::LeftEdit, u"report-1");
    filtered = panel.Visible.size();
    best = std::min(best, NowMs() - t0);
    // Back to every row, for the next round and the next benchmark.
    state.PauseTiming();
    Press(FmIds::LeftEdit, Ui::VK_Escape);
    Pump();
    Press(FmIds::LeftList, Ui::KeyCtrl | 'F');
    Pump();
    Press(FmIds::LeftEdit, Ui::VK_Back);
    Pump();
    Press(FmIds::LeftEdit, Ui::VK_Return);
    Pump();
    state.ResumeTiming();
  }
  if (masked == 0 || masked >= all || filtered == 0 || filtered >= masked || panel.Visible.size() != all)
    return state.SkipWithError("the mask and the filter did not narrow the rows");
  state.counters["best_ms"] = best;
  state.counters["rows_masked"] = double(masked);
  state.counters["rows_filtered"] = double(filtered);
  state.counters["max_step_ms"] = g_longestStepMs;
  state.counters["rss_growth_mib"] = RssMib() - g_rssBefore;
}

void PostToWindowQueue(int id, int window, intptr_t data) { Ui::PostEvent(id, window, 0, data); }

void BM_FmOperationReload(benchmark::State& state) {
  if (!WindowReady()) return state.SkipWithError("the file manager window could not be opened");
  const WorkerEventQueueSlots saved = G_WorkerEventQueue;
  G_WorkerEventQueue.post = PostToWindowQueue;
  G_WorkerEventQueue.takePending = nullptr;
  LoadOnce();
  FmPanel& panel = G_FmPanels[0];
  double best = 1e300;
  g_longestStepMs = 0;
  bool deleted = true;
  SetActivePanel(0);
  for (auto _ : state) {
    const size_t before = panel.Visible.size();
    FilePanelSetCursor(*panel.View, int64_t(before / 2));
    SetFmStatus(u"");
    const double t0 = NowMs();
    Press(FmIds::LeftList, Ui::KeyShift | (Ui::VK_F1 + 7));
    Pump();
    if (!Ui::IsWindow(FmDialogIds::Delete)) {
      deleted = false;
      break;
    }
    TimedStep([] { Ui::SimulateKey(FmDialogIds::Delete, -1, Ui::VK_Return); });
    const double give = NowMs() + 60000;
    // Until the operation's end was handled (its status shown) and the panels' rows are back.
    while ((FmStatusText().empty() || FmOperationBusy() || AnyPanelRowsPending()) && NowMs() < give) {
      const int kind = Ui::WaitWindowEvent(5);
      const double s0 = NowMs();
      if (kind != Ui::Ev_None) TimedStep([&] { FileManagerLoop(kind, Ui::CurrentEvent()); });
      if (std::getenv("FM_BENCH_SLOW") && NowMs() - s0 > 16) std::fprintf(stderr, "slow %.1f ms kind=%x\n", NowMs() - s0, kind);
    }
    Pump();
    best = std::min(best, NowMs() - t0);
    deleted = deleted && panel.Visible.size() + 1 == before;
  }
  G_WorkerEventQueue = saved;
  if (!deleted) return state.SkipWithError("the delete did not take one row away");
  state.counters["best_ms"] = best;
  state.counters["max_step_ms"] = g_longestStepMs;
  state.counters["rss_growth_mib"] = RssMib() - g_rssBefore;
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
    // Type-ahead to the last report's row (the far end of the scan), its letters in another case,
    // then text that matches no row.
    std::string wanted;
    for (const FmEntry& e : panel.View->Entries)
      if (e.Name.rfind("report-", 0) == 0) wanted = e.Name.substr(0, 11);
    if (wanted.empty()) return state.SkipWithError("the folder holds no report file");
    step("end", key(Ui::VK_Home));
    for (const char c : wanted) {
      const char16_t typed = c == 'e' ? u'E' : char16_t(c);
      step("type_ahead", key(KeyOf(typed), std::u16string(1, typed)));
    }
    FmEntry found;
    if (!FilePanelEntryAt(*panel.View, panel.View->CursorIndex, &found) || !StartsWithNoCase(found.Name, wanted))
      return state.SkipWithError(("type-ahead did not reach a row beginning with " + wanted).c_str());
    step("escape", key(Ui::VK_Escape));
    const int64_t before = panel.View->CursorIndex;
    for (const char16_t c : std::u16string(u"qqq")) step("type_ahead_miss", key(KeyOf(c), std::u16string(1, c)));
    if (panel.View->CursorIndex != before) return state.SkipWithError("type-ahead without a match moved the cursor");
    step("escape", key(Ui::VK_Escape));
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
      benchmark::RegisterBenchmark("BM_FmMaskAndFilter", BM_FmMaskAndFilter)->Iterations(3)->Unit(benchmark::kMillisecond);
      benchmark::RegisterBenchmark("BM_FmOperationReload", BM_FmOperationReload)->Iterations(3)->Unit(benchmark::kMillisecond);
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
