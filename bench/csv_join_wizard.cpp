// bench_csv_join_wizard [--left-rows=N] [--right-rows=M] (default 3,500,000 x 200,000)
//
// The Join Files wizard end to end in the real main window (offscreen): both paths typed into
// its fields, its pages walked with "Next >", then from the click on "Run" until the wizard has
// closed with its result open as a new tab, the loop driven as the program drives it; beside it,
// in the same run, `quorvex --join --in <left> --file2 <right> --on id=cust_id` as a process, its
// output read through a pipe, the two taking turns. Best of 3 each, and the ratio (goal <= 1.1). Two CSV files
// (id,name,amount,region,note and cust_id,city,score,region) are written to a temporary folder and
// removed at the end. A run that opened no result tab, or a command that wrote nothing, fails;
// the figures themselves never fail the run (the machine may be loaded).
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "bench_main_window.h"
#include "bench_main.h"
#include "core/document/session/editor_session.h"
#include "tabular/state/table_state.h"
#include "core/document/settings_record.h"
#include "core/text/text_utf.h"
#include "core/work/background_op.h"
#include "core/work/main_thread_calls.h"
#include "core/work/worker_registry.h"
#include "platform/ui/gadgets/ui_gadgets.h"
#include "platform/ui/input/ui_simulate.h"
#include "platform/ui/ui_context.h"
#include "platform/ui/windows/ui_windows.h"
#include "shell/startup/editor_startup.h"
#include "shell/window/main_window.h"
#include "sql/run/sql_temp_files.h"
#include "tabular/ui/join/csv_join_wizard.h"

namespace {

using Clock = std::chrono::steady_clock;
double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

void WriteFiles(const std::string& left, const std::string& right, int64_t leftRows, int64_t rightRows) {
  uint64_t r = 156;
  const auto next = [&r] {
    r = r * 6364136223846793005ULL + 1442695040888963407ULL;
    return r >> 33;
  };
  std::ofstream l(left, std::ios::binary);
  l << "id,name,amount,region,note\n";
  for (int64_t i = 0; i < leftRows; ++i)
    l << next() % uint64_t(rightRows + rightRows / 4) << ",name" << i << ',' << next() % 100000 / 100.0 << ",r"
      << i % 17 << ",\"n, " << i % 1000 << "\"\n";
  std::ofstream rt(right, std::ios::binary);
  rt << "cust_id,city,score,region\n";
  for (int64_t i = 0; i < rightRows; ++i) rt << i << ",city" << i % 5000 << ',' << i % 977 << ",R" << i % 13 << '\n';
}

void Click(int gadget) { Ui::SimulateMouse(gadget, Ui::Mouse_Click, 5, 5); }

// One wizard run: the milliseconds from Run to the result tab, -1 when none opened.
double WizardRun(TabContext& tab, const std::string& left, const std::string& right) {
  const CsvJoinWizardControls& c = CsvJoinWizardDialogControls();
  int step = 0;
  Clock::time_point ran{};
  SetCsvJoinWizardProbe([&](int window) {
    if (window < 0) return;
    const int64_t page = Ui::GetGadgetState(c.panel);
    if (step == 0) {
      Ui::SetGadgetText(c.leftPath, Utf8ToUtf16(left));
      Ui::SetGadgetText(c.rightPath, Utf8ToUtf16(right));
      Click(c.next);
      step = 1;
    } else if (step == 1 && page == 1) {
      Click(c.next);
      step = 2;
    } else if (step == 2 && page == 2) {
      Click(c.next);
      step = 3;
    } else if (step == 3 && page == 3) {
      ran = Clock::now();
      Click(c.run);
      step = 4;
    } else if (step == 4) {
      usleep(200);  // the wizard's loop waits for its worker's events
    }
  });
  EditorSession* before = tab.activeSession;
  const int ok = CsvJoinWizard(before);
  const double ms = Ms(Clock::now() - ran);
  SetCsvJoinWizardProbe(nullptr);
  while (ReapFinishedWorkers() > 0) usleep(1000);
  EditorSession* result = G_SessionList.empty() ? nullptr : G_SessionList.back();
  if (ok != 1 || step != 4 || !result || result == before || !TableModeOf(result).CsvTableMode) {
    std::fprintf(stderr, "wizard: ok %d, step %d\n", ok, step);
    return -1;
  }
  return ms;
}

}  // namespace

int main(int argc, char** argv) {
  int64_t leftRows = 3500000, rightRows = 200000;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a.starts_with("--left-rows=")) leftRows = std::max<int64_t>(10, std::atoll(argv[i] + 12));
    else if (a.starts_with("--right-rows=")) rightRows = std::max<int64_t>(10, std::atoll(argv[i] + 13));
  }
  setenv("QUORVEX_DUCKDB_LIB", QUORVEX_BIN_DIR "/libduckdb.so", 0);
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  const std::string folder = MakeSqlTempFolder("qv_bench_join_wizard_");
  const std::string left = folder + "/orders.csv", right = folder + "/customers.csv";
  WriteFiles(left, right, leftRows, rightRows);
  setenv("XDG_STATE_HOME", folder.c_str(), 1);  // the window's state stays in the bench's folder

  static TabContext tab;
  if (!OpenBenchMainWindow(tab)) return 1;
  Ui::ShowWindow(1);
  tab.activeSession = CreateEditorSession(&tab);

  // The two sides take turns, so that a load that comes and goes on the machine meets both alike.
  const std::string command = BenchMain::WithOutputToPipe("'" QUORVEX_BIN_DIR "/quorvex' --join --in " +
                                                          BenchMain::ShellQuoted(left) + " --file2 " +
                                                          BenchMain::ShellQuoted(right) + " --on id=cust_id");
  double wizardBest = 1e300;
  bool opened = true;
  BenchMain::ToolRuns cli;
  cli.succeeded = true;
  double cliBest = 1e300;
  for (int i = 0; i < 3; ++i) {
    const double ms = WizardRun(tab, left, right);
    if (ms < 0) opened = false;
    else wizardBest = std::min(wizardBest, ms);
    // The result tab finishes reading its file as the window's 16 ms timer would have it do
    // before the user could start another join (a join started while a big file still opens
    // would find a background operation running, and its result would open on the slow road),
    // then goes before the next run (the program would keep it open).
    const double settleStart = NowMs();
    while (IsBackgroundOpRunning() && NowMs() - settleStart < 120000) {
      RunBackgroundOpStep(nullptr);
      usleep(16000);
    }
    while (G_SessionList.size() > 1) DestroyEditorSession(G_SessionList.back());
    tab.activeSession = G_SessionList.empty() ? CreateEditorSession(&tab) : G_SessionList.front();

    std::string out;
    double peak = 0;
    const double start = NowMs();
    const int status = BenchMain::RunShellMeasured(command, 4096, &out, &peak);
    if (status == -1) cli.succeeded = false;
    cliBest = std::min(cliBest, NowMs() - start);
    cli.succeeded = cli.succeeded && status == 0;
  }
  if (cli.succeeded) cli.bestMs = cliBest;
  std::printf("join wizard %.0f ms   quorvex --join %.0f ms   ratio %.3f (goal <= 1.1)   %lld x %lld rows\n",
              opened ? wizardBest : -1.0, cli.bestMs, opened && cli.bestMs > 0 ? wizardBest / cli.bestMs : 0.0,
              static_cast<long long>(leftRows), static_cast<long long>(rightRows));
  std::filesystem::remove_all(folder);
  if (!opened) std::fprintf(stderr, "NO WORK: a wizard run opened no result tab\n");
  if (!cli.succeeded || cli.bestMs < 0) std::fprintf(stderr, "NO WORK: quorvex --join failed\n");
  return opened && cli.succeeded && cli.bestMs >= 0 ? 0 : 1;
}
