// One very long line in the editor: caret steps and a screen of rows, from the simulated key on
// the editor canvas (gadget 17 of an offscreen window 1) to the painted canvas, beside an
// ordinary file's same steps.
//
//   bench_long_line [--bytes=N] [--wrap-chars=N] [--folder=DIR] [benchmark flags]
//
// Generated into DIR (default /dev/shm when it exists, else the temporary folder; removed at the
// end): a one-line file of N bytes (default 200 MB) of words, shown without wrap; a one-line file
// of the wrap size (default 30,000,000 characters) shown with wrap at the window's width and
// without; and the floor, an ordinary file of 80-character lines of the same words. Each file is
// opened as Ctrl+O opens it (in time slices: the piece table over the mapped file from 32 MiB).
// Per case, best of 3 rounds of each step from the middle of the line (counters in ms, each the
// slowest of 10 presses in the round): right, left, down, up, end, home, type (a letter typed
// there, the last step of a round: the line grows by 10 letters a round); paint (a full repaint
// of the screen); open_ms (the open request to the document's first painted screen), title_ms
// (the open request to the tab named after the file; -1: not named then) and peak_mb (the
// process's peak resident memory after the case, beside file_mb). Goal: every step and paint
// <= 16 ms on the long lines; the ratio to the floor is printed at the end.
#include <benchmark/benchmark.h>

#include "bench_verdict.h"

#include "bench_main.h"
#include "keyboard_canvas.h"
#include "core/work/worker_registry.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <string>
#include <unistd.h>
#include <vector>

#include "app/program_slots.h"
#include "core/buffer/buffer_io.h"
#include "core/document/session/editor_session.h"
#include "core/document/settings_record.h"
#include "core/text/text_utf.h"
#include "platform/ui/gadgets/ui_gadgets.h"
#include "platform/ui/input/ui_keys.h"
#include "platform/ui/input/ui_simulate.h"
#include "platform/ui/windows/ui_windows.h"
#include "shell/startup/main_loop.h"
#include "view/chrome/tab_strip.h"
#include "view/open/time_sliced_open.h"
#include "view/rows/display_rows.h"
#include "view/state/view_metrics.h"
#include "view/wiring/view_settings.h"
#include "view/ui/editor_canvas.h"
#include "view/state/caret_state.h"

namespace {

int64_t g_bytes = 200000000, g_wrapChars = 30000000;
std::string g_folderSwitch, g_folder, g_long, g_wrapLong, g_floor;
std::map<std::string, std::map<std::string, double>> g_results;  // case -> counter -> ms

struct Harness : KeyboardCanvasSession {
  Harness() : KeyboardCanvasSession(u"Long line", false) {}
};

Harness& H() {
  static Harness harness;
  return harness;
}

double KeyToPaint(int key, const char16_t* text = u"") {
  const double t0 = NowMs();
  Ui::SimulateKey(1, 17, key, text);
  DrainMainLoop();
  return NowMs() - t0;
}

// Words with spaces, so a wrapped row breaks after a word; `lineEvery` > 0 ends a line there.
void WriteWords(const std::string& path, int64_t bytes, int64_t lineEvery) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return;
  std::string chunk;
  int64_t written = 0, column = 0;
  uint64_t r = 88172645463325252ull;
  while (written < bytes) {
    chunk.clear();
    while (chunk.size() < (1u << 20) && written + int64_t(chunk.size()) < bytes) {
      r ^= r << 13, r ^= r >> 7, r ^= r << 17;
      const char* word = BenchMain::kLogWords[r % 16];
      chunk += word;
      column += int64_t(std::strlen(word)) + 1;
      if (lineEvery > 0 && column >= lineEvery) {
        chunk += '\n';
        column = 0;
      } else {
        chunk += ' ';
      }
    }
    const int64_t keep = std::min<int64_t>(int64_t(chunk.size()), bytes - written);
    written += int64_t(std::fwrite(chunk.data(), 1, size_t(keep), f));
  }
  std::fclose(f);
}

int64_t PeakResidentMb() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmHWM:", 0) == 0) return std::atoll(line.c_str() + 6) / 1024;
  return 0;
}

int64_t FileMb(const std::string& path) { return FileSize(path) / 1000000; }

// One case: the file shown (wrapped or not), the steps from the middle of its first line.
void RunCase(benchmark::State& state, const std::string& name, const std::string& path, int64_t wrapMode) {
  Harness& h = H();
  if (!h.ready || path.empty()) {
    state.SkipWithError("no window runtime or no file");
    return;
  }
  std::map<std::string, double>& best = g_results[name];
  for (auto _ : state) {
    h.Fresh();
    G_WordWrapMode = wrapMode;
    // The open a user's Ctrl+O starts: in time slices, its scan on workers, the timer's steps.
    const double t0 = NowMs();
    if (!BeginTimeSlicedOpen(h.session, path)) {
      state.SkipWithError("the file does not open");
      return;
    }
    const std::u16string name = Utf8ToUtf16(path.substr(path.find_last_of('/') + 1));
    const double title = GetTabTitle(h.session) == name ? NowMs() - t0 : -1;
    while (G_AsyncOpen.active) {
      RunAsyncOpenStep(h.session);
      if (G_AsyncOpen.active) usleep(1000);
    }
    PaintFrame(h.session);
    DrainMainLoop();
    const double open = NowMs() - t0;
    if (Document_Core::GetLength(h.session->text) == 0) {
      state.SkipWithError("the open left an empty tab");
      return;
    }
    best["open_ms"] = best.count("open_ms") ? std::min(best["open_ms"], open) : open;
    best["title_ms"] = title;
    const struct {
      const char* name;
      int key;
      const char16_t* text;
    } steps[] = {{"right", Ui::VK_Right, u""}, {"left", Ui::VK_Left, u""}, {"down", Ui::VK_Down, u""},
                 {"up", Ui::VK_Up, u""},       {"end", Ui::VK_End, u""},   {"home", Ui::VK_Home, u""},
                 {"type", Ui::VK_A, u"a"}};
    for (int round = 0; round < 3; ++round) {
      for (const auto& step : steps) {
        CaretOf(h.session).caretLine = 0;
        CaretOf(h.session).caretColumn = GetSessionLineLength(h.session, 0) / 2;
        KeyToPaint(Ui::VK_Right);  // the caret and its rows settle at the middle
        double slowest = 0;
        for (int press = 0; press < 10; ++press) slowest = std::max(slowest, KeyToPaint(step.key, step.text));
        const std::string key = std::string(step.name) + "_ms";
        best[key] = best.count(key) ? std::min(best[key], slowest) : slowest;
      }
      const double p0 = NowMs();
      PaintFrame(h.session);
      const double paint = NowMs() - p0;
      best["paint_ms"] = best.count("paint_ms") ? std::min(best["paint_ms"], paint) : paint;
    }
  }
  for (const auto& [key, value] : best) state.counters[key] = value;
  state.counters["peak_mb"] = double(PeakResidentMb());
  state.counters["file_mb"] = double(FileMb(path));
  h.Fresh();
  G_WordWrapMode = 0;
}

void BM_FloorUnwrapped(benchmark::State& state) { RunCase(state, "floor", g_floor, 0); }
void BM_FloorWrapped(benchmark::State& state) { RunCase(state, "floor_wrap", g_floor, 2); }
void BM_WrapLineUnwrapped(benchmark::State& state) { RunCase(state, "wrap_line", g_wrapLong, 0); }
void BM_WrapLineWrapped(benchmark::State& state) { RunCase(state, "wrap_line_wrap", g_wrapLong, 2); }
void BM_LongLineUnwrapped(benchmark::State& state) { RunCase(state, "long_line", g_long, 0); }

void PrintRatios() {
  const char* keys[] = {"right_ms", "left_ms", "down_ms", "up_ms", "end_ms", "home_ms", "type_ms", "paint_ms"};
  const std::pair<const char*, const char*> pairs[] = {
      {"long_line", "floor"}, {"wrap_line", "floor"}, {"wrap_line_wrap", "floor_wrap"}};
  for (const auto& [one, floor] : pairs) {
    if (!g_results.count(one) || !g_results.count(floor)) continue;
    std::printf("%-15s vs %-10s", one, floor);
    for (const char* key : keys) {
      const double a = g_results[one][key], b = std::max(0.001, g_results[floor][key]);
      std::printf("  %s %.2f/%.2f (%.1fx)", key, a, b, a / b);
    }
    std::printf("\n");
  }
}

}  // namespace

BENCHMARK(BM_FloorUnwrapped)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_FloorWrapped)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_WrapLineUnwrapped)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_WrapLineWrapped)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_LongLineUnwrapped)->Unit(benchmark::kMillisecond)->Iterations(1);

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], "--bytes=", 8) == 0) g_bytes = std::max<int64_t>(1000, std::atoll(argv[i] + 8));
    if (std::strncmp(argv[i], "--wrap-chars=", 13) == 0) g_wrapChars = std::max<int64_t>(1000, std::atoll(argv[i] + 13));
    if (std::strncmp(argv[i], "--folder=", 9) == 0) g_folderSwitch = argv[i] + 9;
  }
  std::string parent = g_folderSwitch;
  if (parent.empty()) parent = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "";
  g_folder = parent.empty() ? MakeTempFolder("quorvex-long-line") : parent + "/quorvex-long-line-" + std::to_string(getpid());
  if (g_folder.empty() || (!parent.empty() && mkdir(g_folder.c_str(), 0700) != 0)) return 1;
  g_long = g_folder + "/long.txt";
  g_wrapLong = g_folder + "/wrap.txt";
  g_floor = g_folder + "/floor.txt";
  WriteWords(g_long, g_bytes, 0);
  WriteWords(g_wrapLong, g_wrapChars, 0);
  WriteWords(g_floor, std::min<int64_t>(g_wrapChars, 10000000), 80);
  benchmark::Initialize(&argc, argv);
  BenchVerdict::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  PrintRatios();
  H().Close();
  ShutdownWorkers();
  for (const std::string& file : {g_long, g_wrapLong, g_floor}) std::remove(file.c_str());
  rmdir(g_folder.c_str());
  return 0;
}
