// The Split / Merge Datasets wizard splitting a big CSV, offscreen: the split runs on its worker
// while the wizard's loop serves a 5 ms window timer; the longest gap between two turns of the
// loop is the GUI step the user would feel. Beside it, in the same run, `split -l` of the same
// file into the same number of lines per part, best of 3 each.
//
//   build/bench/bench_split_merge_wizard [--file=PATH] [--lines=N] [benchmark flags]
//
// Without --file bench/make-csv-corpus.sh writes 10,000,000 rows (about 1.1 GB) into a
// temporary folder; it and every part are removed at the end. Counters: max_gui_step_ms (goal
// <= 16), wizard_best_ms, split_best_ms, ratio (wizard / split), parts, file_mb.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "bench_main.h"
#include "core/document/session/editor_session.h"
#include "core/text/text_utf.h"
#include "platform/ui/modal/ui_modal.h"
#include "platform/ui/ui_context.h"
#include "platform/ui/input/ui_events.h"
#include "platform/ui/gadgets/ui_gadgets.h"
#include "platform/ui/input/ui_simulate.h"
#include "tabular/ui/splitmerge/split_merge_dialog.h"

namespace {

using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;
std::string g_file, g_folder, g_lines = "1000000";

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

void Click(int gadget) { Ui::SimulateMouse(gadget, Ui::Mouse_Click, 5, 5); }

// One split from the first page to "Split complete"; the longest loop gap while it ran.
double WizardRun(double* step, int64_t* parts) {
  const std::string out = g_folder + "/wizard_parts";
  fs::remove_all(out);
  EditorSession session;
  ResetEditorSession(&session);
  session.path = g_file;
  const SplitMergeDialogControls& c = SplitMergeDialogGadgets();
  int stage = 0;
  Clock::time_point last{}, started{};
  double ms = 0;
  *step = 0;
  SetSplitMergeDialogProbe([&](int window) {
    if (window < 0) return;
    const Clock::time_point now = Clock::now();
    Ui::ProcessPendingEvents();
    if (Ui::PendingEventCount() > 0) return;
    switch (stage) {
      case 0:
        Ui::SetGadgetText(c.outputDir, Utf8ToUtf16(out));
        Click(c.next);
        stage = 1;
        break;
      case 1:
        Ui::SetGadgetText(c.lines, Utf8ToUtf16(g_lines));
        Click(c.next);
        stage = 2;
        break;
      case 2:
        Ui::AddWindowTimer(window, 0x5A12, 5);
        started = now;
        Click(c.start);
        stage = 3;
        break;
      case 3:
        *step = std::max(*step, Ms(now - last));
        if (Ui::GetGadgetText(c.status).rfind(u"Split", 0) == 0 &&
            Ui::GetGadgetText(c.status).rfind(u"Splitting", 0) != 0) {
          ms = Ms(now - started);
          *parts = Ui::VirtualListRowCount(c.results);
          stage = 4;
          Click(c.cancel);
        }
        break;
      default: break;
    }
    last = now;
  });
  SplitMergeDatasetsDialog(&session);
  SetSplitMergeDialogProbe(nullptr);
  fs::remove_all(out);
  return ms;
}

double SplitRun() {
  const std::string out = g_folder + "/split_parts";
  fs::remove_all(out);
  fs::create_directories(out);
  const std::string command = "split -l " + g_lines + " '" + g_file + "' '" + out + "/part_'";
  const Clock::time_point started = Clock::now();
  const int rc = std::system(command.c_str());
  const double ms = Ms(Clock::now() - started);
  fs::remove_all(out);
  return rc == 0 ? ms : -1;
}

void BM_SplitWizard(benchmark::State& state) {
  Ui::EnsureGuiContext();
  double wizardBest = 1e300, splitBest = 1e300, stepWorst = 0;
  int64_t parts = 0;
  for (auto _ : state) {
    double step = 0;
    wizardBest = std::min(wizardBest, WizardRun(&step, &parts));
    stepWorst = std::max(stepWorst, step);
    splitBest = std::min(splitBest, SplitRun());
  }
  state.counters["max_gui_step_ms"] = stepWorst;
  state.counters["wizard_best_ms"] = wizardBest;
  state.counters["split_best_ms"] = splitBest;
  state.counters["ratio"] = splitBest > 0 ? wizardBest / splitBest : -1;
  state.counters["parts"] = double(parts);
  state.counters["file_mb"] = double(fs::file_size(g_file)) / 1e6;
}
BENCHMARK(BM_SplitWizard)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  std::string rows = "10000000";
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a.rfind("--file=", 0) == 0) g_file = a.substr(7);
    else if (a.rfind("--lines=", 0) == 0) g_lines = a.substr(8);
    else if (a.rfind("--rows=", 0) == 0) rows = a.substr(7);
  }
  char folder[] = "/tmp/qv_split_bench_XXXXXX";
  if (!mkdtemp(folder)) return 1;
  g_folder = folder;
  bool made = false;
  if (g_file.empty()) {
    g_file = g_folder + "/corpus.csv";
    const std::string command = "bash '" QUORVEX_SOURCE_DIR "/bench/make-csv-corpus.sh' '" + g_file + "' '' " + rows +
                                " > /dev/null";
    if (std::system(command.c_str()) != 0 || !fs::exists(g_file)) {
      fs::remove_all(g_folder);
      return 1;
    }
    made = true;
  }
  const int rc = BenchMain::RunBenchmarks(argc, argv);
  if (made) fs::remove(g_file);
  fs::remove_all(g_folder);
  return rc;
}
