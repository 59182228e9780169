// The verdict of a benchmark program: a run that measured nothing is a failure, not a figure.
//
// BenchVerdict::RunSpecifiedBenchmarks() runs the selected benchmarks as the library's own call
// does (same console and file output) and watches what they report. The program then ends with
// exit code 1, whatever its main returns, when
//   - the --benchmark_filter selected no benchmark ("no benchmark matched ..."), or
//   - a benchmark stopped with an error (state.SkipWithError): the ones that found nothing,
//     whose reference tool failed or counted something else, or whose input was missing;
// and the reason is printed on the standard error. Each benchmark says itself when its run did no
// work (a search that found no match, a scan that read no line) by stopping with an error.
#pragma once

#include <benchmark/benchmark.h>

#include "bench_verdict.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace BenchVerdict {

// What went wrong in this program's runs so far (never destroyed: it is read at exit).
inline std::vector<std::string>& Failures() {
  static auto* failures = new std::vector<std::string>;
  return *failures;
}

// Forwards everything to the display reporter the switches chose and notes the failed runs.
class JudgingReporter final : public benchmark::BenchmarkReporter {
 public:
  explicit JudgingReporter(benchmark::BenchmarkReporter* shown) : shown_(shown) {}
  bool ReportContext(const Context& context) override { return shown_->ReportContext(context); }
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs)
      if (run.error_occurred) Failures().push_back(run.benchmark_name() + ": " + run.error_message);
    shown_->ReportRuns(runs);
  }
  void Finalize() override { shown_->Finalize(); }

 private:
  benchmark::BenchmarkReporter* shown_;
};

// Ends the program with exit code 1 when a run failed (registered once, run at exit).
inline void FailAtExitWhenNeeded() {
  static const bool registered = [] {
    std::atexit([] {
      if (Failures().empty()) return;
      std::fflush(stdout);
      for (const std::string& failure : Failures()) std::fprintf(stderr, "benchmark failed: %s\n", failure.c_str());
      std::fflush(stderr);
      std::_Exit(1);
    });
    return true;
  }();
  (void)registered;
}

// In place of benchmark::RunSpecifiedBenchmarks(), after benchmark::Initialize(); answers how
// many benchmarks ran.
inline size_t RunSpecifiedBenchmarks() {
  FailAtExitWhenNeeded();
  JudgingReporter judge(benchmark::CreateDefaultDisplayReporter());
  const size_t ran = benchmark::RunSpecifiedBenchmarks(&judge);
  if (ran == 0) Failures().push_back("no benchmark matched --benchmark_filter=" + benchmark::GetBenchmarkFilter());
  return ran;
}

// A failure that is not a benchmark's own run (a comparison printed after the benchmarks).
inline void Fail(const std::string& why) {
  FailAtExitWhenNeeded();
  Failures().push_back(why);
}

}  // namespace BenchVerdict
