// From keystroke to painted canvas: a key simulated on the editor canvas (gadget 17 of an
// offscreen window 1) goes through the toolkit, the main loop's control events, the canvas input
// and (for typing) the edit queue, until the canvas has painted it.
//
//   bench_keystroke_paint [--file=F] [benchmark flags]
//
// F (at least 1 GiB; without --file a 1.1 GiB log is generated in a temporary folder and removed)
// is shown as the mapped large-file view for the caret keys and as a piece table over the mapped
// file for typing.
// BM_KeyDownMapped: Down, 500 times from line 0: p50_ms, p99_ms.
// BM_PageDownMapped: Page Down, 500 times: p50_ms, p99_ms.
// BM_TypeCharMapped: a letter typed 500 times in the middle of the file: p50_ms, p99_ms.
// BM_Paste100MB: Ctrl+V of 100 MB of text into an empty document while a 5 ms timer ticks:
//   max_stall_ms (the longest gap between two ticks), progress_shown (1 when the status bar showed
//   the paste's progress); then Ctrl+Z: undo_ms (key to painted canvas), undone (1 when that one
//   Undo emptied the document again); then Ctrl+Y: redo_ms. Of the longest gap and of the longest
//   pass of the main loop (max_pass_ms): the window thread's processor time in it (_cpu_ms), its
//   wait for a processor while it could run (_run_queue_ms), the times it was preempted and its page
//   faults that read the disk (_major_faults).
// Goals: p99 <= 5 ms, no stall over 100 ms.
#include <benchmark/benchmark.h>

#include "bench_main.h"
#include "core/work/worker_registry.h"
#include "keyboard_canvas.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "app/program_slots.h"
#include "core/buffer/buffer_io.h"
#include "core/buffer/clipboard_slot.h"
#include "core/document/session/editor_session.h"
#include "core/document/large/large_file_session.h"
#include "core/document/settings_record.h"
#include "core/work/background_op.h"
#include "platform/ui/ui_context.h"
#include "platform/ui/input/ui_events.h"
#include "platform/ui/gadgets/ui_gadgets.h"
#include "platform/ui/input/ui_keys.h"
#include "platform/ui/input/ui_simulate.h"
#include "platform/ui/windows/ui_windows.h"
#include "shell/startup/main_loop.h"
#include "shell/bars/status_messages.h"
#include "view/wiring/view_settings.h"
#include "view/ui/editor_canvas.h"
#include "view/state/caret_state.h"

namespace {

std::string g_file;

struct Harness : KeyboardCanvasSession {
  Harness() : KeyboardCanvasSession(u"Keys", true) {}
};

Harness& H() {
  static Harness harness;
  return harness;
}

// One key, from the simulated press to the painted canvas (the caret move paints its rows, the
// loop's change pass after the event paints an edit).
double KeyToPaint(int fullKeyCode, const std::u16string& text) {
  const double t0 = NowMs();
  Ui::SimulateKey(1, 17, fullKeyCode, text);
  DrainMainLoop();
  return NowMs() - t0;
}

void Percentiles(benchmark::State& state, std::vector<double> samples) {
  if (samples.empty()) return;
  std::sort(samples.begin(), samples.end());
  state.counters["p50_ms"] = samples[samples.size() / 2];
  state.counters["p99_ms"] = samples[std::min(samples.size() - 1, samples.size() * 99 / 100)];
}

void RunKeys(benchmark::State& state, int key, const std::u16string& text, bool pieceTable) {
  Harness& h = H();
  if (!h.ready) {
    state.SkipWithError("no window runtime");
    return;
  }
  h.Fresh();
  const bool opened = pieceTable ? Document_Core::InitFromMappedFile(h.session->text, g_file) != 0
                                 : OpenLargeFileInSession(h.session, g_file, 0) == 1;
  if (!opened) {
    state.SkipWithError("the file does not open");
    return;
  }
  if (pieceTable) {
    CaretOf(h.session).caretLine = 1000000;
    CaretOf(h.session).caretColumn = 10;
  }
  PaintActiveEditor();
  std::vector<double> samples;
  for (auto _ : state) {
    samples.clear();
    for (int i = 0; i < 500; ++i) samples.push_back(KeyToPaint(key, text));
  }
  Percentiles(state, samples);
}

void BM_KeyDownMapped(benchmark::State& state) { RunKeys(state, Ui::VK_Down, u"", false); }
void BM_PageDownMapped(benchmark::State& state) { RunKeys(state, Ui::VK_Next, u"", false); }
void BM_TypeCharMapped(benchmark::State& state) { RunKeys(state, 'X', u"x", true); }

void BM_Paste100MB(benchmark::State& state) {
  Harness& h = H();
  if (!h.ready || !Document_Core::G_SetClipboardText) {
    state.SkipWithError("no window runtime");
    return;
  }
  std::u16string text;
  text.reserve(size_t(50) << 20);
  while (text.size() < (size_t(50) << 20)) text += u"pasted line of the hundred-megabyte clipboard text\n";
  double worst = 0, undoMs = 0, redoMs = 0;
  bool progress = false, undone = false;
  LongestStep gap, pass;  // the longest gap between two ticks, and the longest pass of the loop
  for (auto _ : state) {
    h.Fresh();
    ClearStatusMessage();  // a start-up notice (a missing font) would hold the line for seconds
    Document_Core::G_SetClipboardText(std::u16string(text));
    Ui::AddWindowTimer(1, 77, 5);
    double last = NowMs();
    ThreadUsage lastUsage = ThreadUsageNow();
    worst = 0;
    gap = pass = LongestStep{};
    Ui::SimulateKey(1, 17, Ui::KeyCtrl | 'V');
    const double deadline = NowMs() + 30000;
    for (int64_t passes = 0; Document_Core::GetLength(h.session->text) < int64_t(text.size()) && NowMs() < deadline;
         ++passes) {
      const ThreadUsage before = ThreadUsageNow();
      const double t0 = NowMs();
      const int kind = MainLoopPass(1);
      const double now = NowMs();
      const ThreadUsage after = ThreadUsageNow();
      pass.Note(passes, now - t0, before, after);
      if (kind == Ui::Ev_Timer) {
        worst = std::max(worst, now - last);
        gap.Note(passes, now - last, lastUsage, after);
        last = now;
        lastUsage = after;
      }
      progress = progress || (Ui::IsGadget(25) && Ui::GetGadgetText(25).find(u"Pasting") != std::u16string::npos);
    }
    worst = std::max(worst, NowMs() - last);
    gap.Note(-1, NowMs() - last, lastUsage, ThreadUsageNow());
    Ui::RemoveWindowTimer(1, 77);
    undoMs = KeyToPaint(Ui::KeyCtrl | 'Z', u"");
    undone = Document_Core::GetLength(h.session->text) == 0;
    redoMs = KeyToPaint(Ui::KeyCtrl | 'Y', u"");
  }
  state.counters["max_stall_ms"] = worst;
  gap.Report(state, "max_stall");
  state.counters["max_pass_ms"] = pass.ms;
  pass.Report(state, "max_pass");
  state.counters["progress_shown"] = progress ? 1 : 0;
  state.counters["undo_ms"] = undoMs;
  state.counters["undone"] = undone ? 1 : 0;
  state.counters["redo_ms"] = redoMs;
}

}  // namespace

BENCHMARK(BM_KeyDownMapped)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_PageDownMapped)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_TypeCharMapped)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Paste100MB)->Unit(benchmark::kMillisecond)->Iterations(1);

int main(int argc, char** argv) {
  return BenchMain::RunBenchmarksOverLargeFile(argc, argv, &g_file, "quorvex-keys", [] {
    H().Close();
    ShutdownWorkers();  // the paste leaves workers registered
  });
}
