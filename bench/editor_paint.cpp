// Painting the editor canvas: the first screen of a freshly mapped large file, scrolling a
// million lines one page per frame, and the floor of what the runtime's drawing costs.
//
//   bench_editor_paint [--file=F] [benchmark flags]
//
// F (at least 1 GiB) is shown as the mapped large-file view on a 1000 x 700 canvas of the
// offscreen window runtime; without --file a 1.1 GiB log is generated in a temporary folder and
// removed at the end.
// BM_FirstScreen: the first full paint right after the open returns (the background line index
//   still running): first_screen_ms.
// BM_ScrollMillionLines: one page step per frame from line 0 to 1,000,000, each frame a full
//   repaint: frames, frames_over_16ms, max_frame_ms, mean_frame_ms; of the frames over 16 ms,
//   over_16ms_preempted had the processor taken away by the scheduler (a busy machine) and
//   over_16ms_faulted waited for a page read, while over_16ms_on_cpu spent more than 16 ms of
//   the GUI thread's own processor time (the program's work); max_frame_cpu_ms.
// BM_DrawingFloor: the first 2,000 of those frames drawn with Box, DrawText and LineXY alone:
//   their items are laid out beforehand and only replayed (no row lookup, no text read, no
//   highlighting): mean_frame_ms, and ratio = the scroll's mean frame / this floor.
// BM_FarJumpWhileIndexing: right after the open (the line index just begun), the top moved to 90 %
//   of the file's rows as a scroll-bar drag moves it, then the window's loop ticked (the index
//   thread's reports, the paint) until the view stands there: jump_step_ms (the drag's step and
//   its paint), max_step_ms (the longest step from the drag until the target is drawn),
//   target_shown_ms, the best of three, beside sed_ms, `sed -n` printing that line (the scan to
//   it, which a step that waited for it would cost), and ratio = max_step_ms / sed_ms.
// BM_FindNextWhileIndexing: right after the open, Find Next (match case) from the top for the one
//   line "request N served" at about 70 % of the file, then the window's loop ticked until the
//   match is selected: find_step_ms (the search's step and its paint, and its own processor
//   time find_step_cpu_ms), max_step_ms (the longest step after it until the match is shown),
//   match_shown_ms, the best of three, beside grep_ms, `grep -m1 -F` finding that line, and
//   ratio = find_step_ms / grep_ms. The step starts the search on a worker (the window's 16 ms
//   step takes its answer, counted in max_step_ms), and the view waits for the index thread to
//   reach the hit's line.
// Goals: first screen <= 20 ms, no frame or step over 16 ms, mean frame <= 1.5 x the floor.
#include <benchmark/benchmark.h>

#include "bench_main.h"
#include "bench_timing.h"
#include "mapped_paint_harness.h"
#include "draw_list_replay.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "core/document/background/worker_events.h"
#include "core/document/session/editor_session.h"
#include "core/document/large/large_file_buffer.h"
#include "core/document/large/large_file_session.h"
#include "core/document/settings_record.h"
#include "core/text/text_utf.h"
#include "core/work/background_op.h"
#include "search/editor/find/find_commands.h"
#include "search/editor/find/mapped_find_next.h"
#include "search/editor/results/search_session.h"
#include "search/state/find_texts_state.h"
#include "platform/ui/ui_context.h"
#include "platform/ui/drawing/ui_drawing.h"
#include "platform/ui/gadgets/ui_gadgets.h"
#include "platform/ui/windows/ui_windows.h"
#include "view/carets/indexed_jump.h"
#include "view/carets/live_tail_follow.h"
#include "view/rows/display_text.h"
#include "view/state/caret_state.h"
#include "view/state/pane_state.h"
#include "view/paint/draw_list.h"
#include "view/paint/row_renderer.h"
#include "view/state/view_metrics.h"
#include "view/wiring/view_hooks.h"
#include "view/wiring/view_settings.h"
#include "view/ui/editor_canvas.h"
#include "view/ui/view_painting.h"
#include "view/ui/view_window_slots.h"
#include "view/state/pane_state.h"

namespace {

std::string g_file;
double g_scrollMeanMs = 0;

struct Harness : MappedPaintHarness {
  bool Open() { return MappedPaintHarness::Open(g_file); }
};

Harness& H() {
  static Harness harness;
  return harness;
}

void BM_FirstScreen(benchmark::State& state) {
  Harness& h = H();
  if (!h.ready) {
    state.SkipWithError("no window runtime");
    return;
  }
  double best = 1e18;
  for (auto _ : state) {
    if (!h.Open()) {
      state.SkipWithError("the file does not open as a mapped view");
      return;
    }
    const double t0 = NowMs();
    PaintFrame(h.session);
    best = std::min(best, NowMs() - t0);
  }
  state.counters["first_screen_ms"] = best;
}

void BM_ScrollMillionLines(benchmark::State& state) {
  Harness& h = H();
  if (!h.ready || !h.Open()) {
    state.SkipWithError("the file does not open as a mapped view");
    return;
  }
  EditorSession* s = h.session;
  LargeFile_Buffer::EnsureLineIndexed(s->largeIndex, 1000000 + G_VisibleRows);
  int64_t frames = 0, over = 0, preempted = 0, faulted = 0, onCpu = 0;
  double worst = 0, worstCpu = 0, total = 0;
  for (auto _ : state) {
    frames = over = preempted = faulted = onCpu = 0;
    worst = worstCpu = total = 0;
    for (int64_t top = 0; top <= 1000000; top += G_VisibleRows) {
      const ThreadUsage u0 = ThreadUsageNow();
      const double t0 = NowMs();
      PaneStateOf(s).TopLineValue = top;
      PaintFrame(s);
      const double ms = NowMs() - t0;
      const ThreadUsage u1 = ThreadUsageNow();
      const double cpu = u1.cpuMs - u0.cpuMs;
      ++frames;
      if (ms > 16.0) {
        ++over;
        preempted += u1.preempted > u0.preempted;
        faulted += u1.majorFaults > u0.majorFaults;
        onCpu += cpu > 16.0;
      }
      worst = std::max(worst, ms);
      worstCpu = std::max(worstCpu, cpu);
      total += ms;
    }
  }
  g_scrollMeanMs = frames ? total / double(frames) : 0;
  state.counters["frames"] = double(frames);
  state.counters["frames_over_16ms"] = double(over);
  state.counters["over_16ms_preempted"] = double(preempted);
  state.counters["over_16ms_faulted"] = double(faulted);
  state.counters["over_16ms_on_cpu"] = double(onCpu);
  state.counters["max_frame_ms"] = worst;
  state.counters["max_frame_cpu_ms"] = worstCpu;
  state.counters["mean_frame_ms"] = g_scrollMeanMs;
}

void BM_DrawingFloor(benchmark::State& state) {
  Harness& h = H();
  if (!h.ready || !h.Open()) {
    state.SkipWithError("the file does not open as a mapped view");
    return;
  }
  EditorSession* s = h.session;
  std::vector<DrawList> frames(2000);
  for (size_t f = 0; f < frames.size(); ++f) {
    PaneStateOf(s).TopLineValue = int64_t(f) * G_VisibleRows;
    for (int64_t r = 0; r < G_VisibleRows; ++r)
      LayoutTextRow(s, PaneStateOf(s).TopLineValue + r, r * G_LineHeight, 1000, frames[f]);
  }
  double best = 1e18;
  for (auto _ : state) best = std::min(best, ReplayDrawListsMs(frames, 1));
  state.counters["mean_frame_ms"] = best;
  if (best > 0 && g_scrollMeanMs > 0) state.counters["ratio"] = g_scrollMeanMs / best;
}

// The file opened again and its first screen painted, while its index is still being built:
// the session, or null with the benchmark skipped (`what` names the step the index must not
// have finished before).
EditorSession* OpenWhileIndexing(Harness& h, benchmark::State& state, const char* what) {
  if (!h.Open()) {
    state.SkipWithError("the file does not open as a mapped view");
    return nullptr;
  }
  PaintFrame(h.session);
  if (LargeFile_Buffer::IsIndexComplete(h.session->largeIndex)) {
    state.SkipWithError((std::string("the index was whole before the ") + what).c_str());
    return nullptr;
  }
  return h.session;
}

void BM_FarJumpWhileIndexing(benchmark::State& state) {
  Harness& h = H();
  if (!h.ready) {
    state.SkipWithError("no window runtime");
    return;
  }
  double bestJump = 1e18, bestMax = 1e18, bestShown = 1e18;
  int64_t target = 0;
  bool reached = true;
  for (auto _ : state) {
    EditorSession* s = OpenWhileIndexing(h, state, "jump");
    if (!s) return;
    target = GetSessionLineCount(s) * 9 / 10;
    const double t0 = NowMs();
    ScrollSessionToTop(s, 0, target);
    PaintFrame(s);
    const double jump = NowMs() - t0;
    target = PaneStateOf(s).jumpLine >= 0 ? PaneStateOf(s).jumpLine : PaneStateOf(s).TopLineValue;
    double worst = jump;
    // Until the view stands at the target (clamped to the last page once the index is whole).
    while (PaneStateOf(s).jumpLine >= 0 && NowMs() - t0 < 600000) {
      const double t1 = NowMs();
      DispatchPendingEvents();
      PaintEditorCanvas();
      worst = std::max(worst, NowMs() - t1);
    }
    reached = reached && PaneStateOf(s).jumpLine < 0 && PaneStateOf(s).TopLineValue > 0;
    target = PaneStateOf(s).TopLineValue;
    bestShown = std::min(bestShown, NowMs() - t0);
    bestJump = std::min(bestJump, jump);
    bestMax = std::min(bestMax, worst);
    // The index's last report taken before the next open, untimed.
    while (s->largeIndex.indexingThread && NowMs() - t0 < 600000) DispatchPendingEvents();
  }
  if (!reached) {
    state.SkipWithError("the view never reached the far line");
    return;
  }
  const BenchMain::ToolRuns sed =
      BenchMain::BestOfThree("sed -n '" + std::to_string(target + 1) + "{p;q}' " + BenchMain::ShellQuoted(g_file));
  state.counters["jump_step_ms"] = bestJump;
  state.counters["max_step_ms"] = bestMax;
  state.counters["target_shown_ms"] = bestShown;
  state.counters["target_line"] = double(target + 1);
  state.counters["sed_ms"] = sed.bestMs;
  if (sed.bestMs > 0) state.counters["ratio"] = bestMax / sed.bestMs;
}

void BM_FindNextWhileIndexing(benchmark::State& state) {
  Harness& h = H();
  if (!h.ready) {
    state.SkipWithError("no window runtime");
    return;
  }
  double bestStep = 1e18, bestCpu = 1e18, bestMax = 1e18, bestShown = 1e18;
  std::string needle;
  bool found = true;
  // The step start-up wires (the search tools' registration).
  G_BackgroundStepSlots.stepBackgroundFind = [] { MappedFindNextStep(ActiveSearchSession()); };
  for (auto _ : state) {
    EditorSession* s = OpenWhileIndexing(h, state, "search");
    if (!s) return;
    // The count is padded while the index runs: 6/10 of it is well inside the file.
    if (needle.empty()) needle = "request " + std::to_string(GetSessionLineCount(s) * 6 / 10) + " served";
    FindTextsOf(s).SearchText = Utf8ToUtf16(needle);
    FindTextsOf(s).matchCase = 1;
    const ThreadUsage u0 = ThreadUsageNow();
    const double t0 = NowMs();
    const int hit = ExecuteFindNext(s);
    PaintFrame(s);
    const double step = NowMs() - t0;
    const double cpu = ThreadUsageNow().cpuMs - u0.cpuMs;
    double worst = 0;
    // The window's loop: the search's answer comes in the 16 ms step, the index's progress in
    // its events.
    while ((IsMappedFindNextRunning() || HasKeptJump(s)) && NowMs() - t0 < 600000) {
      const double t1 = NowMs();
      DispatchPendingEvents();
      RunBackgroundOpStep(s);
      PaintEditorCanvas();
      worst = std::max(worst, NowMs() - t1);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    found = found && hit && !HasKeptJump(s) && CaretOf(s).hasStreamSelection &&
            GetSessionLine(s, CaretOf(s).caretLine).find(Utf8ToUtf16(needle)) != std::u16string::npos;
    bestShown = std::min(bestShown, NowMs() - t0);
    bestStep = std::min(bestStep, step);
    bestCpu = std::min(bestCpu, cpu);
    bestMax = std::min(bestMax, worst);
    while (s->largeIndex.indexingThread && NowMs() - t0 < 600000) DispatchPendingEvents();
  }
  if (!found) {
    state.SkipWithError("Find Next did not select the line: the run measured nothing");
    return;
  }
  const BenchMain::ToolRuns grep = BenchMain::BestOfThree("LC_ALL=C grep -m1 -F -- " + BenchMain::ShellQuoted(needle) +
                                                          " " + BenchMain::ShellQuoted(g_file));
  state.counters["find_step_ms"] = bestStep;
  state.counters["find_step_cpu_ms"] = bestCpu;
  state.counters["max_step_ms"] = bestMax;
  state.counters["match_shown_ms"] = bestShown;
  state.counters["grep_ms"] = grep.bestMs;
  if (grep.bestMs > 0) state.counters["ratio"] = bestStep / grep.bestMs;
  std::printf("Find Next while indexing: step %.1f ms (own processor %.1f ms), longest step after it %.1f ms, "
              "match shown after %.1f ms; grep -m1 -F %.1f ms\n",
              bestStep, bestCpu, bestMax, bestShown, grep.bestMs);
}

}  // namespace

BENCHMARK(BM_FirstScreen)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ScrollMillionLines)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_DrawingFloor)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_FarJumpWhileIndexing)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_FindNextWhileIndexing)->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char** argv) {
  return BenchMain::RunBenchmarksOverLargeFile(argc, argv, &g_file, "quorvex-paint", [] { H().Close(); });
}
