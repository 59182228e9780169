// The parsed command line: one program-wide record, filled once by ParseCommandLine.
//
// ParseCommandLine is the one place that knows every option spelling. It never prints and never
// ends the program: an unrecognised option is recorded (ParseStatus 2, ParseError, CommandGiven 1)
// and reported later by the public command dispatcher (cli_public.h). Everything after it reads
// the record: the headless export runner, the public commands, the self-check dispatchers
// (selfcheck/frame/startup_modes.h) and the opening of files named on the command line.
//
// Spelling rules:
//   - options are "--name" and a few "-x"; they match without regard to ASCII letter case, values
//     keep their case;
//   - an argument that starts with "/" is a path (a bare argument), never an option;
//   - a value follows as the next argument (even one that starts with "-"), or after "=" in the
//     same argument where the option has an "=" spelling;
//   - unknown "--test-*", "--bench-*", "--fuzz-*", "--gui-*" switches pass silently.
//
// Texts are UTF-8, exactly as the arguments came in: they are mostly paths, and a Linux path is a
// byte string (decoding it to UTF-16 would lose the bytes of a name that is not UTF-8). Callers
// that need UTF-16 convert with core/text_utf.h.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct CliOptions {
  // --- Public command -------------------------------------------------------------------------
  int64_t CommandGiven = 0;     // 1: the public dispatcher runs (command, help, version, parse error)
  std::string CommandName;      // "convert", "sql", "join", "script", "filter", "stream-replace",
                                // "correlate-logs", "split", "merge", "log-report", "diff"
  int64_t HelpRequested = 0;
  int64_t VersionRequested = 0;
  int64_t ParseStatus = 0;      // 2 after an unrecognised option
  std::string ParseError;       // "Unknown or unsupported option: " + the first such argument
  int64_t Json = 0;
  int64_t Quiet = 0;
  std::string InputPath;        // "-" = standard input; a list or pattern for "merge"
  std::string SecondInputPath;
  std::string OutputPath;       // empty or "-" = standard output
  std::string Format;
  std::string Delimiter;
  std::string TableName;
  std::string SqlText;
  std::string JoinKey;          // left column "=" right column
  std::string JoinType = "inner";
  std::string ScriptPath;
  std::string ScriptArgs;
  int64_t Limit = -1;           // rows; -1 = no limit
  int64_t SplitLines = 0;
  int64_t SplitSizeMb = 0;
  std::string SplitByColumn;
  std::string OutputDir;
  int64_t HeaderMode = 0;       // 0 not given, 1 --header, 2 --no-header
  std::string SchemaMode = "strict";  // lower-cased
  std::string FilterPattern;
  std::string ReplacePattern;
  std::string Column;           // name or 1-based number
  int64_t Invert = 0;
  std::string TimeColumn;
  std::string Encoding;
  int64_t ParquetInferTypes = 0;
  std::string SanitizeRules;
  std::string SanitizeSalt;

  // --- Headless export runner -----------------------------------------------------------------
  int64_t ExportRun = 0;        // also set by --test-csv-export
  std::string ExportOutPath;
  std::string ExportFormat;
  std::string ExportDelimiter;
  std::string ExportTable;
  int64_t Uninstall = 0;

  // --- Files named on the command line --------------------------------------------------------
  std::string OpenPath;         // the first bare argument naming an existing regular file
  std::string UnopenablePath;   // else the first bare argument naming a folder, FIFO or device
  int64_t ViewReadOnly = 0;
  int64_t TailRequested = 0;
  std::string TailPath;
  int64_t TailUsageError = 0;   // --tail without a usable path
  int64_t TailPending = 0;      // written when the file is opened, not by the parser

  // --- Self-check, benchmark and fuzz switches (one flag each, named after the switch) --------
  int64_t TestPublicCli = 0;
  int64_t TestStreamReplace = 0;
  int64_t TestLiveTail = 0;
  int64_t TestHighlightRules = 0;
  int64_t TestLogCorrelate = 0;
  int64_t TestPluginLoader = 0;
  int64_t StabilityTests = 0;
  int64_t RunCoreTests = 0;
  int64_t TestPieceTable = 0;
  int64_t TestSnapshotStress = 0;
  int64_t TestCsvExportCancelStress = 0;
  int64_t TestCsvSort = 0;
  int64_t TestClipboardRange = 0;
  int64_t TestSqlbarRouting = 0;
  int64_t TestRectClipboard = 0;
  int64_t TestCsvClipboard = 0;
  int64_t TestCsvCellEdit = 0;
  int64_t BenchClipboardMemory = 0;
  int64_t TestWordWrap = 0;
  int64_t TestWordMotion = 0;
  int64_t TestMulticlickSelection = 0;
  int64_t TestTabHittest = 0;
  int64_t TestCsvColumnFilter = 0;
  int64_t TestCsvJoin = 0;
  int64_t TestExportFormats = 0;
  int64_t TestSqlGroupby = 0;
  int64_t TestSqlJoin = 0;
  int64_t TestSqlUx = 0;
  int64_t TestScripting = 0;
  int64_t TestRegexCorpus = 0;
  int64_t TestReplaceInFiles = 0;
  int64_t TestArchiveSearch = 0;
  int64_t TestSearchPanel = 0;
  int64_t TestEncodings = 0;
  int64_t TestEncodingErrors = 0;
  int64_t TestBatchConvert = 0;
  int64_t TestChunkEditing = 0;
  int64_t TestChunkFaultInjection = 0;
  int64_t TestHeadlessWorkers = 0;
  int64_t TestAiSqlGenerate = 0;
  int64_t TestAiConfigPrefs = 0;
  int64_t BenchReplaceInFiles = 0;
  int64_t FuzzParsers = 0;
  int64_t FuzzParsersSmoke = 0;
  int64_t FuzzPieceTable = 0;
  int64_t BenchCore = 0;
  int64_t BenchCoreSmoke = 0;
  int64_t BenchP1 = 0;
  int64_t BenchP1Smoke = 0;
  int64_t BenchCsvSort = 0;
  int64_t BenchCsvBulk = 0;
  int64_t BenchOpen = 0;
  int64_t BenchFind = 0;
  int64_t BenchScroll = 0;
  int64_t BenchMemory = 0;
  int64_t BenchSuite = 0;
  int64_t BenchColdStart = 0;
  int64_t TestDbbLazyInit = 0;
  int64_t TestStartupVisibility = 0;
  int64_t DumpMenuCommands = 0;
  int64_t BenchOpenTime = 0;
  int64_t BenchSqlGroupby = 0;
  int64_t BenchSqlJoin = 0;
  int64_t BenchCsvJoinStress = 0;

  // --- Values of the modes --------------------------------------------------------------------
  std::string CliLogPath;       // where a self-check writes its result lines
  std::string FilePath;         // benchmark input; also filled by the input options
  std::string BenchOutPath;     // also filled by --out
  std::string BenchFindText = "NEEDLE";  // no option sets it
  int64_t BenchFileCount = 5000;
  int64_t BenchScrollLines = 1000000;
  int64_t BenchRssLimitMb = 50;
  int64_t BenchKeepData = 0;    // --bench-keep-data: the datasets a benchmark generated stay afterwards
  std::string BenchCsvPath;
  int64_t BenchCsvColumn = 2;
  int64_t BenchRepeats = 1;
  int64_t BenchRepeatCount = 1;
  std::string BenchOps;
  std::string BenchLogFile;
  std::string BenchProfile;     // lower-cased
  std::string FuzzTarget = "all";
  int64_t FuzzSeed = 0;
  int64_t FuzzIterations = 5000;
  int64_t FuzzDurationSeconds = 0;
  std::string FuzzReplayPath;   // --fuzz-replay: one saved input to run again
  int64_t PieceFuzzSeed = 0;
  int64_t PieceFuzzIterations = 10000;
  std::string AiPrompt, AiCsv, AiEndpoint, AiModel, AiApiKey, AiTemperature;
  int64_t AiExec = 0;

  // --- Not reset by the parser ----------------------------------------------------------------
  int64_t StartTick = 0;        // ProgramMilliseconds() taken early in start-up
  // Working fields of the self-check dispatchers.
  int64_t ModePassed = 0;       // 1 passed, 0 failed (also 0 when writing its log failed)
  std::string ModeDetails;      // the report text the run produced
  std::string ModeOutput;       // the text printed and logged
  std::string ModeLogPath;      // the log file actually used
  int64_t FirstWindowMs = -1;   // time to the probe window, -1 until measured
};

inline CliOptions G_CliOptions;

// The start of both programs (main.cpp, command_line_main.cpp): a closed pipe on standard output
// does not end the run (the exit code is what counts), the calling thread is the main thread,
// the start tick, the arguments.
void Cli_BeginProgram(int argc, const char* const* argv);
// The program's arguments without its own path, as main() received them; and argv[0].
void Cli_SetProgramArguments(int argc, const char* const* argv);
const std::vector<std::string>& Cli_ProgramArguments();
const std::string& Cli_ProgramPath();

// Fills *options from the program's arguments (Cli_ProgramArguments) or from a given list.
void ParseCommandLine(CliOptions* options);
void ParseCommandLineArgs(CliOptions* options, const std::vector<std::string>& args);

// 1 when the run may write a plugin's format, so the plugins load first: the headless --export and
// the public convert, sql, join and script commands.
int CliRunMayWritePluginFormat(const CliOptions& options);
