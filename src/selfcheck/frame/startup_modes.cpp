// The pre-window mode dispatcher; see startup_modes.h.
#include "selfcheck/frame/startup_modes.h"

#include <algorithm>

#include "cli/console/cli_console.h"
#include "cli/cli_process.h"
#include "cli/cli_public.h"
#include "core/text/number_text.h"
#include "dbbuilder/data/dbb_mode_state.h"
#include "selfcheck/bench/probe_window.h"
#include "selfcheck/frame/mode_result.h"

namespace {

bool IsKey(const ModeEntry& e, const char* key) { return std::string_view(e.key) == key; }

// The null test must come first, since most rows have no smoke switch to read through.
bool Smoke(const ModeEntry& e, const CliOptions& o) { return e.smokeFlag && o.*e.smokeFlag; }

std::string ModeName(const ModeEntry& e, const CliOptions& o) {
  return Smoke(e, o) && e.smokeModeName ? e.smokeModeName : e.modeName;
}

// Falls back on the mode name, which may itself be the smoke name: bench-core in smoke mode logs
// as bench-core-smoke though its row has no smoke log name.
std::string LogName(const ModeEntry& e, const CliOptions& o) {
  if (Smoke(e, o) && e.smokeLogName) return e.smokeLogName;
  return ModeName(e, o);
}

// The probe window's time since the start tick: -1 when no window opened.
int64_t ProbeWindowElapsed(const CliOptions& o) {
  const int64_t shown = ShowStartupProbeWindow();
  // The probe's negative result is kept apart from a real time, so callers can tell a missing
  // window from a quick one.
  return shown < 0 ? -1 : shown - o.StartTick;
}

void RunStabilitySuite(const ModeEntry& e, CliOptions& o, const ModeRunArgs& args) {
  CliPrintLine("DEBUG: Starting stability tests...");
  std::string detail;
  const int64_t passed = e.run(args, &detail);
  CliPrintLine("DEBUG: Stability tests finished.");
  // The suite's own detail wins, then its last error; the fixed sentence is used only on failure,
  // so a pass may end with no details at all.
  if (detail.empty()) detail = G_StabilitySuiteLastError;
  if (detail.empty() && !passed) detail = "Stability suite failed without report details.";
  o.ModeDetails = detail;
  std::string text = DefaultModeText(e.modeName, passed);
  if (!detail.empty()) text += "details:\r\n" + detail;
  if (text.back() != '\n') text += "\r\n";  // the suite's lines all end with their break
  FinishModeRun(o, std::move(text), passed, e.modeName, ModePattern::Stability);
}

void RunDbbLazyInit(const ModeEntry& e, CliOptions& o) {
  // How many times DB Builder mode was entered in this process.
  const int64_t count = Dbb::GetDbbOpenCount();
  // Passes only when DB Builder mode has not been entered, so nothing before this point in
  // start-up may enter it.
  const int64_t passed = count == 0;
  o.ModeDetails.clear();
  FinishModeRun(o, DefaultModeText(e.modeName, passed, {}, "dbb_init_call_count=" + std::to_string(count) + "\r\n"),
                passed, e.modeName, e.pattern);
}

void RunMode(const ModeEntry& e, CliOptions& o) {
  const std::string name = ModeName(e, o);
  const std::string logName = LogName(e, o);
  // Handled before the empty-run test because this mode's verdict comes from a counter and not
  // from a registered run.
  if (IsKey(e, "test-dbb-lazy-init")) {
    RunDbbLazyInit(e, o);
    return;
  }
  if (!e.run) {
    AnswerModeNotBuilt(o, name, logName, e.pattern);
    return;
  }
  ModeRunArgs args = BuildModeRunArgs(e, o);

  // Leaves before any text is built, so these modes reach neither the log nor the console through
  // FinishModeRun.
  if (e.pattern == ModePattern::ExitOnly) {
    o.ModePassed = e.run(args, nullptr) ? 1 : 0;
    G_ExitCode = o.ModePassed ? 0 : 1;
    return;
  }
  if (e.pattern == ModePattern::Stability) {
    RunStabilitySuite(e, o, args);
    return;
  }

  if (IsKey(e, "bench-cold-start")) {
    const int64_t elapsed = ProbeWindowElapsed(o);
    // Without a window the time is taken all the same.
    const double ms = double(elapsed >= 0 ? elapsed : ProgramMilliseconds() - o.StartTick);
    // A time of 0 ms becomes 1.0, so the run does not see a zero or negative duration.
    args.coldStartMs = std::max(1.0, ms);
  }
  if (IsKey(e, "bench-open")) {
    const int64_t elapsed = ProbeWindowElapsed(o);
    // Here -1 survives as the mark for no window, and the result line further down is then left
    // out; a window at 0 ms counts as 1.
    o.FirstWindowMs = elapsed < 0 ? -1 : std::max<int64_t>(1, elapsed);
  }
  if (IsKey(e, "bench-suite")) CliPrintLine("[CLI] Benchmark suite mode activated.");

  std::string detail;
  const int64_t passed = e.run(args, &detail);
  o.ModeDetails = detail;
  std::string text = detail;
  if (text.empty()) {
    std::string before, after;
    if (IsKey(e, "fuzz-piece-table")) {
      before = "seed=" + std::to_string(args.pieceSeed) + "\r\niterations=" + std::to_string(args.pieceIterations) + "\r\n";
    }
    if (IsKey(e, "bench-cold-start")) after = "cold_start_ms=" + FormatDouble(args.coldStartMs, 2) + "\r\n";
    text = DefaultModeText(name, passed, before, after);
  }
  // This line is added to the run's own text as well as to the default text, so a missing final
  // break is supplied first to keep the two lines apart.
  if (IsKey(e, "bench-open") && o.FirstWindowMs >= 0) {
    if (!text.empty() && text.back() != '\n') text += "\r\n";
    text += "bench_time_to_first_window_ms=" + std::to_string(o.FirstWindowMs) + "\r\n";
  }
  // The log name goes in here, while the default text above uses the printed name; for
  // fuzz-parsers in smoke mode the two differ.
  FinishModeRun(o, std::move(text), passed, logName, e.pattern);
}

}  // namespace

// Copies the options into the run's arguments and mends only the values listed in the branches
// below; the others pass through unchecked. The result keeps a pointer to the options, which must
// outlive it.
ModeRunArgs BuildModeRunArgs(const ModeEntry& e, const CliOptions& o) {
  ModeRunArgs a;
  a.options = &o;
  a.benchFile = o.FilePath;
  if (IsKey(e, "bench-csv-bulk") && a.benchFile.empty()) a.benchFile = o.OpenPath;
  a.secondFile = o.SecondInputPath;
  a.benchOutPath = o.BenchOutPath;
  a.benchPattern = o.BenchFindText;
  a.scrollLines = o.BenchScrollLines;
  a.rssLimitMb = o.BenchRssLimitMb;
  a.repeatCount = o.BenchRepeatCount;
  a.csvRepeatCount = o.BenchRepeats;
  a.csvPath = o.BenchCsvPath;
  a.csvColumn = o.BenchCsvColumn;
  a.ops = o.BenchOps;
  // 0 and -3 both become 5000, while 1 is kept.
  a.fileCount = o.BenchFileCount > 0 ? o.BenchFileCount : 5000;
  a.suiteLogFile = o.BenchLogFile;
  a.profile = o.BenchProfile;
  a.pieceSeed = o.PieceFuzzSeed;
  a.pieceIterations = std::max<int64_t>(1, o.PieceFuzzIterations);
  a.smoke = Smoke(e, o);
  a.keepData = o.BenchKeepData != 0;
  a.parserSeed = o.FuzzSeed;
  a.parserIterations = o.FuzzIterations;
  // Other modes get the parser seed and iterations as given. In smoke mode a seed of 0 with 0
  // iterations becomes 4242 and 5000; without smoke the seed stays 0 and the iterations become
  // 10000.
  if (IsKey(e, "fuzz-parsers")) {
    if (a.smoke) {
      if (a.parserIterations < 1) a.parserIterations = 5000;
      if (a.parserSeed == 0) a.parserSeed = 4242;
    } else if (a.parserIterations < 1) {
      a.parserIterations = 10000;
    }
  }
  a.target = o.FuzzTarget.empty() ? "all" : o.FuzzTarget;
  a.durationSeconds = o.FuzzDurationSeconds;
  a.aiCsv = o.AiCsv;
  a.aiPrompt = o.AiPrompt;
  a.aiEndpoint = o.AiEndpoint;
  a.aiModel = o.AiModel;
  a.aiTemperature = o.AiTemperature;
  a.aiApiKey = o.AiApiKey;
  a.aiExec = o.AiExec != 0;
  return a;
}

int RunStartupModes(CliOptions& options) {
  // The --test-public-cli switch holds this branch back, so that the mode can run even when a
  // command was given.
  if (options.CommandGiven && !options.TestPublicCli) {
    G_ExitCode = RunPublicCli(options);
    return 1;
  }
  for (const ModeEntry& e : StartupModeTable()) {
    if (!(options.*e.flag)) continue;
    // Skipping goes on to later rows instead of ending the walk: with bench-open-time and
    // bench-suite both set, order 4 is passed over and order 6 runs.
    if (e.skippedWithBenchSuite && options.BenchSuite) continue;
    RunMode(e, options);
    return 1;
  }
  if (options.TailUsageError) CliPrintLine("Usage: quorvex --tail <file>");
  return 0;
}
