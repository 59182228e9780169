// The main of a benchmark that runs over a file or folder, often beside an outside tool: its own
// switches, the input named by a switch (or a variable) or else generated into a temporary folder
// by the benchmark's own hook (and removed at the end), one read of it so every run finds it in
// the page cache; the pieces of a generated log; and the outside tool's runs, best of 3, with the
// counters that compare the two. Header-only: each benchmark is one program.
#pragma once

#include <benchmark/benchmark.h>

#include "bench_verdict.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "bench_timing.h"

namespace BenchMain {

// The text as one shell word.
inline std::string ShellQuoted(const std::string& text) {
  std::string out = "'";
  for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

// One of the program's own switches: "--name=" and what takes its value.
struct Switch {
  const char* prefix;
  std::function<void(const char* value)> take;
};
inline Switch TextSwitch(const char* prefix, std::string* to) {
  return {prefix, [to](const char* value) { *to = value; }};
}
inline Switch NumberSwitch(const char* prefix, int64_t* to) {
  return {prefix, [to](const char* value) { *to = std::atoll(value); }};
}

// What the benchmark runs over and how it is made when none is named.
struct InputSpec {
  const char* pathSwitch = "--file=";      // names the input
  const char* variable = nullptr;          // an environment variable naming it when the switch does not
  const char* folderPrefix = "quorvex-bench";  // the temporary folder, before "-XXXXXX"
  const char* generatedName = "big.log";   // the input inside that folder; "" for the folder itself
  bool generateMissing = false;            // a named input that is not there is generated too (and kept)
  bool readIntoCache = true;               // read once before the benchmarks
  std::function<void(const std::string& path)> generate;  // writes the input at the path
};

// Reads the switches (the benchmark library passes over the ones it does not know), makes the
// input when it must and reads it once; the destructor removes a generated folder.
class Input {
 public:
  Input(int argc, char** argv, const InputSpec& spec, const std::vector<Switch>& switches) {
    const size_t pathLength = std::strlen(spec.pathSwitch);
    for (int i = 1; i < argc; ++i) {
      if (std::strncmp(argv[i], spec.pathSwitch, pathLength) == 0) path_ = argv[i] + pathLength;
      for (const Switch& s : switches)
        if (std::strncmp(argv[i], s.prefix, std::strlen(s.prefix)) == 0) s.take(argv[i] + std::strlen(s.prefix));
    }
    if (const char* named = spec.variable ? std::getenv(spec.variable) : nullptr; path_.empty() && named && *named)
      path_ = named;
    if (path_.empty()) {
      folder_ = MakeTempFolder(spec.folderPrefix);
      if (folder_.empty()) return;
      path_ = *spec.generatedName ? folder_ + "/" + spec.generatedName : folder_;
    }
    struct stat st {};
    if (!folder_.empty() || (spec.generateMissing && stat(path_.c_str(), &st) != 0)) spec.generate(path_);
    if (!folder_.empty() && stat(path_.c_str(), &st) != 0) {
      path_.clear();  // the hook could not make it
      return;
    }
    // Into the page cache; -H: a named link is read through.
    if (spec.readIntoCache &&
        std::system(("find -H " + ShellQuoted(path_) + " -type f -exec cat {} + > /dev/null").c_str()) != 0)
      std::fprintf(stderr, "could not read %s\n", path_.c_str());
  }
  ~Input() {
    std::error_code ignored;
    if (!folder_.empty()) std::filesystem::remove_all(folder_, ignored);
  }
  Input(const Input&) = delete;
  Input& operator=(const Input&) = delete;
  const std::string& Path() const { return path_; }  // empty when none could be had
  bool Ready() const { return !path_.empty(); }

 private:
  std::string path_, folder_;
};

// The words of a generated log line.
inline constexpr const char* kLogWords[16] = {"request", "served",     "user", "cache", "miss", "retry",
                                              "timeout", "worker",     "queued", "done", "error", "connection",
                                              "pool",    "ERROR",      "INFO", "WARN"};

// The pieces of a generated log. A line of 60 to 140 bytes onto *out: a timestamp, 6 to 17 of the
// 16 words (each with a space after it), `middle`, and an id; the state *r steps once a line, so
// the same seed makes the same lines.
inline void AppendWordLogLine(uint64_t* r, int64_t line, const char* const (&words)[16], const std::string& middle,
                              std::string* out) {
  *r ^= *r << 13, *r ^= *r >> 7, *r ^= *r << 17;
  *out += "2026-12-27T01:" + std::to_string(line % 60) + ":00.000Z ";
  for (int w = 0; w < int(6 + *r % 12); ++w) {
    *out += words[(*r >> (w * 4)) % 16];
    *out += ' ';
  }
  *out += middle;
  *out += "id=" + std::to_string(*r % 1000000) + "\n";
}

// Writes the lines `append(line, written, &buffer)` makes into a new file at the path, in chunks
// of a little over `chunk` bytes, until at least `bytes` are written; ends the program when it
// cannot be made.
inline void WriteLogOfBytes(const std::string& path, int64_t bytes,
                            const std::function<void(int64_t line, int64_t written, std::string* buffer)>& append,
                            size_t chunk = (1 << 20) - 512) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) std::exit(1);
  std::string buffer;
  buffer.reserve(chunk + 512);
  int64_t written = 0;
  for (int64_t line = 0; written < bytes; ++line) {
    append(line, written, &buffer);
    if (buffer.size() > chunk) {
      written += int64_t(std::fwrite(buffer.data(), 1, buffer.size(), f));
      buffer.clear();
    }
  }
  std::fwrite(buffer.data(), 1, buffer.size(), f);
  std::fclose(f);
}

// A log of lines of 60 to 140 bytes with varying numbers, at least `bytes` of them.
inline void WriteVaryingLog(const std::string& path, int64_t bytes) {
  static const char* levels[] = {"INFO", "DEBUG", "WARN", "ERROR", "INFO", "INFO"};
  WriteLogOfBytes(
      path, bytes,
      [](int64_t n, int64_t, std::string* chunk) {
        char line[256];
        const int len = std::snprintf(
            line, sizeof line,
            "2026-01-%02lld 12:%02lld:%02lld.%03lld [%s] worker-%lld request %lld served in %lld ms%s\n",
            (long long)(n % 28 + 1), (long long)(n / 60 % 60), (long long)(n % 60), (long long)(n % 1000),
            levels[n % 6], (long long)(n % 97), (long long)n, (long long)(n * 7 % 1500),
            n % 3 == 0 ? " after two retries of the cache lookup" : "");
        chunk->append(line, size_t(len));
      },
      4u << 20);
}

// Ends the benchmark's run with the reason: BenchVerdict then ends the program with 1.
inline void Fail(benchmark::State& state, const std::string& reason) {
  state.SkipWithError(reason.c_str());
}

// The registered benchmarks with the benchmark library's switches (--benchmark_filter,
// --benchmark_out=F for its JSON, ...). The program ends with 1 when the filter selected none of
// them or one of them failed (see bench_verdict.h).
inline int RunBenchmarks(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  BenchVerdict::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

// The main of a benchmark over a large file on the window runtime: --file=F names it (else a
// 1.1 GiB log is generated under the prefix and removed at the end), the offscreen platform is
// the default; `done` runs after the benchmarks, before the clean-up.
inline int RunBenchmarksOverLargeFile(int argc, char** argv, std::string* file, const char* prefix,
                                      const std::function<void()>& done) {
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  const Input input(
      argc, argv,
      {.folderPrefix = prefix,
       .readIntoCache = false,
       .generate = [](const std::string& path) { WriteVaryingLog(path, (int64_t(11) << 30) / 10); }},
      {});
  *file = input.Path();
  if (FileSize(*file) < (int64_t(1) << 30)) std::fprintf(stderr, "note: %s is below 1 GiB\n", file->c_str());
  RunBenchmarks(argc, argv);
  done();
  return 0;
}

// One run of a command through the shell, its output read to the end through a pipe into *out (a
// tool writing to /dev/null may stop early, as grep -c does at its first match); answers its exit
// status, -1 when it could not be started.
inline int RunShell(const std::string& command, std::string* out) {
  std::FILE* p = popen(command.c_str(), "r");
  if (!p) return -1;
  char buf[4096];
  for (size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) out->append(buf, n);
  return pclose(p);
}

// The CSV benchmarks' input: --file=F from the arguments (the others go to `rest`), else the
// 3,500,000-row corpus of make-csv-corpus.sh (the source folder's script) written into a new
// temporary folder under the prefix, which *folder names (the caller removes it). False when the
// corpus could not be made.
// The shell command that writes `rows` rows of the source folder's bench/make-csv-corpus.sh
// into `path`, and running it (true when it exited with 0).
inline std::string CsvCorpusCommand(const char* sourceDir, const std::string& path, long long rows) {
  return "bash " + ShellQuoted(std::string(sourceDir) + "/bench/make-csv-corpus.sh") + " " + ShellQuoted(path) +
         " '' " + std::to_string(rows);
}
inline bool MakeCsvCorpus(const char* sourceDir, const std::string& path, long long rows) {
  std::string out;
  return RunShell(CsvCorpusCommand(sourceDir, path, rows), &out) == 0;
}

inline bool CsvFileOrCorpus(int argc, char** argv, const char* sourceDir, const char* prefix, std::string* file,
                            std::string* folder, std::vector<char*>* rest) {
  for (int i = 0; i < argc; ++i) {
    if (std::strncmp(argv[i], "--file=", 7) == 0) *file = argv[i] + 7;
    else rest->push_back(argv[i]);
  }
  if (!file->empty()) return true;
  *folder = MakeTempFolder(prefix);
  *file = *folder + "/rows.csv";
  return MakeCsvCorpus(sourceDir, *file, 3500000);
}

// The command with its standard output sent to the caller's pipe where it said /dev/null: GNU
// grep, among others, stops at its first match when it sees its output is /dev/null, which would
// make a reference look faster than the work it stands for. A redirect of another stream
// ("2>/dev/null") stays.
inline std::string WithOutputToPipe(const std::string& command) {
  std::string out;
  for (size_t i = 0; i < command.size();) {
    const bool stdoutRedirect = command[i] == '>' && (i == 0 || (!std::isdigit(static_cast<unsigned char>(command[i - 1])) &&
                                                                 command[i - 1] != '&' && command[i - 1] != '>'));
    if (stdoutRedirect) {
      size_t j = i + 1;
      while (j < command.size() && command[j] == ' ') ++j;
      if (command.compare(j, 9, "/dev/null") == 0 && (j + 9 == command.size() || command[j + 9] == ' ')) {
        while (!out.empty() && out.back() == ' ') out.pop_back();
        i = j + 9;
        continue;
      }
    }
    out += command[i++];
  }
  return out;
}

// One run of a command through the shell, its whole output read through a pipe and thrown away
// but for its first `keep` bytes, which go to *head. Answers its exit status, -1 when it could not
// be started.
inline int RunShellDrained(const std::string& command, size_t keep, std::string* head) {
  std::FILE* p = popen(command.c_str(), "r");
  if (!p) return -1;
  static char buf[1 << 16];
  for (size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;)
    if (head->size() < keep) head->append(buf, std::min(n, keep - head->size()));
  return pclose(p);
}

// RunShellDrained, and the peak resident memory of the command's process tree in MB through
// /usr/bin/time (a fork of this process would count this process's pages as the child's own
// until it execs); -1 when that is not there.
inline int RunShellMeasured(const std::string& command, size_t keep, std::string* out, double* peakMb) {
  if (peakMb) *peakMb = -1;
  if (!peakMb || access("/usr/bin/time", X_OK) != 0) return RunShellDrained(command, keep, out);
  char path[] = "/tmp/quorvex-bench-peak-XXXXXX";
  const int fd = mkstemp(path);
  if (fd < 0) return RunShellDrained(command, keep, out);
  close(fd);
  const int status = RunShellDrained("/usr/bin/time -f %M -o " + ShellQuoted(path) + " sh -c " + ShellQuoted(command), keep, out);
  if (std::FILE* f = std::fopen(path, "r")) {
    long long kb = -1;
    // The last line is the figure (a line above it may say the command's exit status).
    for (char line[256]; std::fgets(line, sizeof line, f);) std::sscanf(line, "%lld", &kb);
    std::fclose(f);
    if (kb >= 0) *peakMb = double(kb) / 1024.0;
  }
  unlink(path);
  return status;
}

// Three runs of an outside tool.
struct ToolRuns {
  double bestMs = -1;        // the best wall time; -1 when the tool could not be started
  long long count = -1;      // the first number the last run printed; -1 when none
  bool succeeded = false;    // every run exited with 0
  double peakRssMb = -1;     // the smallest of the three runs' peak resident memory
  double bestCpuMs = -1;     // the smallest of the three runs' processor time (user and system, every thread)
};

// The processor time of the waited-for child processes so far (theirs and their own children's).
inline double ChildrenCpuMs() {
  rusage usage{};
  if (getrusage(RUSAGE_CHILDREN, &usage) != 0) return 0;
  auto ms = [](const timeval& t) { return double(t.tv_sec) * 1000.0 + double(t.tv_usec) / 1000.0; };
  return ms(usage.ru_utime) + ms(usage.ru_stime);
}
// Its standard output always comes through a pipe (WithOutputToPipe), read to the end.
inline ToolRuns BestOfThree(const std::string& commandIn) {
  const std::string command = WithOutputToPipe(commandIn);
  ToolRuns runs;
  double best = 1e300, peak = 1e300, cpu = 1e300;
  runs.succeeded = true;
  for (int i = 0; i < 3; ++i) {
    std::string out;
    double runPeak = 0;
    const double start = NowMs(), cpuBefore = ChildrenCpuMs();
    const int status = RunShellMeasured(command, 4096, &out, &runPeak);
    if (status == -1) return ToolRuns{};
    best = std::min(best, NowMs() - start);
    cpu = std::min(cpu, ChildrenCpuMs() - cpuBefore);
    peak = std::min(peak, runPeak);
    runs.succeeded = runs.succeeded && status == 0;
    if (std::sscanf(out.c_str(), "%lld", &runs.count) != 1) runs.count = -1;
  }
  runs.bestMs = best;
  runs.peakRssMb = peak;
  runs.bestCpuMs = cpu;
  return runs;
}

// The process's peak resident memory in MB since the last ResetPeakRss (or its start).
inline double PeakRssMb() {
  std::FILE* f = std::fopen("/proc/self/status", "r");
  if (!f) return 0;
  double mb = 0;
  for (char line[256]; std::fgets(line, sizeof line, f);)
    if (std::strncmp(line, "VmHWM:", 6) == 0) mb = std::atof(line + 6) / 1024.0;
  std::fclose(f);
  return mb;
}
inline void ResetPeakRss() {
  if (std::FILE* f = std::fopen("/proc/self/clear_refs", "w")) {
    std::fputs("5", f);
    std::fclose(f);
  }
}

// Goals a benchmark holds. A missed bound (its counters still shown, a line on stderr) or a run
// that did no work (shown as the run's error) makes the program end with 1 (GoalsExitCode).
inline bool& GoalMissed() {
  static bool missed = false;
  return missed;
}
inline int GoalsExitCode() { return GoalMissed() ? 1 : 0; }
// `value` against `bound` (at most): the counters <name> and <name>_bound; false when missed.
inline bool CheckAtMost(benchmark::State& state, const std::string& name, double value, double bound) {
  state.counters[name] = value;
  state.counters[name + "_bound"] = bound;
  if (value <= bound) return true;
  GoalMissed() = true;
  std::fprintf(stderr, "GOAL MISSED: %s = %.1f, bound %.1f\n", name.c_str(), value, bound);
  return false;
}
// A run that did no work fails.
inline bool CheckDidWork(benchmark::State& state, bool did, const char* what) {
  if (did) return true;
  GoalMissed() = true;
  std::fprintf(stderr, "NO WORK: %s\n", what);
  state.SkipWithError(what);
  return false;
}

// The counters of a run beside grep: best_ms, grep_best_ms and ratio (best_ms / grep_best_ms).
inline void SetBesideGrepCounters(benchmark::State& state, double bestMs, double grepBestMs) {
  state.counters["best_ms"] = bestMs;
  state.counters["grep_best_ms"] = grepBestMs;
  state.counters["ratio"] = bestMs / grepBestMs;
}

}  // namespace BenchMain
