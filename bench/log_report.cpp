// The whole log report (one pass, all four renderings) over a big log, beside `grep -c ERROR` on
// the same file in the same run, best of 3 each; and the checks that tie the fast road to the
// plain one: the seven level counts and the line count against `LC_ALL=C awk` applying the
// classifier's order, and the JSON of a parallel run against a run on one thread.
//
//   bench_log_report [--file=PATH] [--lines=N] [--threads=N] [--plain-file=PATH] [--plain-bytes=N]
//                    [benchmark flags]
//
// A missing PATH is generated first (15 M lines, about 1 GiB: the seven levels in upper and lower
// case, six timestamp forms and lines without one, bursts, gaps, clocks going back, more than
// 5,000 message shapes); without --file it is generated into a temporary folder and removed at
// the end. /var/log/dpkg.log and /var/log/apt/history.log are checked against awk as well when
// they are there.
//
// The command line's own run (bench LogReportCommandLine) is beside `grep -c -E` of the six level
// words, its start included, on that log and on a plain one where every line has an upper-case
// level near its start (grep finds a word early in each line there; bench LogReportPlainLog):
// --plain-file=PATH names it, else one of --plain-bytes=N (default 1 GiB) is generated into a
// temporary folder and removed at the end.
//
// Counters: best_ms, grep_best_ms, ratio (best_ms / grep_best_ms), rss_growth_mib (the largest
// resident set seen during a run minus the one before it), awk_counts_equal, sequential_json_equal;
// the command-line runs add cpu_ms, grep_cpu_ms and cpu_ratio (processor time, best of 3 each).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <thread>
#include <unistd.h>

#include "bench_main.h"

#include "core/text/timestamps/log_timestamps.h"
#include "core/text/text_utf.h"
#include "logs/report/log_report.h"
#include "platform/os/process/process_memory.h"

namespace {

std::string g_file;
int64_t g_lines = 15000000;
std::string g_plainFile;
int64_t g_plainBytes = int64_t(1) << 30;

std::string Pad(int64_t v, int width) {
  std::string s = std::to_string(v);
  return std::string(size_t(std::max<int>(0, width - int(s.size()))), '0') + s;
}

// A message shape per number: letters only where numbers would be folded away.
std::string Shape(unsigned n) {
  static const char* const kVerbs[] = {"served", "queued", "retried", "dropped", "cached", "failed", "opened",
                                       "closed", "timed out", "rejected", "merged", "flushed", "started"};
  std::string name;
  for (unsigned k = n; ; k /= 26) {
    name += char('a' + k % 26);
    if (k < 26) break;
  }
  return "svc-" + name + " request " + kVerbs[n % 13];
}

void Generate(const std::string& path) {
  const int64_t lines = g_lines;
  std::printf("generating %s (%lld lines)\n", path.c_str(), static_cast<long long>(lines));
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) {
    std::fprintf(stderr, "cannot write %s\n", path.c_str());
    std::exit(1);
  }
  static const char* const kLevels[] = {"INFO", "info", "INFO", "DEBUG", "debug", "WARN", "warn", "ERROR", "error",
                                        "TRACE", "trace", "FATAL", "fatal", "CRITICAL", "critical", "-"};
  static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov",
                                        "Dec"};
  std::mt19937_64 rng(20260821);
  int64_t t = 1787270400000;  // 2026-08-21 00:00:00
  std::string line, buffer;
  buffer.reserve(1 << 20);
  for (int64_t i = 0; i < lines; ++i) {
    const unsigned r = unsigned(rng());
    if (r % 1000 == 0) t += 60000 + rng() % 600000;       // a gap
    else if (r % 997 == 1) t -= rng() % 3000;             // a clock going back
    else if (r % 50 < 30) t += rng() % 3;                 // a burst
    else t += rng() % 40;
    const int64_t secs = t / 1000, ms = t % 1000;
    const CivilDate d = CivilFromDays(secs / 86400);
    const std::string hms = Pad(secs / 3600 % 24, 2) + ":" + Pad(secs / 60 % 60, 2) + ":" + Pad(secs % 60, 2);
    const std::string date = std::to_string(d.year) + "-" + Pad(d.month, 2) + "-" + Pad(d.day, 2);
    line.clear();
    switch (r / 7 % 20) {
      case 0: case 1: case 2: case 3: case 4: line = date + "T" + hms + "." + Pad(ms, 3) + "Z"; break;
      case 5: case 6: case 7: case 8: line = date + " " + hms + "," + Pad(ms, 3); break;
      case 9: case 10: case 11: line = date + " " + hms + "." + Pad(ms, 3); break;
      case 12: case 13: line = std::string(kMonths[d.month - 1]) + " " + Pad(d.day, 2) + " " + hms; break;
      case 14: case 15: line = "[" + date + " " + hms + "." + Pad(ms, 3) + "]"; break;
      case 16: line = "ts=" + std::to_string(t); break;
      default: line = "    at"; break;  // a stack frame without a timestamp
    }
    line += " ";
    line += kLevels[(r >> 11) % 16];
    line += " ";
    line += Shape(unsigned(rng() % 6000));
    line += " id=" + std::to_string(rng() % 100000000) + " in " + std::to_string(rng() % 5000) + "ms";
    line += '\n';
    buffer += line;
    if (buffer.size() > (1 << 20) - 256) {
      std::fwrite(buffer.data(), 1, buffer.size(), f);
      buffer.clear();
    }
  }
  std::fwrite(buffer.data(), 1, buffer.size(), f);
  std::fclose(f);
}

LogReportResult Analyse(const std::string& path) {
  LogReportRequest q;
  q.inPath = path;
  LogReportResult r;
  if (!RunLogReport(&q, nullptr, nullptr, &r, nullptr)) std::fprintf(stderr, "%s\n", Utf16ToUtf8(r.errorMessage).c_str());
  return r;
}

// The classifier's order in awk, ASCII upper case (LC_ALL=C).
bool CountsEqualAwk(const std::string& path) {
  const std::string program =
      "{l=toupper($0); if (index(l,\"FATAL\")||index(l,\"CRITICAL\")) f++; else if (index(l,\"ERR\")) e++; "
      "else if (index(l,\"WARN\")) w++; else if (index(l,\"INFO\")) i++; else if (index(l,\"DEBUG\")) d++; "
      "else if (index(l,\"TRACE\")) t++; else u++} END {printf \"%d %d %d %d %d %d %d %d\\n\", NR, f, e, w, i, "
      "d, t, u}";
  std::string out;
  BenchMain::RunShell("LC_ALL=C awk " + BenchMain::ShellQuoted(program) + " " + BenchMain::ShellQuoted(path), &out);
  const LogReportResult r = Analyse(path);
  std::string mine = std::to_string(r.totalLines);
  for (int64_t c : r.levelCounts) mine += " " + std::to_string(c);
  const bool same = out == mine + "\n";
  std::printf("awk check %s: %s%s", path.c_str(), same ? "equal" : "DIFFERENT ", same ? "\n" : "");
  if (!same) std::printf("(awk %s, ours %s)\n", out.c_str(), mine.c_str());
  return same;
}

void BM_LogReport(benchmark::State& state) {
  const double grepBest = BenchMain::BestOfThree("LC_ALL=C grep -c ERROR " + BenchMain::ShellQuoted(g_file)).bestMs;
  double best = 1e300;
  int64_t growth = 0;
  int64_t lines = 0;
  for (auto _ : state) {
    const int64_t before = Platform_Process::GetProcessMemoryUsage();
    std::atomic<bool> done{false};
    std::atomic<int64_t> peak{before};
    std::thread sampler([&] {
      while (!done.load()) {
        peak.store(std::max(peak.load(), Platform_Process::GetProcessMemoryUsage()));
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
      }
    });
    const double start = NowMs();
    const LogReportResult r = Analyse(g_file);
    const double ms = NowMs() - start;
    done = true;
    sampler.join();
    best = std::min(best, ms);
    growth = std::max(growth, peak.load() - before);
    lines = r.totalLines;
    benchmark::DoNotOptimize(r.json.size());
  }
  state.counters["lines"] = double(lines);
  if (lines < 1) state.SkipWithError("the report read no line: the run measured nothing");
  BenchMain::SetBesideGrepCounters(state, best, grepBest);
  state.counters["rss_growth_mib"] = double(growth) / 1048576.0;
  std::printf("log report best %.1f ms, grep -c ERROR best %.1f ms, ratio %.2f, resident growth %.1f MiB\n", best,
              grepBest, best / grepBest, double(growth) / 1048576.0);
}
BENCHMARK(BM_LogReport)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// The report as a user runs it: the command-line program, its start and library loading
// included, its text to a pipe, beside `grep -c -E` of the level words on the same file.
void CommandLineBesideGrep(benchmark::State& state, const std::string& path, const char* name) {
  const std::string file = BenchMain::ShellQuoted(path);
  const std::string ours = BenchMain::ShellQuoted(QUORVEX_BIN_DIR "/quorvex") + " --log-report --in " + file;
  BenchMain::ToolRuns runs, grep;
  for (auto _ : state) {
    runs = BenchMain::BestOfThree(ours);
    grep = BenchMain::BestOfThree("LC_ALL=C grep -c -E 'ERROR|WARN|INFO|DEBUG|FATAL|TRACE' " + file);
  }
  // The report's text names the lines it read: a run that read none, or failed, measured nothing.
  std::string json;
  BenchMain::RunShell(ours + " --json", &json);
  const size_t at = json.find("\"total_lines\": ");
  const long long lines = at == std::string::npos ? 0 : std::atoll(json.c_str() + at + 15);
  state.counters["lines"] = double(lines);
  if (!runs.succeeded || lines < 1) state.SkipWithError("the command read no line or failed: the run measured nothing");
  if (!grep.succeeded || grep.count < 1) state.SkipWithError("grep found no level word: its run measured nothing");
  BenchMain::SetBesideGrepCounters(state, runs.bestMs, grep.bestMs);
  // The processor time of both sides (every thread, user and system): what the run takes from a
  // machine whose cores are all busy.
  state.counters["cpu_ms"] = runs.bestCpuMs;
  state.counters["grep_cpu_ms"] = grep.bestCpuMs;
  state.counters["cpu_ratio"] = runs.bestCpuMs / grep.bestCpuMs;
  std::printf("log report command on %s: best %.1f ms, grep -c -E levels best %.1f ms (%lld lines matched), "
              "ratio %.2f (%lld lines); processor time best %.1f ms, grep's %.1f ms, ratio %.2f\n",
              name, runs.bestMs, grep.bestMs, grep.count, runs.bestMs / grep.bestMs, lines, runs.bestCpuMs,
              grep.bestCpuMs, runs.bestCpuMs / grep.bestCpuMs);
}

void BM_LogReportCommandLine(benchmark::State& state) { CommandLineBesideGrep(state, g_file, "the mixed log"); }
BENCHMARK(BM_LogReportCommandLine)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

void BM_LogReportPlainLog(benchmark::State& state) {
  std::string folder;
  std::string path = g_plainFile;
  if (path.empty()) {
    folder = MakeTempFolder("quorvex-log-report-plain");
    if (folder.empty()) {
      state.SkipWithError("no temporary folder for the plain log");
      return;
    }
    path = folder + "/plain.log";
    BenchMain::WriteVaryingLog(path, g_plainBytes);
    std::string ignoredOutput;
    BenchMain::RunShell("cat " + BenchMain::ShellQuoted(path) + " > /dev/null", &ignoredOutput);
  }
  CommandLineBesideGrep(state, path, "the plain log");
  std::error_code ignored;
  if (!folder.empty()) std::filesystem::remove_all(folder, ignored);
}
BENCHMARK(BM_LogReportPlainLog)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

void BM_LogReportChecks(benchmark::State& state) {
  bool awk = true, json = true;
  for (auto _ : state) {
    awk = CountsEqualAwk(g_file);
    for (const char* real : {"/var/log/dpkg.log", "/var/log/apt/history.log"})
      if (access(real, R_OK) == 0) awk = CountsEqualAwk(real) && awk;
    const std::u16string parallel = Analyse(g_file).json;
    const int64_t threads = G_LogReportTuning.threads;
    G_LogReportTuning.threads = 1;
    const std::u16string sequential = Analyse(g_file).json;
    G_LogReportTuning.threads = threads;
    json = parallel == sequential;
    std::printf("parallel and sequential JSON: %s\n", json ? "byte-identical" : "DIFFERENT");
  }
  state.counters["awk_counts_equal"] = awk;
  state.counters["sequential_json_equal"] = json;
}
BENCHMARK(BM_LogReportChecks)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  const BenchMain::Input input(argc, argv,
                               {.folderPrefix = "quorvex-log-report", .generateMissing = true, .generate = Generate},
                               {BenchMain::NumberSwitch("--lines=", &g_lines),
                                BenchMain::NumberSwitch("--threads=", &G_LogReportTuning.threads),
                                BenchMain::TextSwitch("--plain-file=", &g_plainFile),
                                BenchMain::NumberSwitch("--plain-bytes=", &g_plainBytes)});
  if (!input.Ready()) return 1;
  g_file = input.Path();
  return BenchMain::RunBenchmarks(argc, argv);
}
