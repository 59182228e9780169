// The folder comparison of the file manager's synchronisation beside rsync's dry run, and the
// steps of its window.
//
//   bench_fm_sync [--tree=D] [--files=N] [benchmark flags]
//
// Without --tree two trees D/L and D/R are generated in a temporary folder (removed at the end):
// N files (default 100,000) in N / 100 folders on each side; 2% of them another size on the right,
// 2% an hour newer on the left, 1% only on the left, 1% only on the right, the rest equal. The
// files are empty but for the changed sizes, so the trees cost inodes, not disk.
// BM_FmCompareFolders: CompareFolders (delete option on) beside
// `rsync -rn --delete --out-format=%n D/L/ D/R/`, best of 3 each in the same run; the files to
// copy and to delete must equal rsync's lists (else the benchmark fails). Counters best_ms,
// tool_best_ms, ratio, items. Goal: ratio <= 1.0.
// BM_FmSyncWindow: the window on that plan, offscreen: open, "All", three row clicks, the delete
// option, each step timed with the toolkit's flush; counter max_step_ms (the slowest step of the
// best run). Goal: <= 16.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <set>
#include <sstream>
#include <string>

#include "bench_main.h"
#include "filemanager/tools/sync/sync_compare.h"
#include "filemanager/ui/sync/fm_sync_dialog.h"
#include "filemanager/ui/dialogs/fm_dialog_records.h"
#include "platform/ui/ui_context.h"
#include "platform/ui/gadgets/ui_gadgets.h"
#include "platform/ui/input/ui_simulate.h"
#include "platform/ui/windows/ui_windows.h"

namespace {

std::string g_left, g_right;
int64_t g_files = 100000;

void Touch(const std::string& path, size_t size, int64_t mtime) {
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0) return;
  if (size > 0 && write(fd, "xyz", size) != ssize_t(size)) std::perror("write");
  const timespec times[2] = {{time_t(mtime), 0}, {time_t(mtime), 0}};
  futimens(fd, times);
  close(fd);
}

void MakeTrees(const std::string& dir) {
  const std::string l = dir + "/L", r = dir + "/R";
  mkdir(l.c_str(), 0755);
  mkdir(r.c_str(), 0755);
  const int64_t folders = std::max<int64_t>(1, g_files / 100);
  for (int64_t d = 0; d < folders; ++d) {
    mkdir((l + "/d" + std::to_string(d)).c_str(), 0755);
    mkdir((r + "/d" + std::to_string(d)).c_str(), 0755);
  }
  const int64_t base = 1700000000;
  for (int64_t i = 0; i < g_files; ++i) {
    const std::string rel = "/d" + std::to_string(i % folders) + "/file-" + std::to_string(i) + ".dat";
    const int64_t kind = i % 100;
    if (kind != 5) Touch(l + rel, 0, kind == 2 || kind == 3 ? base + 3600 : base);
    if (kind != 4) Touch(r + rel, kind == 0 || kind == 1 ? 1 + size_t(i % 3) : 0, base);
  }
}

void BM_FmCompareFolders(benchmark::State& state) {
  double best = 1e300;
  SyncPlan plan;
  for (auto _ : state) {
    const double t0 = NowMs();
    if (!CompareFolders(g_left, g_right, nullptr, nullptr, plan, true)) {
      state.SkipWithError("the comparison failed");
      return;
    }
    best = std::min(best, NowMs() - t0);
  }
  std::set<std::string> copies, deletes;
  for (const SyncPlanItem& item : plan.Items) {
    if (!item.Selected) continue;
    if (item.Action == kSyncCopyRight) copies.insert(item.RelPath);
    if (item.Action == kSyncDeleteRight) deletes.insert(item.RelPath);
  }
  const std::string tool = "rsync -rn --delete --out-format=%n " + BenchMain::ShellQuoted(g_left + "/") + " " +
                           BenchMain::ShellQuoted(g_right + "/");
  const BenchMain::ToolRuns runs = BenchMain::BestOfThree(tool + " >/dev/null");
  if (!runs.succeeded) {
    state.SkipWithError("rsync did not run (scripts/install-deps.sh installs it)");
    return;
  }
  std::string out;
  BenchMain::RunShell(tool, &out);
  std::set<std::string> toolCopies, toolDeletes;
  std::istringstream in(out);
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line.back() == '/') continue;  // folders
    if (line.rfind("deleting ", 0) == 0) toolDeletes.insert(line.substr(9));
    else toolCopies.insert(line);
  }
  state.counters["best_ms"] = best;
  state.counters["tool_best_ms"] = runs.bestMs;
  if (runs.bestMs > 0) state.counters["ratio"] = best / runs.bestMs;
  state.counters["items"] = double(plan.Items.size());
  if (copies != toolCopies || deletes != toolDeletes)
    state.SkipWithError(("the plans differ: " + std::to_string(copies.size()) + " copies and " +
                         std::to_string(deletes.size()) + " deletions, rsync " + std::to_string(toolCopies.size()) +
                         " and " + std::to_string(toolDeletes.size()))
                            .c_str());
}

// One step on the GUI thread, with the toolkit's work it causes; its milliseconds.
template <class Step>
double Timed(Step step) {
  const double t0 = NowMs();
  step();
  Ui::FlushToolkit();
  return NowMs() - t0;
}

void BM_FmSyncWindow(benchmark::State& state) {
  if (!Ui::EnsureGuiContext()) {
    state.SkipWithError("no window runtime");
    return;
  }
  SyncPlan compared;
  if (!CompareFolders(g_left, g_right, nullptr, nullptr, compared, false)) {
    state.SkipWithError("the comparison failed");
    return;
  }
  double best = 1e300;
  for (auto _ : state) {
    double worst = 0;
    SyncPlan plan = compared;
    worst = std::max(worst, Timed([&] { SyncDirectoriesDialog(g_left, g_right, std::move(plan), -1); }));
    worst = std::max(worst, Timed([] { SyncDialogSelectAll(true); }));
    for (int64_t row : {0, 1, 2}) {
      worst = std::max(worst, Timed([row] {
        Ui::SetGadgetState(FmSyncIds::List, row);
        SyncDialogCycleRow();
      }));
    }
    worst = std::max(worst, Timed([] {
      Ui::SetGadgetState(FmSyncIds::DeleteOption, 1);
      SyncDialogDeleteOptionChanged();
    }));
    CloseSyncDirectoriesDialog();
    Ui::FlushToolkit();
    best = std::min(best, worst);
  }
  state.counters["max_step_ms"] = best;
  state.counters["rows"] = double(compared.Items.size());
}

}  // namespace

int main(int argc, char** argv) {
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  const BenchMain::Input input(argc, argv,
                               {.pathSwitch = "--tree=",
                                .folderPrefix = "quorvex-fm-sync",
                                .generatedName = "",
                                .readIntoCache = false,
                                .generate = MakeTrees},
                               {BenchMain::NumberSwitch("--files=", &g_files)});
  if (!input.Ready()) {
    std::fprintf(stderr, "bench_fm_sync: no trees to compare\n");
    return 1;
  }
  std::string dir = input.Path();
  while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
  g_left = dir + "/L";
  g_right = dir + "/R";
  for (auto* bm : {benchmark::RegisterBenchmark("BM_FmCompareFolders", BM_FmCompareFolders),
                   benchmark::RegisterBenchmark("BM_FmSyncWindow", BM_FmSyncWindow)})
    bm->Iterations(3)->Unit(benchmark::kMillisecond);
  return BenchMain::RunBenchmarks(argc, argv);
}
