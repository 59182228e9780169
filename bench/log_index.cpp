// The level and time indexes of a big log, from the open to their publication, beside
// `LC_ALL=C grep -c ERROR` on the same file in the same run (best of 3 each).
//
//   bench_log_index [--file=PATH] [benchmark flags]
//
// The file (else a 1 GiB log from bench/make-big-log.sh, removed at the end) is opened mapped
// into a session as the editor opens it, and the deferred-job queue is pumped by the runtime's
// 16 ms frame timer (headless) as the main loop does, until the index is published. As in the
// editor, a worker with something for its job's GUI step hurries the timer; --tick-only leaves
// that wake out (every hand-over then waits for the next tick).
//
// Counters: publish_ms (best of 3), grep_best_ms, ratio (publish_ms / grep_best_ms), max_step_ms
// (the longest pump), cpu_ms (the least processor time of the process from the open to the
// publication, all its threads), max_step_cpu_ms (the GUI thread's processor time in the longest job step), max_handover_ms (the longest time from a worker's last wake, its result,
// to the publication: the pump plus the merge), rss_growth_mib (the largest anonymous resident set seen minus the one
// before the open: the mapped file's pages are not counted), index_growth_mib (the same less
// the document's own line index, sampled together: what the index jobs hold at their peak),
// line_index_mib (the document's line index at the end), budget_mib (the session's index
// memory budget), lines; BM_LevelIndex also level_counts_equal (its counts against those of the
// log report on the same file).
#include <benchmark/benchmark.h>

#include "bench_verdict.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <string>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>

#include "bench_main.h"
#include "big_log_file.h"
#include "thread_cpu.h"

#include "core/document/background/deferred_jobs.h"
#include "core/document/session/editor_session.h"
#include "core/document/large/large_file_session.h"
#include "core/work/background_op.h"
#include "logs/index/log_index_jobs.h"
#include "logs/index/log_level_index.h"
#include "logs/log_levels.h"
#include "logs/report/log_report.h"
#include "logs/index/log_template_index.h"
#include "platform/ui/input/ui_events.h"
#include "platform/ui/windows/ui_windows.h"
#include "logs/levels/session_log_levels.h"

namespace {

std::unique_ptr<BenchLog::BigLogFile> g_log;
std::string g_file;
bool g_tickOnly = false;
constexpr int kEventWindow = 1, kFrameTimer = 2;
std::atomic<double> g_lastWakeMs{0};  // when a worker last asked for the pump (hurried or not)

double Ms();

void NoteWake() {
  g_lastWakeMs.store(Ms());
  if (!g_tickOnly) Ui::HurryWindowTimer(kEventWindow, kFrameTimer);
}
// The longest step of each job kind (which job a long pump was), and what it was made of: the
// GUI thread's processor time, its page faults, and its waits (voluntary switches: a lock, a
// fault's I/O) and preemptions (involuntary ones) during the step. Wall time far above processor
// time with preemptions is the machine's load, not the step's work.
struct StepCost {
  double wallMs = 0, cpuMs = 0;
  long minorFaults = 0, waits = 0, preemptions = 0;
};
StepCost g_longestStep[7] = {};

double Ms() {
  using namespace std::chrono;
  return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

double ProcessCpuMs() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return double(t.tv_sec) * 1000.0 + double(t.tv_nsec) / 1e6;
}

// Resident pages that are not backed by a file.
int64_t AnonymousResidentBytes() {
  const int fd = ::open("/proc/self/statm", O_RDONLY | O_CLOEXEC);
  if (fd < 0) return 0;
  char buf[256];
  const ssize_t n = ::read(fd, buf, sizeof buf - 1);
  ::close(fd);
  if (n <= 0) return 0;
  buf[n] = '\0';
  long long size = 0, resident = 0, shared = 0;
  if (std::sscanf(buf, "%lld %lld %lld", &size, &resident, &shared) != 3) return 0;
  return (resident - shared) * ::sysconf(_SC_PAGESIZE);
}

// The bytes of the line starts the mapped document holds (not the index jobs' memory).
int64_t LineIndexBytes(EditorSession* s) {
  std::lock_guard<std::mutex> lock(*s->largeIndex.mutex);
  return s->largeIndex.lineStarts.MemoryBytes();
}

struct Publication {
  double ms = -1;
  double handoverMs = -1;  // from the worker's last wake (its result) to the publication
  double maxStepMs = 0;
  int64_t growth = 0;
  int64_t indexGrowth = 0;  // less the document's line index
  int64_t lineIndex = 0;
  int64_t budget = 0;
  int64_t lines = 0;
  int64_t counts[6] = {};
  double cpuMs = 0;  // the process's processor time from the open to the publication
};

// Opens the file, pumps every 16 ms until `published` holds for the session's index.
template <class Done>
Publication OpenAndIndex(Done published) {
  Publication p;
  TabContext tab;
  G_ActiveTab = &tab;
  EditorSession* s = CreateEditorSession(&tab);
  tab.activeSession = s;
  const int64_t before = AnonymousResidentBytes();
  std::atomic<bool> done{false}, opened{false};
  std::atomic<int64_t> peak{before}, indexPeak{before};
  std::thread sampler([&] {
    while (!done.load()) {
      const int64_t anonymous = AnonymousResidentBytes();
      peak.store(std::max(peak.load(), anonymous));
      // The open replaces the line index's mutex: it is asked only once the open is over.
      indexPeak.store(std::max(indexPeak.load(), anonymous - (opened.load() ? LineIndexBytes(s) : 0)));
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  });
  const double start = Ms(), cpuStart = ProcessCpuMs();
  Ui::AddWindowTimer(kEventWindow, kFrameTimer, 16);
  SetDeferredJobPumpWake(NoteWake);
  g_lastWakeMs.store(0);
  const bool open = OpenLargeFileInSession(s, g_file, 0);
  opened.store(true);
  if (open) {
    while (Ms() - start < 5 * 60 * 1000.0) {  // five minutes at most
      if (Ui::WaitWindowEvent(1000) != Ui::Ev_Timer) continue;
      const double pumpStart = Ms();
      PumpDeferredJobs();
      p.maxStepMs = std::max(p.maxStepMs, Ms() - pumpStart);
      const auto index = SessionLogLevelsOf(s).levelIndex;
      if (index && published(*index)) {
        p.ms = Ms() - start;
        p.cpuMs = ProcessCpuMs() - cpuStart;
        p.handoverMs = g_lastWakeMs.load() > 0 ? Ms() - g_lastWakeMs.load() : -1;
        p.lines = index->LevelMap ? int64_t(index->LevelMap->size()) : 0;
        for (int k = 0; k < 6; ++k) p.counts[k] = index->LevelLines[k].Count;
        break;
      }
    }
  }
  SetDeferredJobPumpWake(nullptr);
  Ui::RemoveWindowTimer(kEventWindow, kFrameTimer);
  done.store(true);
  sampler.join();
  p.growth = peak.load() - before;
  p.indexGrowth = indexPeak.load() - before;
  p.lineIndex = LineIndexBytes(s);
  p.budget = SessionLogLevelsOf(s).indexMemoryBudget;
  ClearDeferredJobs();
  DestroyEditorSession(s);
  G_ActiveTab = nullptr;
  return p;
}

template <class Done>
void RunPublication(benchmark::State& state, Done published, Publication* last) {
  std::fill(std::begin(g_longestStep), std::end(g_longestStep), StepCost{});
  const double grepBest = BenchMain::BestOfThree("LC_ALL=C grep -c ERROR " + BenchMain::ShellQuoted(g_file)).bestMs;
  double best = 1e300, maxStep = 0, handover = 0, cpuBest = 1e300;
  int64_t growth = 0, indexGrowth = 0;
  for (auto _ : state) {
    const Publication p = OpenAndIndex(published);
    if (p.ms < 0) {
      state.SkipWithError("the index was not published");
      return;
    }
    best = std::min(best, p.ms);
    cpuBest = std::min(cpuBest, p.cpuMs);
    maxStep = std::max(maxStep, p.maxStepMs);
    handover = std::max(handover, p.handoverMs);
    growth = std::max(growth, p.growth);
    indexGrowth = std::max(indexGrowth, p.indexGrowth);
    *last = p;
  }
  state.counters["publish_ms"] = best;
  state.counters["cpu_ms"] = cpuBest;
  state.counters["grep_best_ms"] = grepBest;
  state.counters["ratio"] = best / grepBest;
  state.counters["max_step_ms"] = maxStep;
  state.counters["max_handover_ms"] = handover;
  state.counters["rss_growth_mib"] = double(growth) / 1048576.0;
  state.counters["index_growth_mib"] = double(indexGrowth) / 1048576.0;
  state.counters["line_index_mib"] = double(last->lineIndex) / 1048576.0;
  state.counters["budget_mib"] = double(last->budget) / 1048576.0;
  state.counters["lines"] = double(last->lines);
  const StepCost& worst = *std::max_element(std::begin(g_longestStep), std::end(g_longestStep),
                                             [](const StepCost& a, const StepCost& b) { return a.wallMs < b.wallMs; });
  state.counters["max_step_cpu_ms"] = worst.cpuMs;
  const struct {
    const char* name;
    int kind;
  } kinds[] = {{"template", kJobLogChunkScan}, {"time", kJobLogTimeIndex}, {"level", kJobLogLevelIndex}};
  std::printf("longest steps (wall / GUI thread cpu ms, minor faults, waits, preemptions):");
  for (const auto& k : kinds) {
    const StepCost& c = g_longestStep[k.kind];
    std::printf(" %s %.1f / %.1f, %ld, %ld, %ld;", k.name, c.wallMs, c.cpuMs, c.minorFaults, c.waits, c.preemptions);
  }
  std::printf("\n");
}

// The log report's level counts (FATAL, ERROR, WARN, INFO, DEBUG, TRACE, none).
bool CountsEqualReport(const Publication& p) {
  LogReportRequest q;
  q.inPath = g_file;
  LogReportResult r;
  if (!RunLogReport(&q, nullptr, nullptr, &r, nullptr)) return false;
  const int64_t ours[6] = {p.counts[5], p.counts[4], p.counts[3], p.counts[2], p.counts[1], p.counts[0]};
  // The editor counts the empty line after a final line break; the report does not.
  bool same = r.totalLines == p.lines || r.totalLines + 1 == p.lines;
  for (int k = 0; k < 6; ++k) same = same && r.levelCounts[k] == ours[k];
  std::printf("level counts %s the log report's: lines %lld / %lld", same ? "equal" : "DIFFER from",
              static_cast<long long>(p.lines), static_cast<long long>(r.totalLines));
  for (int k = 0; k < 6; ++k)
    std::printf(", %lld / %lld", static_cast<long long>(ours[k]), static_cast<long long>(r.levelCounts[k]));
  std::printf("\n");
  return same;
}

void BM_LevelIndex(benchmark::State& state) {
  Publication last;
  RunPublication(state, [](const LogLevelIndex& index) { return bool(index.LevelMap); }, &last);
  if (last.ms >= 0) state.counters["level_counts_equal"] = CountsEqualReport(last) ? 1 : 0;
}

void BM_TimeIndex(benchmark::State& state) {
  Publication last;
  RunPublication(
      state, [](const LogLevelIndex& index) { return index.BucketCount > 0 || index.FirstTimestamp > 0; }, &last);
}

BENCHMARK(BM_LevelIndex)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_TimeIndex)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace


void TimeEachStep() {
  auto wrap = [](std::function<void(DeferredJob&)>& slot, int kind) {
    slot = [inner = slot, kind](DeferredJob& job) {
      rusage before{}, after{};
      getrusage(RUSAGE_THREAD, &before);
      const double cpu = ThreadCpuMs(), start = Ms();
      inner(job);
      const double wall = Ms() - start;
      getrusage(RUSAGE_THREAD, &after);
      if (wall <= g_longestStep[kind].wallMs) return;
      g_longestStep[kind] = StepCost{wall, ThreadCpuMs() - cpu, after.ru_minflt - before.ru_minflt,
                                     after.ru_nvcsw - before.ru_nvcsw, after.ru_nivcsw - before.ru_nivcsw};
    };
  };
  wrap(G_DeferredJobHandlers.logChunkScanSlice, kJobLogChunkScan);
  wrap(G_DeferredJobHandlers.logTimeIndexSlice, kJobLogTimeIndex);
  wrap(G_DeferredJobHandlers.logLevelIndexSlice, kJobLogLevelIndex);
}

int main(int argc, char** argv) {
  int kept = 1;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--tick-only") == 0)
      g_tickOnly = true;
    else
      argv[kept++] = argv[i];
  }
  argc = kept;
  if (Ui::OpenEventWindow(kEventWindow) != kEventWindow) return 1;
  g_log = std::make_unique<BenchLog::BigLogFile>(argc, argv, QUORVEX_SOURCE_DIR, 1073741824LL, "");
  g_file = g_log->Path();
  if (g_file.empty()) return 1;
  RegisterLogTemplateIndex();
  RegisterLogIndexJobs();
  TimeEachStep();
  benchmark::Initialize(&argc, argv);
  BenchVerdict::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  g_log.reset();
  return 0;
}
