// The processor time of each thread of this process (from /proc/self/task/*/schedstat, in
// nanoseconds on the processor), to tell which threads a measured step's process time went to.
#pragma once

#include <dirent.h>
#include <time.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

// Processor time of the calling thread, in milliseconds.
inline double ThreadCpuMs() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) * 1000.0 + double(t.tv_nsec) / 1e6;
}

struct ThreadCpu {
  std::string name;
  double ms = 0;
};

// Thread id -> name and processor time so far.
inline std::map<int, ThreadCpu> ThreadCpuNow() {
  std::map<int, ThreadCpu> threads;
  DIR* dir = opendir("/proc/self/task");
  if (!dir) return threads;
  while (dirent* e = readdir(dir)) {
    if (e->d_name[0] < '0' || e->d_name[0] > '9') continue;
    const std::string base = std::string("/proc/self/task/") + e->d_name;
    ThreadCpu t;
    if (FILE* f = std::fopen((base + "/schedstat").c_str(), "r")) {
      unsigned long long ns = 0;
      if (std::fscanf(f, "%llu", &ns) == 1) t.ms = double(ns) / 1e6;
      std::fclose(f);
    }
    if (FILE* f = std::fopen((base + "/comm").c_str(), "r")) {
      char name[64] = {};
      if (std::fgets(name, sizeof name, f)) t.name = name;
      std::fclose(f);
      while (!t.name.empty() && (t.name.back() == '\n')) t.name.pop_back();
    }
    threads[std::atoi(e->d_name)] = t;
  }
  closedir(dir);
  return threads;
}

// What each thread spent between two readings (threads that spent nothing left out; a thread
// that began meanwhile counts from zero).
inline std::vector<ThreadCpu> ThreadCpuSpent(const std::map<int, ThreadCpu>& before,
                                             const std::map<int, ThreadCpu>& after) {
  std::vector<ThreadCpu> spent;
  for (const auto& [id, t] : after) {
    const auto was = before.find(id);
    const double ms = t.ms - (was == before.end() ? 0.0 : was->second.ms);
    if (ms > 0.0005) spent.push_back({t.name + "/" + std::to_string(id), ms});
  }
  return spent;
}
