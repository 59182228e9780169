// The tables of the self-check, benchmark and fuzz modes, and how a suite hooks into them.
//
// Every mode has a row: its order of testing, its registration key, its printed name, the switch
// flag of CliOptions that selects it and the pattern its dispatcher follows. The rows are fixed;
// what a later suite fills is the row's run:
//
//     int64_t RunWordWrapTests(const ModeRunArgs& args, std::string* detail);   // non-zero = pass
//     ...
//     SelfCheck_RegisterMode("test-word-wrap", RunWordWrapTests);
//
// Add that line to SelfCheck_RegisterBuiltModes() (mode_registry.cpp), which start-up calls once
// before it parses the command line; a suite that lives outside src/selfcheck registers from its
// own start-up hook in src/main.cpp. (Never from a static initialiser: the linker drops a library
// that nothing references.) A row without a run answers "mode=<name>", "status=FAIL",
// "error=not_built" and exit code 1 (an exit-only row: exit code 1 and no text).
//
// The run fills *detail with its whole result text (key=value lines ending CR LF, beginning
// "mode=<name>", holding "status=PASS|FAIL"); the dispatcher builds a short default text when it
// stays empty. Exit-only runs get a null detail and print their own report. ModeRunArgs carries
// the values the run takes, already defaulted and clamped as the table below says; `options`
// gives anything else.
//
// Patterns (the dispatchers in startup_modes.h and post_window_modes.h):
//   StrictLog   run; log to --cli-log or "<log name>_last.log"; a failed write fails the mode and
//               adds "cli_log_write_failed=1"; print the text and "cli_log=<path>"; exit 0 or 1.
//   LenientLog  the same, but the log's outcome is ignored and no "cli_log=" line is printed.
//   ExitOnly    run without a detail; exit 0 or 1; nothing printed or logged by the dispatcher.
//   Stability   the stability suite's own frame, then as StrictLog.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/cli_options.h"

struct ModeRunArgs {
  const CliOptions* options = nullptr;
  std::string benchFile;         // --file/--in/-f/-i/--bench-file (bench-csv-bulk: else the opened file)
  std::string secondFile;        // --file2/--right
  std::string benchOutPath;      // --bench-out/--out/-o
  std::string benchPattern;      // "NEEDLE"
  int64_t scrollLines = 1000000;
  int64_t rssLimitMb = 50;
  int64_t repeatCount = 1;       // bench-open, bench-find, bench-scroll
  int64_t csvRepeatCount = 1;    // bench-csv-sort
  std::string csvPath;
  int64_t csvColumn = 2;
  std::string ops;
  int64_t fileCount = 5000;      // at least 1 (0 or less becomes 5000)
  std::string suiteLogFile;
  std::string profile;
  int64_t pieceSeed = 0;
  int64_t pieceIterations = 10000;  // at least 1
  int64_t parserSeed = 0;           // smoke: 0 becomes 4242
  int64_t parserIterations = 5000;  // below 1: 5000 (smoke) or 10000
  std::string target = "all";       // empty becomes "all"
  int64_t durationSeconds = 0;
  bool smoke = false;               // fuzz-parsers, bench-core, bench-p1
  bool keepData = false;            // --bench-keep-data: generated datasets are not removed at the end
  std::string aiCsv, aiPrompt, aiEndpoint, aiModel, aiTemperature, aiApiKey;
  bool aiExec = false;
  double coldStartMs = 1.0;         // bench-cold-start: time to the probe window, at least 1.0
};

// Non-zero when the mode passed.
using ModeRun = std::function<int64_t(const ModeRunArgs& args, std::string* detail)>;

enum class ModePattern { StrictLog, LenientLog, ExitOnly, Stability };

struct ModeEntry {
  int order;                      // testing order, from 1
  const char* key;                // registration key: the first switch without "--"
  const char* modeName;           // printed "mode=" name; "" for exit-only rows
  int64_t CliOptions::*flag;      // the switch
  ModePattern pattern;
  bool skippedWithBenchSuite;     // orders 2, 4, 5
  int64_t CliOptions::*smokeFlag; // null when the mode has no smoke variant
  const char* smokeModeName;      // mode and log name with the smoke flag (null: unchanged)
  const char* smokeLogName;       // log name with the smoke flag (null: the mode name)
  ModeRun run;                    // empty until registered
};

// The 55 modes that run before the main window, in their order of testing.
std::vector<ModeEntry>& StartupModeTable();
// The 3 modes that run once the main window exists: dump-menu-commands, run-core-tests,
// test-csv-cell-edit (in their order of testing).
std::vector<ModeEntry>& PostWindowModeTable();

// Fills the run of the row with that key (either table); false for an unknown key. An empty run
// makes the row unbuilt again.
bool SelfCheck_RegisterMode(std::string_view key, ModeRun run);
// Registers every mode run of this build. Called once by start-up.
void SelfCheck_RegisterBuiltModes();

// The failure report of the core editing suite (run-core-tests), emptied before it runs.
inline std::string G_CoreSelfTestReport;
