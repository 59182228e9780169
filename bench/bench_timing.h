// Small helpers the benchmarks share: a wall clock in milliseconds, a file's size, a generated
// large log and the main of the benchmarks that run over a large file.
#pragma once

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <vector>
#include <cstdio>
#include <cstdlib>
#include <cstdint>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

inline double NowMs() {
  using namespace std::chrono;
  return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

// 0 when the file cannot be read.
inline int64_t FileSize(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 ? int64_t(info.st_size) : 0;
}

// A log of at least `bytes` bytes (lines of 60 to 140 bytes with varying numbers) as big.log in a
// new temporary folder (*folder; the caller removes both); "" when it cannot be written.
inline std::string GenerateLog(int64_t bytes, const char* prefix, std::string* folder) {
  const char* tmp = std::getenv("TMPDIR");
  std::string dir = std::string(tmp && *tmp ? tmp : "/tmp") + "/" + prefix + "-XXXXXX";
  if (!mkdtemp(dir.data())) return {};
  *folder = dir;
  const std::string path = dir + "/big.log";
  FILE* out = std::fopen(path.c_str(), "wb");
  if (!out) return {};
  static const char* levels[] = {"INFO", "DEBUG", "WARN", "ERROR", "INFO", "INFO"};
  std::string chunk;
  char line[256];
  int64_t written = 0;
  for (int64_t n = 0; written < bytes; ++n) {
    const int len = std::snprintf(line, sizeof line,
                                  "2026-01-%02lld 12:%02lld:%02lld.%03lld [%s] worker-%lld request %lld served in %lld ms%s\n",
                                  (long long)(n % 28 + 1), (long long)(n / 60 % 60), (long long)(n % 60),
                                  (long long)(n % 1000), levels[n % 6], (long long)(n % 97), (long long)n,
                                  (long long)(n * 7 % 1500), n % 3 == 0 ? " after two retries of the cache lookup" : "");
    chunk.append(line, size_t(len));
    if (chunk.size() > (4u << 20)) {
      written += int64_t(std::fwrite(chunk.data(), 1, chunk.size(), out));
      chunk.clear();
    }
  }
  std::fwrite(chunk.data(), 1, chunk.size(), out);
  std::fclose(out);
  return path;
}


// The main of a benchmark over a large file: --file=F names it (else a 1.1 GiB log is generated
// under the prefix and removed at the end), the offscreen platform is the default, the rest of
// the arguments go to the benchmark library; `done` runs after the benchmarks, before the clean-up.
inline int RunBenchmarksOverLargeFile(int argc, char** argv, std::string* file, const char* prefix,
                                      const std::function<void()>& done) {
  std::vector<char*> rest;
  for (int i = 0; i < argc; ++i) {
    if (std::strncmp(argv[i], "--file=", 7) == 0) *file = argv[i] + 7;
    else rest.push_back(argv[i]);
  }
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  std::string generated;
  if (file->empty()) *file = GenerateLog((int64_t(11) << 30) / 10, prefix, &generated);
  if (FileSize(*file) < (int64_t(1) << 30)) std::fprintf(stderr, "note: %s is below 1 GiB\n", file->c_str());
  int count = int(rest.size());
  benchmark::Initialize(&count, rest.data());
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  done();
  if (!generated.empty()) {
    unlink((generated + "/big.log").c_str());
    rmdir(generated.c_str());
  }
  return 0;
}
