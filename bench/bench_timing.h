// Small helpers the benchmarks share: a wall clock in milliseconds, a file's size and a new
// temporary folder (the mains and generated inputs are in bench_main.h).
#pragma once

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <sys/stat.h>

inline double NowMs() {
  using namespace std::chrono;
  return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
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
