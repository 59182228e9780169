// The file manager's copies beside cp on the same file system: BM_FmCopyFile (one 2 GiB file)
// and BM_FmCopyTree (50,000 files of 0.1-4 KiB in 250 folders), each through FM_RunOperation
// Kind 1 (no journal) into a fresh folder, best of 3, with cp and cp -r timed the same way in
// the same run. The counter "speed_vs_cp" is cp's time over ours (goal: at least 0.9);
// "cpu_vs_cp" is the same for the CPU time each took, steadier on a busy machine.
// BM_FmCopyTreeJournaled runs the tree copy through the journal and its worker until
// Event_FmDone ("vs_plain_copy", goal at most 1.2), and BM_FmCopyTreeJournaled5000 a tree of
// 5,000 files, so that the cost per file ("us_per_file") can be compared.
// BM_FmCopyFlatJournaled copies one folder of 50,000 small files (100-999 bytes) plainly and
// through the journal in turns, best of 3 each, and prints the ratio (goal at most 1.25): what
// the journal (its item lines, its synced record and end) costs per operation.
// BM_FmCopyTreeWindow starts the 50,000-file copy with F5 in a real file manager window
// (offscreen unless a display is chosen) and runs the window's loop until Event_FmDone, the
// progress dialog updated on every event: "vs_journaled" over BM_FmCopyTreeJournaled (goal at
// most 1.05) and "max_step_ms", the longest the loop took for one event while the copy ran and
// ended (goal at most 16); "start_ms" is what F5 and Return took (the two dialogs opened).
//
//   bench_fm_ops [--file=F] [--tree=D] [--work=W] [--file-mib=N] [--tree-files=N] [--flat-files=N]
// Inputs not given are generated inside W (default: a fresh folder under $TMPDIR), which must
// be on the file system to measure, when the first benchmark that needs them runs (so a
// --benchmark_filter makes only its own); everything made there is removed at the end.
#include <benchmark/benchmark.h>

#include "bench_verdict.h"

#include "bench_timing.h"
#include "journaled_operation.h"

#include <chrono>
#include <functional>
#include <thread>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "core/document/background/worker_events.h"
#include "filemanager/ops/fm_driver.h"
#include "filemanager/ops/fm_journal.h"
#include "filemanager/ui/dialogs/fm_dialog_frame.h"
#include "filemanager/ui/loop/fm_loop.h"
#include "filemanager/ui/panels/fm_panel_rows.h"
#include "filemanager/ui/panels/fm_panels.h"
#include "filemanager/ui/window/fm_window.h"
#include "filemanager/window/fm_layout.h"
#include "platform/ui/ui_context.h"
#include "platform/ui/input/ui_events.h"
#include "platform/ui/windows/ui_windows.h"

namespace {

std::string gFile, gTree, gSmallTree, gFlat, gBase, gWork;  // gBase: the inputs made here; gWork: the runs
int64_t gFileMib = 2048, gFlatFiles = 50000;
bool gMadeFile = false, gMadeTree = false;
double gPlainTreeSeconds = 0;  // best of BM_FmCopyTree, for the journaled ratio
double gJournaledTreeSeconds = 0;  // best of BM_FmCopyTreeJournaled, for the window's ratio
int gRun = 0;

std::string Flag(int argc, char** argv, const char* name, const std::string& fallback) {
  const size_t n = std::strlen(name);
  for (int i = 1; i < argc; ++i)
    if (std::strncmp(argv[i], name, n) == 0 && argv[i][n] == '=') return argv[i] + n + 1;
  return fallback;
}

bool WriteFile(const std::string& path, size_t bytes, uint32_t seed) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  std::vector<char> block(std::min<size_t>(bytes, 1 << 20));
  uint32_t x = seed | 1;
  for (char& c : block) {
    x ^= x << 13, x ^= x >> 17, x ^= x << 5;
    c = char(x);
  }
  bool ok = true;
  for (size_t done = 0; ok && done < bytes;) {
    const size_t n = std::min(block.size(), bytes - done);
    ok = std::fwrite(block.data(), 1, n, f) == n;
    block[done % block.size()] ^= 1;  // no two blocks alike
    done += n;
  }
  return std::fclose(f) == 0 && ok;
}

bool MakeTree(const std::string& root, int files) {
  std::filesystem::create_directories(root);
  uint32_t x = 12345;
  for (int i = 0; i < files; ++i) {
    const std::string folder = root + "/d" + std::to_string(i % 250);
    if (i < 250) std::filesystem::create_directories(folder);
    x ^= x << 13, x ^= x >> 17, x ^= x << 5;
    if (!WriteFile(folder + "/f" + std::to_string(i) + ".dat", 100 + x % 3997, x)) return false;
  }
  return true;
}

double CpuSeconds(const struct rusage& u) {
  return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// The CPU seconds of the last tool run (its rusage from wait4).
double gToolCpu = 0;

// Wall seconds of `run`, and in *cpu the CPU seconds it took (ours: this process; the tool: the
// child's). On a machine shared with other work the CPU figure is the steadier one.
double Seconds(const std::function<bool()>& run, bool child, double* cpu) {
  sync();
  struct rusage before {}, after {};
  getrusage(RUSAGE_SELF, &before);
  const auto t0 = std::chrono::steady_clock::now();
  const bool ok = run();
  const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  getrusage(RUSAGE_SELF, &after);
  *cpu = child ? gToolCpu : CpuSeconds(after) - CpuSeconds(before);
  return ok ? s : -1;
}

bool RunTool(const std::vector<std::string>& args) {
  const pid_t pid = fork();
  if (pid < 0) return false;
  if (pid == 0) {
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    _exit(127);
  }
  int status = 0;
  struct rusage usage {};
  const bool ok = wait4(pid, &status, 0, &usage) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
  gToolCpu = CpuSeconds(usage);
  return ok;
}

std::string FreshTarget() {
  const std::string dir = gWork + "/copy-" + std::to_string(++gRun);
  std::filesystem::create_directories(dir);
  return dir;
}

bool OurCopy(const std::string& source, const std::string& into) {
  FmOperation op;
  op.Kind = kFmCopy;
  op.SrcPaths = {source};
  op.DstDir = into;
  op.Policy = kFmKeep;
  FmResult r;
  return FM_RunOperation(&op, &r) == 1;
}

// Best of 3 for ours and for the tool, each into a fresh folder removed afterwards. The two take
// turns going first, so neither always meets the other's page cache and write-back.
void Compare(benchmark::State& state, const char* name, const std::string& source, const std::vector<std::string>& tool) {
  double ours = 1e30, theirs = 1e30, oursCpu = 1e30, theirsCpu = 1e30;
  for (auto _ : state) {
    for (int round = 0; round < 3; ++round) {
      double cpu = 0, toolCpu = 0, s = 0, t = 0;
      auto ourRun = [&] {
        const std::string into = FreshTarget();
        s = Seconds([&] { return OurCopy(source, into); }, false, &cpu);
        std::filesystem::remove_all(into);
      };
      auto toolRun = [&] {
        const std::string into = FreshTarget();
        std::vector<std::string> args = tool;
        args.push_back(source);
        args.push_back(into + "/");
        t = Seconds([&] { return RunTool(args); }, true, &toolCpu);
        std::filesystem::remove_all(into);
      };
      if (round % 2 == 0) {
        ourRun();
        toolRun();
      } else {
        toolRun();
        ourRun();
      }
      if (s < 0 || t < 0) {
        state.SkipWithError("a copy failed");
        return;
      }
      ours = std::min(ours, s);
      theirs = std::min(theirs, t);
      oursCpu = std::min(oursCpu, cpu);
      theirsCpu = std::min(theirsCpu, toolCpu);
    }
    state.SetIterationTime(ours);
  }
  state.counters["ours_s"] = ours;
  state.counters["cp_s"] = theirs;
  state.counters["speed_vs_cp"] = theirs / ours;
  state.counters["cpu_vs_cp"] = theirsCpu / oursCpu;
  std::printf("%s: ours %.3f s (cpu %.3f s), %s %.3f s (cpu %.3f s): speed ratio %.2f, cpu ratio %.2f\n", name,
              ours, oursCpu, tool[0].c_str(), theirs, theirsCpu, theirs / ours, theirsCpu / oursCpu);
}

// The inputs, made when first needed; false when they could not be written.
bool EnsureFile() {
  if (!gFile.empty()) return true;
  gFile = gBase + "/input.bin";
  gMadeFile = true;
  return WriteFile(gFile, size_t(gFileMib) << 20, 7);
}

int64_t gTreeFiles = 50000;
bool EnsureTree() {
  if (!gTree.empty()) return true;
  gTree = gBase + "/input-tree";
  gMadeTree = true;
  return MakeTree(gTree, int(gTreeFiles));
}

bool EnsureSmallTree() {
  if (!gSmallTree.empty()) return true;
  gSmallTree = gBase + "/input-tree-5000";
  return MakeTree(gSmallTree, 5000);
}

bool EnsureFlat() {
  if (!gFlat.empty()) return true;
  gFlat = gBase + "/input-flat";
  std::filesystem::create_directories(gFlat);
  uint32_t x = 777;
  for (int64_t i = 0; i < gFlatFiles; ++i) {
    x ^= x << 13, x ^= x >> 17, x ^= x << 5;
    if (!WriteFile(gFlat + "/f" + std::to_string(i) + ".txt", 100 + x % 900, x)) return false;
  }
  return true;
}

void BM_FmCopyFile(benchmark::State& state) {
  if (!EnsureFile()) return state.SkipWithError("the input file could not be written");
  Compare(state, "BM_FmCopyFile", gFile, {"cp", "--"});
}
void BM_FmCopyTree(benchmark::State& state) {
  if (!EnsureTree()) return state.SkipWithError("the input tree could not be written");
  Compare(state, "BM_FmCopyTree", gTree, {"cp", "-r", "--"});
  gPlainTreeSeconds = state.counters["ours_s"];
}

// The same copy through the journal and its worker, until Event_FmDone, as the window runs it.
bool JournaledCopy(const std::string& source, const std::string& into) {
  if (!RunJournaledOperation(kFmCopy, source, into)) return false;
  FmResult r;
  FmJournalGetResult(&r);
  FmWaitOperationThread(60000);
  return r.Status == kFmDone;
}

void Journaled(benchmark::State& state, const std::string& tree, int64_t files) {
  double best = 1e30;
  for (auto _ : state) {
    for (int round = 0; round < 3; ++round) {
      const std::string into = FreshTarget();
      double cpu = 0;
      const double s = Seconds([&] { return JournaledCopy(tree, into); }, false, &cpu);
      std::filesystem::remove_all(into);
      if (s < 0) {
        state.SkipWithError("the journaled copy failed");
        return;
      }
      best = std::min(best, s);
    }
    state.SetIterationTime(best);
  }
  state.counters["ours_s"] = best;
  state.counters["us_per_file"] = best * 1e6 / double(files);
  if (gPlainTreeSeconds > 0 && tree == gTree) state.counters["vs_plain_copy"] = best / gPlainTreeSeconds;
  std::printf("BM_FmCopyTreeJournaled (%lld files): %.3f s, %.1f us per file%s\n", static_cast<long long>(files), best,
              best * 1e6 / double(files),
              gPlainTreeSeconds > 0 && tree == gTree
                  ? (", " + std::to_string(best / gPlainTreeSeconds).substr(0, 4) + " x the plain copy").c_str()
                  : "");
}

void BM_FmCopyTreeJournaled(benchmark::State& state) {
  if (!EnsureTree()) return state.SkipWithError("the input tree could not be written");
  Journaled(state, gTree, gTreeFiles);
  gJournaledTreeSeconds = state.counters["ours_s"];
}

void PostToWindowQueue(int id, int window, intptr_t data) { Ui::PostEvent(id, window, 0, data); }

// F5 on the tree's folder, Return in the target dialog, then the loop until the operation ended
// and its progress dialog closed. The longest single event handling goes to *maxStep.
int gLongestKind = 0;  // the event kind of the longest handling, for the report line
double gStartSeconds = 0;  // F5 and Return of the last run
bool WindowCopy(const std::string& into, double* maxStep) {
  const size_t slash = gTree.find_last_of('/');
  LoadPanel(0, gTree.substr(0, slash + 1), gTree.substr(slash + 1));
  LoadPanel(1, into, "");
  // The panels' rows come from their workers, as a user sees them before pressing F5.
  while (AnyPanelRowsPending()) {
    const int kind = Ui::WaitWindowEvent(20);
    if (kind != Ui::Ev_None) FileManagerLoop(kind, Ui::CurrentEvent());
  }
  SetActivePanel(0);
  auto handle = [&](int kind, const Ui::UiEvent& e) {
    const auto t0 = std::chrono::steady_clock::now();
    FileManagerLoop(kind, e);
    const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    if (took > *maxStep) gLongestKind = kind;
    *maxStep = std::max(*maxStep, took);
  };
  Ui::UiEvent key;
  key.kind = Ui::Ev_Menu;
  key.window = FmIds::Window;
  key.menu = 2015;  // F5
  const auto start = std::chrono::steady_clock::now();
  FileManagerLoop(Ui::Ev_Menu, key);
  key.window = FmDialogIds::Target;
  key.menu = FmMenu_TargetOk;
  FileManagerLoop(Ui::Ev_Menu, key);
  gStartSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (!Ui::IsWindow(FmDialogIds::Progress)) return false;
  while (FmOperationBusy() || Ui::IsWindow(FmDialogIds::Progress)) {
    const int kind = Ui::WaitWindowEvent(100);
    if (kind != Ui::Ev_None) handle(kind, Ui::CurrentEvent());
  }
  return FmStatusText() == u"Operation completed successfully";
}

void BM_FmCopyTreeWindow(benchmark::State& state) {
  if (!EnsureTree()) return state.SkipWithError("the input tree could not be written");
  if (!Ui::EnsureGuiContext() || BuildFileManagerWindow(u"Quorvex File Manager", 1000, 650) != FmIds::Window) {
    state.SkipWithError("the file manager window could not be opened");
    return;
  }
  const WorkerEventQueueSlots saved = G_WorkerEventQueue;
  G_WorkerEventQueue.post = PostToWindowQueue;
  G_WorkerEventQueue.takePending = nullptr;
  double best = 1e30, maxStep = 0, startBest = 1e30;
  bool ok = true;
  for (auto _ : state) {
    for (int round = 0; ok && round < 3; ++round) {
      const std::string into = FreshTarget();
      double cpu = 0, step = 0;
      const double s = Seconds([&] { return WindowCopy(into, &step); }, false, &cpu);
      std::filesystem::remove_all(into);
      ok = s >= 0;
      best = std::min(best, s);
      maxStep = std::max(maxStep, step);
      startBest = std::min(startBest, gStartSeconds);
    }
    state.SetIterationTime(ok ? best : 0);
  }
  CloseFileManager();
  G_WorkerEventQueue = saved;
  if (!ok) {
    state.SkipWithError("the window's copy failed");
    return;
  }
  state.counters["ours_s"] = best;
  state.counters["max_step_ms"] = maxStep * 1000;
  state.counters["start_ms"] = startBest * 1000;
  if (gJournaledTreeSeconds > 0) state.counters["vs_journaled"] = best / gJournaledTreeSeconds;
  std::printf("BM_FmCopyTreeWindow: %.3f s, journaled %.3f s: %.3f x; longest event %.2f ms (kind 0x%x); F5 and Return %.2f ms\n", best,
              gJournaledTreeSeconds, gJournaledTreeSeconds > 0 ? best / gJournaledTreeSeconds : 0.0, maxStep * 1000, unsigned(gLongestKind), startBest * 1000);
}
void BM_FmCopyTreeJournaled5000(benchmark::State& state) {
  if (!EnsureSmallTree()) return state.SkipWithError("the input tree could not be written");
  Journaled(state, gSmallTree, 5000);
}

// One folder of small files copied plainly and through the journal, in turns (which goes first
// alternates), each into a fresh folder removed afterwards.
void BM_FmCopyFlatJournaled(benchmark::State& state) {
  if (!EnsureFlat()) return state.SkipWithError("the input folder could not be written");
  double plain = 1e30, journaled = 1e30, plainCpu = 1e30, journaledCpu = 1e30;
  for (auto _ : state) {
    for (int round = 0; round < 3; ++round) {
      for (int turn = 0; turn < 2; ++turn) {
        const bool withJournal = (round + turn) % 2 == 1;
        const std::string into = FreshTarget();
        double cpu = 0;
        const double s =
            Seconds([&] { return withJournal ? JournaledCopy(gFlat, into) : OurCopy(gFlat, into); }, false, &cpu);
        std::filesystem::remove_all(into);
        if (s < 0) return state.SkipWithError("a copy failed");
        (withJournal ? journaled : plain) = std::min(withJournal ? journaled : plain, s);
        (withJournal ? journaledCpu : plainCpu) = std::min(withJournal ? journaledCpu : plainCpu, cpu);
      }
    }
    state.SetIterationTime(journaled);
  }
  state.counters["plain_s"] = plain;
  state.counters["journaled_s"] = journaled;
  state.counters["vs_plain_copy"] = journaled / plain;
  std::printf("BM_FmCopyFlatJournaled (%lld files in one folder): journaled %.3f s (cpu %.3f s), plain %.3f s "
              "(cpu %.3f s): %.2f x the plain copy (cpu %.2f x)\n",
              static_cast<long long>(gFlatFiles), journaled, journaledCpu, plain, plainCpu, journaled / plain,
              journaledCpu / plainCpu);
}

BENCHMARK(BM_FmCopyFile)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FmCopyTree)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FmCopyTreeJournaled)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FmCopyTreeJournaled5000)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FmCopyFlatJournaled)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FmCopyTreeWindow)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  std::string work = Flag(argc, argv, "--work", "");
  bool madeWork = false;
  if (work.empty()) {
    work = MakeTempFolder("quorvex-bench-fm");
    if (work.empty()) return 1;
    madeWork = true;
  }
  gBase = work;
  gWork = work + "/runs";
  std::filesystem::create_directories(gWork);
  gFile = Flag(argc, argv, "--file", "");
  gTree = Flag(argc, argv, "--tree", "");
  gFileMib = std::atoll(Flag(argc, argv, "--file-mib", "2048").c_str());
  gFlatFiles = std::atoll(Flag(argc, argv, "--flat-files", "50000").c_str());
  if (gTree.empty()) {
    gTreeFiles = std::atoll(Flag(argc, argv, "--tree-files", "50000").c_str());
  } else {
    gTreeFiles = 0;
    for (auto it = std::filesystem::recursive_directory_iterator(gTree); it != std::filesystem::recursive_directory_iterator(); ++it)
      gTreeFiles += it->is_regular_file();
  }
  benchmark::Initialize(&argc, argv);
  BenchVerdict::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::filesystem::remove_all(gWork);
  if (madeWork) {
    std::filesystem::remove_all(work);
  } else {
    if (gMadeFile) std::filesystem::remove(gFile);
    if (gMadeTree) std::filesystem::remove_all(gTree);
    if (!gSmallTree.empty()) std::filesystem::remove_all(gSmallTree);
    if (!gFlat.empty()) std::filesystem::remove_all(gFlat);
  }
  return 0;
}
