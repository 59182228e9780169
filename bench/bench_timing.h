// Small helpers the benchmarks share: a wall clock in milliseconds, processor times, a file's size
// and a new temporary folder (the mains and generated inputs are in bench_main.h).
#pragma once

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <time.h>

inline double NowMs() {
  using namespace std::chrono;
  return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

// Processor time of this process (all its threads), in milliseconds.
inline double OwnCpuMs() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return double(t.tv_sec) * 1000.0 + double(t.tv_nsec) / 1e6;
}

// What the calling thread has had so far: its processor time (user + system) in milliseconds,
// the times the scheduler took the processor from it while it could run, its page faults that
// had to read from a file or device, and the time it waited for a processor while it could run
// (from /proc/thread-self/schedstat; 0 where the kernel keeps none). Over one step, wall time
// less the processor time less that wait is the time the thread slept or was blocked.
struct ThreadUsage {
  double cpuMs = 0;
  int64_t preempted = 0, majorFaults = 0;
  double runQueueMs = 0;
};
inline ThreadUsage ThreadUsageNow() {
  rusage u{};
  getrusage(RUSAGE_THREAD, &u);
  auto ms = [](const timeval& v) { return double(v.tv_sec) * 1000.0 + double(v.tv_usec) / 1000.0; };
  ThreadUsage usage{ms(u.ru_utime) + ms(u.ru_stime), int64_t(u.ru_nivcsw), int64_t(u.ru_majflt), 0};
  timespec t{};  // the exact figure (the usage counts whole ticks on some kernels)
  if (clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t) == 0)
    usage.cpuMs = double(t.tv_sec) * 1000.0 + double(t.tv_nsec) / 1e6;
  if (std::FILE* f = std::fopen("/proc/thread-self/schedstat", "r")) {
    unsigned long long onCpu = 0, waited = 0;
    if (std::fscanf(f, "%llu %llu", &onCpu, &waited) == 2) usage.runQueueMs = double(waited) / 1e6;
    std::fclose(f);
  }
  return usage;
}

// The longest of a run of steps and what its thread did meanwhile (see ThreadUsage).
struct LongestStep {
  double ms = 0, cpuMs = 0, runQueueMs = 0;
  int64_t index = -1, preempted = 0, majorFaults = 0;
  void Note(int64_t step, double wallMs, const ThreadUsage& before, const ThreadUsage& after) {
    if (wallMs <= ms) return;
    ms = wallMs;
    index = step;
    cpuMs = after.cpuMs - before.cpuMs;
    runQueueMs = after.runQueueMs - before.runQueueMs;
    preempted = after.preempted - before.preempted;
    majorFaults = after.majorFaults - before.majorFaults;
  }
  // Its counters under `prefix` (the wall time itself is the caller's own counter).
  void Report(benchmark::State& state, const std::string& prefix) const {
    state.counters[prefix + "_index"] = double(index);
    state.counters[prefix + "_cpu_ms"] = cpuMs;
    state.counters[prefix + "_run_queue_ms"] = runQueueMs;
    state.counters[prefix + "_preempted"] = double(preempted);
    state.counters[prefix + "_major_faults"] = double(majorFaults);
  }
};

// Processor time of the children waited for so far (user + system), in milliseconds.
inline double ChildrenCpuMs() {
  rusage u{};
  getrusage(RUSAGE_CHILDREN, &u);
  auto ms = [](const timeval& v) { return double(v.tv_sec) * 1000.0 + double(v.tv_usec) / 1000.0; };
  return ms(u.ru_utime) + ms(u.ru_stime);
}

// 0 when the file cannot be read.
inline int64_t FileSize(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 ? int64_t(info.st_size) : 0;
}

// A new folder "<prefix>-XXXXXX" under $TMPDIR (else /tmp); "" when none could be made. The
// caller removes it.
inline std::string MakeTempFolder(const std::string& prefix) {
  const char* tmp = std::getenv("TMPDIR");
  std::string dir = std::string(tmp && *tmp ? tmp : "/tmp") + "/" + prefix + "-XXXXXX";
  return mkdtemp(dir.data()) ? dir : std::string();
}
