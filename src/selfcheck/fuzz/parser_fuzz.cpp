// The fuzz-parsers engine and report; see parser_fuzz.h.
#include "selfcheck/fuzz/parser_fuzz.h"

#include <signal.h>
#include <unistd.h>

#include <vector>

#include "cli/console/cli_console.h"
#include "cli/console/cli_log.h"
#include "cli/cli_process.h"
#include "platform/os/coverage/coverage_map.h"
#include "selfcheck/fuzz/fuzz_crash_files.h"
#include "selfcheck/fuzz/fuzz_target.h"

namespace {

const std::string kRule(80, '=');

std::string Line(std::string_view key, std::string_view value) {
  return std::string(key) + "=" + std::string(value) + "\r\n";
}

// A word of a command line as a POSIX shell reads it back.
std::string ShellWord(const std::string& word) {
  bool plain = !word.empty();
  for (const char c : word) {
    const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                    std::string_view("_./:=+,-").find(c) != std::string_view::npos;
    if (!ok) plain = false;
  }
  if (plain) return word;
  std::string quoted = "'";
  for (const char c : word) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

struct RunTotals {
  int64_t iterations = 0, crashes = 0, hangs = 0, corpusSeeds = 0, corpusSize = 0;
  std::vector<uint8_t> coverage = std::vector<uint8_t>(size_t(Platform_Coverage::kCoverageMapBytes), 0);
};

int64_t CountSet(const std::vector<uint8_t>& map) {
  int64_t n = 0;
  for (const uint8_t b : map) n += b ? 1 : 0;
  return n;
}

// Runs one selected target and adds its lines to the report; false when it failed.
bool RunOneTarget(const FuzzTargetEntry& target, int64_t seed, int64_t iterations, int64_t deadline,
                  const FuzzSupervision& supervision, RunTotals& totals, std::string& report) {
  const std::string& t = target.name;
  CliPrintLine("[Fuzz: " + target.label + " Parser] Starting...");
  if (!target.hooks.Built()) {
    CliPrintLine("  " + target.label + " Fuzz: not built in this program.");
    report += t + "_status=FAIL " + t + "_error=not_built\r\n";
    return false;
  }
  const FuzzTargetRun run = FuzzSuperviseTarget(target, uint64_t(seed), iterations, deadline, supervision);
  const FuzzTargetResult& r = run.result;
  CliPrintLine("  " + target.label + " Fuzz: " + std::to_string(r.iterations) + " ops in " + std::to_string(r.duration) +
               " ms -> Status: " + r.status + " (DeltaRSS: " + std::to_string(r.memoryGrowth) +
               " bytes, Peak: " + std::to_string(r.peakMemory / 1048576) + " MB)");
  totals.iterations += r.iterations;
  totals.crashes += r.crashes;
  totals.hangs += r.hangs;
  totals.corpusSeeds += r.corpusSeeds;
  totals.corpusSize += r.corpusSize;
  for (size_t k = 0; k < run.coverage.size() && k < totals.coverage.size(); ++k) totals.coverage[k] |= run.coverage[k];

  report += t + "_iterations=" + std::to_string(r.iterations) + " " + t + "_status=" + r.status + " " + t +
            "_duration_ms=" + std::to_string(r.duration);
  if (run.error.empty()) {
    report += "\r\n";
    return r.status == "PASS";
  }
  report += " " + t + "_error=" + run.error + "\r\n";
  report += Line(t + "_detail", CliReportValue(run.detail));
  CliPrintLine("  " + target.label + " Fuzz: " + run.detail);
  if (!run.crashFile.empty()) {
    const std::string reproduce = "quorvex --fuzz-parsers --target " + t + " --fuzz-replay " + ShellWord(run.crashFile);
    report += Line("crash_file", CliReportValue(run.crashFile));
    report += Line("crash_input_hex", FuzzHex(run.input));
    report += Line("reproduce", CliReportValue(reproduce));
    CliPrintLine("  crash_file=" + run.crashFile);
    CliPrintLine("  reproduce=" + reproduce);
  } else if (!run.input.empty()) {
    report += Line("crash_input_hex", FuzzHex(run.input));
  }
  return false;
}

// A replayed input that never returns ends the process as the supervised run would have stopped
// it, instead of holding the command line forever.
extern "C" void OnReplayTimeout(int) {
  static const char kText[] = "The replayed input ran for the watchdog span without returning.\n";
  ssize_t ignored = ::write(STDOUT_FILENO, kText, sizeof kText - 1);
  (void)ignored;
  _exit(1);
}

struct ReplayWatchdog {
  struct sigaction previous {};
  explicit ReplayWatchdog(int64_t ms) {
    struct sigaction sa {};
    sa.sa_handler = OnReplayTimeout;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGALRM, &sa, &previous);
    alarm(unsigned((ms + 999) / 1000));
  }
  ~ReplayWatchdog() {
    alarm(0);
    sigaction(SIGALRM, &previous, nullptr);
  }
};

std::string UnknownTargetReport(const std::string& target) {
  CliPrintLine("The fuzz target \"" + target + "\" is not known. Valid targets: " + FuzzValidTargetNames() + ".");
  return Line("mode", "fuzz-parsers") + Line("status", "FAIL") + Line("error", "unknown_target") +
         Line("target", CliReportValue(target)) + Line("valid_targets", FuzzValidTargetNames());
}

}  // namespace

int64_t RunParserFuzz(int64_t seed, int64_t iterations, const std::string& target, int64_t durationSeconds,
                      std::string* details) {
  return RunParserFuzzSupervised(seed, iterations, target, durationSeconds, FuzzSupervision{}, details);
}

int64_t RunParserFuzzSupervised(int64_t seed, int64_t iterations, const std::string& target,
                                int64_t durationSeconds, const FuzzSupervision& supervision, std::string* details) {
  if (seed == 0) seed = 4242;
  if (seed < 0) seed = seed == INT64_MIN ? INT64_MAX : -seed;
  if (iterations < 1 && durationSeconds <= 0) iterations = 10000;
  const int64_t start = ProgramMilliseconds();
  const int64_t deadline = durationSeconds > 0 ? start + durationSeconds * 1000 : 0;

  CliPrintLine(kRule);
  CliPrintLine(" Quorvex Parser Fuzzing Engine (P1-18)");
  CliPrintLine(" Target: " + target + " | Seed: " + std::to_string(seed) + " | Iterations: " +
               std::to_string(iterations) + " | Duration: " + std::to_string(durationSeconds) + "s");
  CliPrintLine(kRule);

  const std::vector<const FuzzTargetEntry*> selected = FuzzSelectTargets(target);
  if (selected.empty()) {
    if (details) *details = UnknownTargetReport(target);
    return 0;
  }

  bool passed = true;
  RunTotals totals;
  std::string targetLines;
  for (const FuzzTargetEntry* entry : selected)
    if (!RunOneTarget(*entry, seed, iterations, deadline, supervision, totals, targetLines)) passed = false;
  const int64_t totalTime = ProgramMilliseconds() - start;

  CliPrintLine(kRule);
  CliPrintLine(" Fuzzing Complete: " + std::to_string(totals.iterations) + " total operations in " +
               std::to_string(totalTime) + " ms (Crashes: " + std::to_string(totals.crashes) +
               ", Hangs: " + std::to_string(totals.hangs) + ")");
  CliPrintLine(kRule);

  passed = passed && totals.crashes == 0;
  std::string report = Line("mode", "fuzz-parsers") + Line("target", CliReportValue(target)) +
                       Line("seed", std::to_string(seed)) + Line("total_iterations", std::to_string(totals.iterations)) +
                       Line("total_duration_ms", std::to_string(totalTime)) + targetLines +
                       Line("total_crashes", std::to_string(totals.crashes)) +
                       Line("total_hangs", std::to_string(totals.hangs)) +
                       Line("coverage_edges", std::to_string(CountSet(totals.coverage))) +
                       Line("corpus_seeds", std::to_string(totals.corpusSeeds)) +
                       Line("corpus_size", std::to_string(totals.corpusSize)) + Line("status", passed ? "PASS" : "FAIL");
  if (details) *details = std::move(report);
  return passed ? 1 : 0;
}

int64_t RunFuzzReplay(const std::string& target, const std::string& path, std::string* details) {
  std::string report = Line("mode", "fuzz-parsers") + Line("target", CliReportValue(target)) +
                       Line("replay_file", CliReportValue(path));
  const auto finish = [&](bool passed, std::string_view error, const std::string& sentence) {
    if (!sentence.empty()) CliPrintLine(sentence);
    if (!error.empty()) report += Line("error", error) + Line("error_detail", CliReportValue(sentence));
    report += Line("status", passed ? "PASS" : "FAIL");
    if (details) *details = report;
    return int64_t(passed ? 1 : 0);
  };

  const FuzzTargetEntry* entry = nullptr;
  if (target.empty() || target == "all") {
    const size_t slash = path.rfind('/');
    const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
    const size_t dash = base.find('-');
    if (dash != std::string::npos) entry = FuzzFindTarget(base.substr(0, dash));
    if (!entry) return finish(false, "replay_needs_target", "Name the target the input belongs to with --target.");
  } else {
    entry = FuzzFindTarget(target);
    if (!entry) return finish(false, "unknown_target", "The fuzz target \"" + target + "\" is not known. Valid targets: " +
                                                           FuzzValidTargetNames() + ".");
  }
  if (!entry->hooks.Built()) return finish(false, "not_built", "The " + entry->name + " target is not built in this program.");

  std::string input, readError;
  if (!ReadFuzzInputFile(path, &input, &readError)) return finish(false, "replay_unreadable", readError);
  report += Line("replay_target", entry->name) + Line("replay_input_bytes", std::to_string(input.size()));
  CliPrintLine("[Fuzz: " + entry->label + " Parser] Replaying " + path + " (" + std::to_string(input.size()) + " bytes)");
  if (entry->hooks.setUp) entry->hooks.setUp();
  std::string verdict;
  {
    const ReplayWatchdog watchdog(FuzzSupervision{}.watchdogMs);
    verdict = entry->hooks.run(input);
  }
  if (!verdict.empty()) return finish(false, "violation", verdict);
  CliPrintLine("  The input ran through the " + entry->name + " target and every check held.");
  return finish(true, {}, {});
}

int64_t RunParserFuzzMode(const ModeRunArgs& args, std::string* detail) {
  if (args.options && !args.options->FuzzReplayPath.empty())
    return RunFuzzReplay(args.target, args.options->FuzzReplayPath, detail);
  return RunParserFuzz(args.parserSeed, args.parserIterations, args.target, args.durationSeconds, detail);
}
