// The SQL bar's road in the real main window, timed for the window benchmarks: Enter in the
// query field, then the loop driven as the program drives it until the outcome is in the status
// text; beside it the engine alone (build/bench/duckdb_direct) on the same statement. See
// sql_bar_window.cpp for what each figure means.
#pragma once

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <string>

#include "core/text/text_utf.h"
#include "platform/ui/gadgets/ui_gadgets.h"
#include "platform/ui/input/ui_keys.h"
#include "platform/ui/input/ui_simulate.h"
#include "shell/startup/main_loop.h"
#include "sql/ui/bar/sql_bar_run.h"
#include "platform/ui/ui_context.h"

namespace SqlBarBench {

using Clock = std::chrono::steady_clock;
inline double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// User and system time of this process's threads, of the calling thread alone or of the
// process's waited-for children, in ms.
inline double CpuMs(int who) {
  rusage u {};
  getrusage(who, &u);
  const auto ms = [](const timeval& t) { return double(t.tv_sec) * 1000.0 + double(t.tv_usec) / 1000.0; };
  return ms(u.ru_utime) + ms(u.ru_stime);
}

// The calling thread's processor time in ms (finer than getrusage's ticks).
inline double ThreadCpuMs() {
  timespec t {};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) * 1000.0 + double(t.tv_nsec) / 1e6;
}

// How long a pass of the loop took: on the clock, and on the loop thread's processor (the rest
// of the clock time the thread waited for a core, which a loaded machine takes from it).
struct PassTime {
  double wall = 0, cpu = 0;
};

// One pass of the loop as the program makes it. A worker's call to the main thread runs where
// the program runs it: from the toolkit's events, before the pass's own event (a call after that
// event would add to the pass what the program does at the start of the next one).
inline PassTime Pass() {
  const auto t0 = Clock::now();
  const double cpu0 = ThreadCpuMs();
  Ui::FlushToolkit();
  MainLoopPass(0);
  PassTime p{Ms(Clock::now() - t0), ThreadCpuMs() - cpu0};
  return p;
}

inline std::string Status() { return Utf16ToUtf8(Ui::GetGadgetText(SqlBarGadgets::kStatus)); }

struct RoadRun {
  double ms = 0, cpu = 0;
  PassTime stall;     // the pass that took longest on the clock
  double busy = 0;    // the most processor time one pass took
  std::string status;
  void Note(const PassTime& p) {
    if (p.wall > stall.wall) stall = p;
    busy = std::max(busy, p.cpu);
  }
  void Keep(const RoadRun& other) {  // the longest passes of another run
    Note(other.stall);
    busy = std::max(busy, other.busy);
  }
};

// Enter in the field, then the loop until the query is done.
inline RoadRun RunRoad(const std::u16string& query) {
  Ui::SetGadgetText(SqlBarGadgets::kField, query);
  Ui::SetActiveGadget(SqlBarGadgets::kField);
  RoadRun r;
  // The bench polls far more often than the program's loop wakes: the loop thread's time counts
  // only in Enter's handling and in the pass that ended the road.
  const double cpu0 = CpuMs(RUSAGE_SELF), loop0 = CpuMs(RUSAGE_THREAD);
  const auto t0 = Clock::now();
  const double enterCpu0 = ThreadCpuMs();
  Ui::SimulateKey(1, SqlBarGadgets::kField, Ui::VK_Return);  // the run starts inside the key's handling
  r.Note({Ms(Clock::now() - t0), ThreadCpuMs() - enterCpu0});
  double loopWork = CpuMs(RUSAGE_THREAD) - loop0;
  int passes = 0;
  for (;;) {
    const double before = CpuMs(RUSAGE_THREAD);
    r.Note(Pass());
    if (!(SqlBarQueryRunning() || Status().empty() || Status().starts_with("Running"))) {
      loopWork += CpuMs(RUSAGE_THREAD) - before;
      break;
    }
    usleep(200);
    if (++passes % 20000 == 0) std::fprintf(stderr, "  still: '%s'\n", Status().c_str());
  }
  r.ms = Ms(Clock::now() - t0);
  r.status = Status();
  // The worker settles (closes the engine, opens the next query's database) off the clock but
  // on the processor's bill.
  for (const auto settled = Clock::now(); Ms(Clock::now() - settled) < 300;) {
    Pass();
    usleep(2000);
  }
  r.cpu = CpuMs(RUSAGE_SELF) - cpu0 - (CpuMs(RUSAGE_THREAD) - loop0) + loopWork;
  return r;
}

// The engine alone, one run at a time beside each run of the road (the load of the moment falls
// on both): its best time in ms and its processor time per run.
struct DirectSide {
  double best = -1, cpu = 0;
  int runs = 0;
  long long rows = -1;  // the rows of its result (the last run's)
};

inline void RunDirect(const std::string& statement, const std::string& folder, DirectSide& side) {
  const std::string sqlFile = folder + "/direct.sql";
  std::ofstream(sqlFile) << statement << ";\n";
  const std::string command = std::string(QUORVEX_BENCH_DIR) + "/duckdb_direct --lib '" + QUORVEX_BIN_DIR +
                              "/libduckdb.so' --sql '" + sqlFile + "' --runs 1";
  const double cpu0 = CpuMs(RUSAGE_CHILDREN);
  FILE* out = popen(command.c_str(), "r");
  if (!out) return;
  double ms = -1;
  long long rows = -1;
  char line[512];
  while (std::fgets(line, sizeof line, out)) std::sscanf(line, "statement %*d: best %lf ms, %lld rows", &ms, &rows);
  if (pclose(out) != 0 || ms < 0) return;
  side.cpu += CpuMs(RUSAGE_CHILDREN) - cpu0;
  ++side.runs;
  side.rows = rows;
  if (side.best < 0 || ms < side.best) side.best = ms;
}

inline void Report(const char* name, const RoadRun& best, double cpu, const DirectSide& engine) {
  const double direct = engine.best, directCpu = engine.runs ? engine.cpu / engine.runs : 0;
  std::printf("%-9s road %8.0f ms  duckdb_direct %8.0f ms  ratio %.3f  cpu %6.0f vs %6.0f ms = %.3f  (%s)\n",
              name, best.ms, direct, direct > 0 ? best.ms / direct : 0.0, cpu, directCpu,
              directCpu > 0 ? cpu / directCpu : 0.0, best.status.c_str());
  std::printf("          longest loop pass %.1f ms (%.1f ms of it on the processor), most processor time in "
              "one pass %.1f ms\n", best.stall.wall, best.stall.cpu, best.busy);
}

}  // namespace SqlBarBench
