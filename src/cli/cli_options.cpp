// The option parser: a table of spellings, visited in order, the first matching row wins.
#include "cli/cli_options.h"

#include <algorithm>
#include <csignal>
#include <cmath>
#include <cstring>
#include <sys/stat.h>

#include "cli/cli_process.h"
#include "core/text/ascii_text.h"
#include "core/text/number_text.h"
#include "core/work/main_thread_calls.h"

namespace {

// Turns a list of arguments into the CliOptions record. Cli_SetProgramArguments keeps the
// program's own arguments and path in the two variables here, and ParseCommandLine hands the list
// to ParseCommandLineArgs. That loop offers an argument to MatchRow, which tries the Rows table
// first and kSwitches second; what neither takes is a tolerated switch, an unknown option or a
// file name. The arguments have to be stored before ParseCommandLine runs, or it parses an empty
// list. Problems go into the record and are not printed.
std::vector<std::string> g_args;
std::string g_programPath;

// How a row takes its value.
enum class Form {
  Flag,          // no value
  Next,          // the following argument, whatever it looks like; nothing when the option is last
  OptionalNext,  // the following argument only when it does not start with "-"
};

// value is null when the option stands without one (a flag, an absent optional value, a value
// option given last).
using Apply = void (*)(CliOptions& o, const std::string* value);

// All spellings of a row lead to the same `apply`. They are compared with the lower-cased
// argument, so a spelling written here with a capital letter would never match.
struct Row {
  std::vector<const char*> spellings;  // exact matches
  std::vector<const char*> equals;     // prefixes ending in "="; the value is the rest
  Form form;
  Apply apply;
};

int64_t WholeNumber(const std::string& v) { return LeadingInt(std::string_view(v)); }

// Hours as a decimal read in single precision, times 3600, truncated to whole seconds.
int64_t HoursToSeconds(const std::string& v) {
  const float hours = static_cast<float>(LeadingDouble(std::string_view(v)));
  const float seconds = hours * 3600.0f;
  // Converting a float that is not finite or does not fit int64_t is undefined behaviour, so such
  // a value gives 0. The bound lies just below 2^63, which is about 9.22e18.
  if (!std::isfinite(seconds) || std::fabs(seconds) >= 9.2e18f) return 0;
  // "1.5" gives 5400; "0.0001" gives 0.36 seconds, which truncates to 0.
  return static_cast<int64_t>(seconds);
}

// A later command replaces the name but not the texts an earlier one stored: "--sql=x --join" ends
// as "join" with SqlText still "x".
void Command(CliOptions& o, const char* name) {
  o.CommandGiven = 1;
  o.CommandName = name;
}

// The body is skipped without a value, so a value option given last leaves the field as it was,
// for instance Limit at -1. Several statements may stand in a body, but a comma outside
// parentheses would split the macro's argument.
#define TEXT_ROW(body) [](CliOptions& o, const std::string* v) { if (v) { body; } }

// The table is built on the first call and lives until the program ends, so handing out a
// reference is fine. A row's lambda must not capture anything, because Apply is a plain function
// pointer.
const std::vector<Row>& Rows() {
  static const std::vector<Row> rows = {
      // Commands.
      {{"--help", "-h", "-?"}, {}, Form::Flag, [](CliOptions& o, const std::string*) { o.CommandGiven = 1; o.HelpRequested = 1; }},
      {{"--version", "-v"}, {}, Form::Flag, [](CliOptions& o, const std::string*) { o.CommandGiven = 1; o.VersionRequested = 1; }},
      {{"--convert"}, {}, Form::Flag, [](CliOptions& o, const std::string*) { Command(o, "convert"); }},
      {{"--sql"}, {"--sql="}, Form::OptionalNext,
       [](CliOptions& o, const std::string* v) { Command(o, "sql"); if (v) o.SqlText = *v; }},
      {{"--join"}, {}, Form::Flag, [](CliOptions& o, const std::string*) { Command(o, "join"); }},
      {{"--script", "--recipe"}, {"--script=", "--recipe="}, Form::OptionalNext,
       [](CliOptions& o, const std::string* v) { Command(o, "script"); if (v) o.ScriptPath = *v; }},
      // After --stream-replace, --filter only gives the pattern (that command's "--pattern or
      // --filter"): taking the command over would run a filter instead of the replacement.
      {{"--filter"}, {"--filter="}, Form::OptionalNext,
       [](CliOptions& o, const std::string* v) {
         // The opposite order ends the same way: with "--filter x --stream-replace" the name is
         // first "filter", then "stream-replace", and the pattern "x" stays.
         if (o.CommandName != "stream-replace") Command(o, "filter");
         if (v) o.FilterPattern = *v;
       }},
      {{"--stream-replace", "--replace"}, {}, Form::Flag, [](CliOptions& o, const std::string*) { Command(o, "stream-replace"); }},
      {{"--correlate-logs", "--correlate"}, {}, Form::Flag, [](CliOptions& o, const std::string*) { Command(o, "correlate-logs"); }},
      {{"--split"}, {}, Form::Flag, [](CliOptions& o, const std::string*) { Command(o, "split"); }},
      {{"--merge"}, {}, Form::Flag, [](CliOptions& o, const std::string*) { Command(o, "merge"); }},
      {{"--log-report"}, {}, Form::Flag, [](CliOptions& o, const std::string*) { Command(o, "log-report"); }},
      {{"--diff"}, {}, Form::Flag, [](CliOptions& o, const std::string*) { Command(o, "diff"); }},

      // Options with values.
      {{"--file", "-f", "--in", "-i"}, {"--file=", "--in="}, Form::Next, TEXT_ROW(o.InputPath = *v; o.FilePath = *v)},
      {{"--left"}, {"--left="}, Form::Next, TEXT_ROW(o.InputPath = *v; o.FilePath = *v)},
      {{"--file2", "--right"}, {"--file2=", "--right="}, Form::Next, TEXT_ROW(o.SecondInputPath = *v)},
      {{"--out", "-o", "--bench-out"}, {"--out=", "--bench-out="}, Form::Next, TEXT_ROW(o.OutputPath = *v; o.BenchOutPath = *v)},
      {{"--format"}, {"--format="}, Form::Next, TEXT_ROW(o.Format = *v; o.ExportFormat = *v)},
      {{"--delimiter", "-d"}, {"--delimiter="}, Form::Next, TEXT_ROW(o.Delimiter = *v; o.ExportDelimiter = *v)},
      {{"--table"}, {"--table="}, Form::Next, TEXT_ROW(o.TableName = *v; o.ExportTable = *v)},
      {{"--on", "--key", "-k"}, {"--on=", "--key="}, Form::Next, TEXT_ROW(o.JoinKey = *v)},
      {{"--type"}, {"--type="}, Form::Next, TEXT_ROW(o.JoinType = *v)},
      {{"--args"}, {"--args="}, Form::Next, TEXT_ROW(o.ScriptArgs = *v)},
      {{"--limit", "-n"}, {"--limit="}, Form::Next, TEXT_ROW(o.Limit = WholeNumber(*v))},
      {{"--lines", "-l"}, {"--lines=", "-l="}, Form::Next, TEXT_ROW(o.SplitLines = WholeNumber(*v))},
      {{"--size", "-s"}, {"--size=", "-s="}, Form::Next, TEXT_ROW(o.SplitSizeMb = WholeNumber(*v))},
      {{"--by-col"}, {"--by-col="}, Form::Next, TEXT_ROW(o.SplitByColumn = *v)},
      {{"--out-dir"}, {"--out-dir="}, Form::Next, TEXT_ROW(o.OutputDir = *v)},
      {{"--schema-mode"}, {"--schema-mode="}, Form::Next, TEXT_ROW(o.SchemaMode = AsciiLowerBytes(*v))},
      {{"--column", "-c"}, {"--column=", "-c="}, Form::Next, TEXT_ROW(o.Column = *v)},
      {{"--time-col"}, {"--time-col="}, Form::Next, TEXT_ROW(o.TimeColumn = *v)},
      {{"--pattern"}, {"--pattern="}, Form::Next, TEXT_ROW(o.FilterPattern = *v)},
      {{"--replace-pattern"}, {"--replace-pattern="}, Form::Next, TEXT_ROW(o.ReplacePattern = *v)},
      {{"--encoding", "-e"}, {"--encoding="}, Form::Next, TEXT_ROW(o.Encoding = *v)},
      {{"--export-sanitize", "--sanitize"}, {"--export-sanitize=", "--sanitize="}, Form::Next, TEXT_ROW(o.SanitizeRules = *v)},
      {{"--export-salt", "--salt"}, {"--export-salt=", "--salt="}, Form::Next, TEXT_ROW(o.SanitizeSalt = *v)},
      {{"--export", "--export-out"}, {"--export=", "--export-out="}, Form::Next, TEXT_ROW(o.ExportOutPath = *v; o.ExportRun = 1)},
      {{"--csv-export-path"}, {"--csv-export-path="}, Form::Next, TEXT_ROW(o.ExportOutPath = *v)},
      {{"--export-format"}, {"--export-format="}, Form::Next, TEXT_ROW(o.ExportFormat = *v)},
      {{"--export-delimiter"}, {"--export-delimiter="}, Form::Next, TEXT_ROW(o.ExportDelimiter = *v)},
      {{"--export-table"}, {"--export-table="}, Form::Next, TEXT_ROW(o.ExportTable = *v)},
      {{"--tail"}, {"--tail="}, Form::Next,
       [](CliOptions& o, const std::string* v) {
         // Set even when no path follows, so a bare --tail still counts as a tail request and
         // carries its usage error with it. In "--tail --json" the path is "--json", since this
         // form takes whatever comes next.
         o.TailRequested = 1;
         if (v) o.TailPath = *v;
         else o.TailUsageError = 1;
       }},
      {{"--cli-log"}, {"--cli-log="}, Form::Next, TEXT_ROW(o.CliLogPath = *v)},
      {{"--log-file"}, {"--log-file="}, Form::Next, TEXT_ROW(o.BenchLogFile = *v)},
      {{"--profile"}, {"--profile="}, Form::Next, TEXT_ROW(o.BenchProfile = AsciiLowerBytes(*v))},
      {{"--files"}, {"--files="}, Form::Next, TEXT_ROW(o.BenchFileCount = WholeNumber(*v))},
      {{"--bench-file"}, {"--bench-file="}, Form::Next, TEXT_ROW(o.FilePath = *v)},
      {{"--scroll-lines"}, {"--scroll-lines="}, Form::Next, TEXT_ROW(o.BenchScrollLines = WholeNumber(*v))},
      {{"--rss-limit-mb"}, {"--rss-limit-mb="}, Form::Next, TEXT_ROW(o.BenchRssLimitMb = WholeNumber(*v))},
      {{"--bench-keep-data"}, {}, Form::Flag, [](CliOptions& o, const std::string*) { o.BenchKeepData = 1; }},
      {{"--csv-path"}, {"--csv-path="}, Form::Next, TEXT_ROW(o.BenchCsvPath = *v)},
      {{"--csv-col"}, {"--csv-col="}, Form::Next, TEXT_ROW(o.BenchCsvColumn = WholeNumber(*v))},
      {{"--ops"}, {"--ops="}, Form::Next, TEXT_ROW(o.BenchOps = *v)},
      {{"--repeats"}, {"--repeats="}, Form::Next, TEXT_ROW(o.BenchRepeats = o.BenchRepeatCount = WholeNumber(*v))},
      {{"--target"}, {"--target="}, Form::Next, TEXT_ROW(o.FuzzTarget = *v)},
      {{"--seed"}, {"--seed="}, Form::Next, TEXT_ROW(o.FuzzSeed = o.PieceFuzzSeed = WholeNumber(*v))},
      {{"--iterations"}, {"--iterations="}, Form::Next, TEXT_ROW(o.FuzzIterations = o.PieceFuzzIterations = WholeNumber(*v))},
      {{"--duration-seconds"}, {"--duration-seconds="}, Form::Next, TEXT_ROW(o.FuzzDurationSeconds = WholeNumber(*v))},
      {{"--duration-hours"}, {"--duration-hours="}, Form::Next, TEXT_ROW(o.FuzzDurationSeconds = HoursToSeconds(*v))},
      {{"--fuzz-replay"}, {"--fuzz-replay="}, Form::Next, TEXT_ROW(o.FuzzReplayPath = *v)},
      {{"--ai-prompt"}, {"--ai-prompt="}, Form::Next, TEXT_ROW(o.AiPrompt = *v)},
      {{"--ai-csv"}, {"--ai-csv="}, Form::Next, TEXT_ROW(o.AiCsv = *v)},
      {{"--ai-endpoint"}, {"--ai-endpoint="}, Form::Next, TEXT_ROW(o.AiEndpoint = *v)},
      {{"--ai-model"}, {"--ai-model="}, Form::Next, TEXT_ROW(o.AiModel = *v)},
      {{"--ai-api-key"}, {"--ai-api-key="}, Form::Next, TEXT_ROW(o.AiApiKey = *v)},
      {{"--ai-temperature"}, {"--ai-temperature="}, Form::Next, TEXT_ROW(o.AiTemperature = *v)},

      // Flags.
      {{"--quiet", "-q"}, {}, Form::Flag, [](CliOptions& o, const std::string*) { o.Quiet = 1; }},
      {{"--json"}, {}, Form::Flag, [](CliOptions& o, const std::string*) { o.Json = 1; }},
      {{"--header"}, {}, Form::Flag, [](CliOptions& o, const std::string*) { o.HeaderMode = 1; }},
      {{"--no-header"}, {}, Form::Flag, [](CliOptions& o, const std::string*) { o.HeaderMode = 2; }},
      {{"--invert"}, {}, Form::Flag, [](CliOptions& o, const std::string*) { o.Invert = 1; }},
      {{"--parquet-infer-types"}, {}, Form::Flag, [](CliOptions& o, const std::string*) { o.ParquetInferTypes = 1; }},
      {{"--ai-exec"}, {}, Form::Flag, [](CliOptions& o, const std::string*) { o.AiExec = 1; }},
      {{"--test-csv-export"}, {}, Form::Flag, [](CliOptions& o, const std::string*) { o.ExportRun = 1; }},
      {{"--uninstall"}, {}, Form::Flag, [](CliOptions& o, const std::string*) { o.Uninstall = 1; }},
  };
  return rows;
}

#undef TEXT_ROW

// Self-check, benchmark and fuzz switches: each sets its flag (and a second one for the smoke
// variants); two benchmark switches also take an optional input file.
struct SwitchRow {
  const char* spelling;
  // A pointer to a member, so that MatchRow can set the flag on whichever record it is filling,
  // not just on the global one.
  int64_t CliOptions::*flag;
  // Null when the switch sets a single flag. The smoke rows name the full mode's flag first:
  // "--bench-core-smoke" sets both BenchCore and BenchCoreSmoke, so code that tests BenchCore sees
  // the smoke run too.
  int64_t CliOptions::*flag2;
  // When true, the next argument becomes FilePath unless it begins with "-".
  bool optionalFile;
};

// Whole spellings are compared, so the order of these rows does not matter and "--bench-open"
// cannot catch "--bench-open-time". There is no "=" form either: "--bench-open=x" matches nothing
// here and passes as a tolerated switch without setting BenchOpen.
const SwitchRow kSwitches[] = {
    {"--test-public-cli", &CliOptions::TestPublicCli, nullptr, false},
    {"--test-stream-replace", &CliOptions::TestStreamReplace, nullptr, false},
    {"--test-live-tail", &CliOptions::TestLiveTail, nullptr, false},
    {"--test-highlight-rules", &CliOptions::TestHighlightRules, nullptr, false},
    {"--test-log-correlate", &CliOptions::TestLogCorrelate, nullptr, false},
    {"--test-plugin-loader", &CliOptions::TestPluginLoader, nullptr, false},
    {"--stability-tests", &CliOptions::StabilityTests, nullptr, false},
    {"--run-core-tests", &CliOptions::RunCoreTests, nullptr, false},
    {"--test-piece-table", &CliOptions::TestPieceTable, nullptr, false},
    {"--test-snapshot-stress", &CliOptions::TestSnapshotStress, nullptr, false},
    {"--test-csv-export-cancel-stress", &CliOptions::TestCsvExportCancelStress, nullptr, false},
    {"--test-csv-sort", &CliOptions::TestCsvSort, nullptr, false},
    {"--test-clipboard-range", &CliOptions::TestClipboardRange, nullptr, false},
    {"--test-sqlbar-routing", &CliOptions::TestSqlbarRouting, nullptr, false},
    {"--test-rect-clipboard", &CliOptions::TestRectClipboard, nullptr, false},
    {"--test-csv-clipboard", &CliOptions::TestCsvClipboard, nullptr, false},
    {"--test-csv-cell-edit", &CliOptions::TestCsvCellEdit, nullptr, false},
    {"--bench-clipboard-memory", &CliOptions::BenchClipboardMemory, nullptr, false},
    {"--test-word-wrap", &CliOptions::TestWordWrap, nullptr, false},
    {"--test-word-motion", &CliOptions::TestWordMotion, nullptr, false},
    {"--test-multiclick-selection", &CliOptions::TestMulticlickSelection, nullptr, false},
    {"--test-tab-hittest", &CliOptions::TestTabHittest, nullptr, false},
    {"--test-csv-column-filter", &CliOptions::TestCsvColumnFilter, nullptr, false},
    {"--test-csv-join", &CliOptions::TestCsvJoin, nullptr, false},
    {"--test-export-formats", &CliOptions::TestExportFormats, nullptr, false},
    {"--test-sql-groupby", &CliOptions::TestSqlGroupby, nullptr, false},
    {"--test-sql-join", &CliOptions::TestSqlJoin, nullptr, false},
    {"--test-sql-ux", &CliOptions::TestSqlUx, nullptr, false},
    {"--test-scripting", &CliOptions::TestScripting, nullptr, false},
    {"--test-regex-corpus", &CliOptions::TestRegexCorpus, nullptr, false},
    {"--test-replace-in-files", &CliOptions::TestReplaceInFiles, nullptr, false},
    {"--test-archive-search", &CliOptions::TestArchiveSearch, nullptr, false},
    {"--test-search-panel", &CliOptions::TestSearchPanel, nullptr, false},
    {"--test-encodings", &CliOptions::TestEncodings, nullptr, false},
    {"--test-encoding-errors", &CliOptions::TestEncodingErrors, nullptr, false},
    {"--test-batch-convert", &CliOptions::TestBatchConvert, nullptr, false},
    {"--test-chunk-editing", &CliOptions::TestChunkEditing, nullptr, false},
    {"--test-chunk-fault-injection", &CliOptions::TestChunkFaultInjection, nullptr, false},
    {"--test-headless-workers", &CliOptions::TestHeadlessWorkers, nullptr, false},
    {"--test-ai-sql-generate", &CliOptions::TestAiSqlGenerate, nullptr, false},
    {"--test-ai-config-prefs", &CliOptions::TestAiConfigPrefs, nullptr, false},
    {"--bench-replace-in-files", &CliOptions::BenchReplaceInFiles, nullptr, false},
    {"--fuzz-parsers", &CliOptions::FuzzParsers, nullptr, false},
    {"--fuzz-parsers-smoke", &CliOptions::FuzzParsers, &CliOptions::FuzzParsersSmoke, false},
    {"--fuzz-piece-table", &CliOptions::FuzzPieceTable, nullptr, false},
    {"--bench-core", &CliOptions::BenchCore, nullptr, false},
    {"--bench-core-smoke", &CliOptions::BenchCore, &CliOptions::BenchCoreSmoke, false},
    {"--bench-p1", &CliOptions::BenchP1, nullptr, false},
    {"--bench-p1-smoke", &CliOptions::BenchP1, &CliOptions::BenchP1Smoke, false},
    {"--bench-csv-sort", &CliOptions::BenchCsvSort, nullptr, false},
    {"--bench-csv-bulk", &CliOptions::BenchCsvBulk, nullptr, false},
    {"--bench-open", &CliOptions::BenchOpen, nullptr, false},
    {"--bench-find", &CliOptions::BenchFind, nullptr, false},
    {"--bench-scroll", &CliOptions::BenchScroll, nullptr, false},
    {"--bench-memory", &CliOptions::BenchMemory, nullptr, false},
    {"--bench-suite", &CliOptions::BenchSuite, nullptr, false},
    {"--bench-cold-start", &CliOptions::BenchColdStart, nullptr, false},
    {"--test-dbb-lazy-init", &CliOptions::TestDbbLazyInit, nullptr, false},
    {"--test-startup-visibility", &CliOptions::TestStartupVisibility, nullptr, false},
    {"--dump-menu-commands", &CliOptions::DumpMenuCommands, nullptr, false},
    {"--bench-open-time", &CliOptions::BenchOpenTime, nullptr, false},
    {"--bench-sql-groupby", &CliOptions::BenchSqlGroupby, nullptr, true},
    {"--bench-sql-join", &CliOptions::BenchSqlJoin, nullptr, true},
    {"--bench-csv-join-stress", &CliOptions::BenchCsvJoinStress, nullptr, false},
    {"--bench-csv-join-full", &CliOptions::BenchCsvJoinStress, nullptr, false},
};

// Compares bytes with regard to case, so callers pass the lower-cased argument where case must not
// count.
bool StartsWith(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && text.compare(0, prefix.size(), prefix) == 0;
}

// A self-check, benchmark or fuzz switch: the run is that mode's, not the editor's.
bool IsModeSwitch(std::string_view lower) {
  // "--test-csv-export" is not found here, because it is a row of Rows(); it sets ExportRun, which
  // the --json check asks about separately.
  for (const SwitchRow& sw : kSwitches)
    if (lower == sw.spelling) return true;
  return false;
}

// Unknown switches of these families reach the editor without complaint.
bool Tolerated(std::string_view lower) {
  // These count as prefixes, so a misspelled "--test-" switch sets no flag and records no error.
  for (const char* p : {"--test-", "--bench-", "--fuzz-", "--gui-", "--cli-log=", "--mode="})
    if (StartsWith(lower, p)) return true;
  // These must match as a whole: "--headless" passes, while "--headless-x" is reported as unknown.
  for (const char* s : {"--profile", "--headless", "--cli-log", "--mode", "--view"})
    if (lower == s) return true;
  return false;
}

bool IsExistingRegularFile(const std::string& path) {
  struct stat st {};
  // stat follows symbolic links, so a link to a regular file is accepted, while a broken link
  // fails like a missing file.
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Takes off spaces and tabs at both ends, no other white space. For a text of two spaces the first
// loop stops with b = e = 2, the second does nothing, and substr(2, 0) gives an empty text.
std::string TrimBlanks(const std::string& s) {
  size_t b = 0, e = s.size();
  while (b < e && (s[b] == ' ' || s[b] == '\t')) ++b;
  while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t')) --e;
  return s.substr(b, e - b);
}

// Handles args[i] when a row or a switch matches it; advances i past a consumed value.
bool MatchRow(CliOptions& o, const std::vector<std::string>& args, size_t& i, const std::string& lower) {
  const std::string& arg = args[i];
  const bool hasNext = i + 1 < args.size();
  for (const Row& row : Rows()) {
    // The "=" that ends a prefix keeps "--export=" from catching "--export-format=csv", so a short
    // option and a longer one can stand in either order.
    for (const char* eq : row.equals) {
      if (StartsWith(lower, eq)) {
        // The prefix is matched in `lower` but cut from `arg`, so the value keeps its case:
        // "--IN=Data.csv" gives "Data.csv". This relies on lower-casing leaving the length
        // unchanged. For "--in=" the value is an empty text, not null, so the row still stores it.
        const std::string value = arg.substr(std::strlen(eq));
        row.apply(o, &value);
        return true;
      }
    }
    for (const char* s : row.spellings) {
      if (lower != s) continue;
      switch (row.form) {
        case Form::Flag:
          row.apply(o, nullptr);
          break;
        case Form::Next:
          if (hasNext) {
            // An argument that looks like an option is taken as well: after "--out --json" the
            // output path is "--json" and the Json flag stays 0. This is also how "--in -" can
            // name standard input.
            row.apply(o, &args[i + 1]);
            // Leaves i on the value; the ++i of the caller's loop then moves past it. Without this
            // step the value would be read again as an argument of its own.
            ++i;
          } else {
            // A TEXT_ROW ignores the null value; the --tail row records a usage error for it.
            row.apply(o, nullptr);
          }
          break;
        case Form::OptionalNext:
          // A value that begins with "-" has to use the "=" spelling: "--filter=-x" gives the
          // pattern "-x", while "--filter -x" leaves the pattern alone and "-x" is parsed as the
          // next argument.
          if (hasNext && !StartsWith(args[i + 1], "-")) {
            row.apply(o, &args[i + 1]);
            ++i;
          } else {
            row.apply(o, nullptr);
          }
          break;
      }
      return true;
    }
  }
  // Reached when no row of Rows() took the argument, so a spelling present in both tables would
  // act as the row, not as the switch.
  for (const SwitchRow& sw : kSwitches) {
    if (lower != sw.spelling) continue;
    o.*sw.flag = 1;
    if (sw.flag2) o.*sw.flag2 = 1;
    if (sw.optionalFile && hasNext && !StartsWith(args[i + 1], "-")) {
      // Only FilePath is filled here, whereas --in and --file set InputPath as well.
      o.FilePath = args[i + 1];
      ++i;
    }
    return true;
  }
  return false;
}

}  // namespace

void Cli_BeginProgram(int argc, const char* const* argv) {
  // With the signal ignored, writing to a closed pipe returns an error to the writer instead of
  // ending the process.
  std::signal(SIGPIPE, SIG_IGN);
  MainThreadCalls::SetMainThread();
  // Goes straight into the global record before any parsing; ParseCommandLineArgs carries the
  // value over when it resets the fields.
  G_CliOptions.StartTick = ProgramMilliseconds();
  Cli_SetProgramArguments(argc, argv);
}

void Cli_SetProgramArguments(int argc, const char* const* argv) {
  // Emptied first, so a second call replaces the earlier arguments instead of adding to them.
  g_args.clear();
  // Copes with argc 0 and with a null argv[0]; the path is then empty, and with argc 0 the loop
  // below does not run.
  g_programPath = argc > 0 && argv[0] ? argv[0] : "";
  // A null entry becomes an empty text, which keeps the later arguments at their positions.
  for (int i = 1; i < argc; ++i) g_args.emplace_back(argv[i] ? argv[i] : "");
}

// The reference shows the stored list itself, so a later Cli_SetProgramArguments changes what its
// holder sees.
const std::vector<std::string>& Cli_ProgramArguments() { return g_args; }
const std::string& Cli_ProgramPath() { return g_programPath; }

void ParseCommandLine(CliOptions* options) { ParseCommandLineArgs(options, g_args); }

void ParseCommandLineArgs(CliOptions* options, const std::vector<std::string>& args) {
  // Reset every parsed field; the start tick and the dispatchers' working fields stay.
  CliOptions fresh;
  // A field that has to survive a repeated parse must be carried over in this block; the
  // assignment below replaces the whole record with defaults for the rest.
  fresh.StartTick = options->StartTick;
  fresh.ModePassed = options->ModePassed;
  // The texts can be moved out, because the old record is overwritten a few lines further on.
  fresh.ModeDetails = std::move(options->ModeDetails);
  fresh.ModeOutput = std::move(options->ModeOutput);
  fresh.ModeLogPath = std::move(options->ModeLogPath);
  fresh.FirstWindowMs = options->FirstWindowMs;
  *options = std::move(fresh);
  CliOptions& o = *options;

  bool optionsEnded = false;
  bool modeGiven = false;  // a self-check, benchmark or fuzz mode runs instead of the editor
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // "--" ends the options: what follows is a file name, even when it begins with "-".
    if (!optionsEnded && arg == "--") {
      // From here on neither the tables nor the "-" test is consulted, so a second "--" counts as
      // a file name too.
      optionsEnded = true;
      continue;
    }
    const std::string lower = AsciiLowerBytes(arg);
    if (!optionsEnded && MatchRow(o, args, i, lower)) {
      // `lower` was made before MatchRow could advance i, so it still holds the switch and not the
      // value that followed it.
      modeGiven = modeGiven || IsModeSwitch(lower);
      continue;
    }
    // A lone "-" that was not taken as some option's value also ends up here and is recorded as an
    // unknown option.
    if (!optionsEnded && StartsWith(arg, "-")) {
      if (Tolerated(lower)) {
        // --view has no row in either table; it gets through as a tolerated word and takes effect
        // here.
        if (lower == "--view") o.ViewReadOnly = 1;
        // Even an unknown switch of these families counts as a mode, so "--test-abc --json" does
        // not get the error about a missing command. "--gui-" is tolerated but not listed, so
        // "--gui-abc --json" does get it.
        for (const char* family : {"--test-", "--bench-", "--fuzz-"})
          modeGiven = modeGiven || StartsWith(lower, family);
      } else if (o.ParseStatus != 2) {
        // The status test above keeps the first unknown option in the message; later ones do not
        // replace it. The loop goes on all the same, so a --json further along is still recorded
        // before the error is reported.
        o.ParseError = "Unknown or unsupported option: " + arg;
        o.ParseStatus = 2;
        o.CommandGiven = 1;
      }
      continue;
    }
    // A bare argument (a "/" path included) names the file to open; never a command.
    if (o.OpenPath.empty() && IsExistingRegularFile(arg))
      o.OpenPath = arg;
    else if (struct stat st {}; o.UnopenablePath.empty() && stat(arg.c_str(), &st) == 0 && !S_ISREG(st.st_mode))
      o.UnopenablePath = arg;  // the editor says why it cannot open it
  }
  // Catches "--tail=" and a path of blanks, for which the row saw a value and set no error. The
  // trimmed text serves just for this test; a usable path keeps its blanks.
  if (o.TailRequested == 1 && TrimBlanks(o.TailPath).empty()) {
    o.TailUsageError = 1;
    o.TailPath.clear();
  }
  // "--json" without a command asks for an envelope without naming what should write it, whatever
  // else is given (an input, an output, a format): that is a usage error to report in the
  // envelope, not a reason to start the editor behind a script's back (nor to wait for a display
  // that is not there). The headless export and the check modes answer on their own.
  if (o.Json && !o.CommandGiven && !o.ExportRun && !o.Uninstall && !modeGiven) {
    o.ParseError = "No command was given; --json needs a command (see --help).";
    o.ParseStatus = 2;
    o.CommandGiven = 1;
  }
}

int CliRunMayWritePluginFormat(const CliOptions& options) {
  // Both parts are needed: --test-csv-export sets ExportRun without giving a path, and the answer
  // then depends on the command, if there is one.
  if (options.ExportRun && !options.ExportOutPath.empty()) return 1;
  // CommandName can be filled even so: "--convert --help" stores "convert" and also sets
  // HelpRequested, and the answer is 0.
  if (!options.CommandGiven || options.HelpRequested || options.VersionRequested || options.ParseStatus != 0) return 0;
  const std::string& name = options.CommandName;
  // The whole chain of comparisons is the condition of the ?:, since == and || bind more tightly.
  // A new command that can write a plugin's format has to be added here, or its run would be
  // answered with 0.
  return name == "convert" || name == "sql" || name == "join" || name == "script" ? 1 : 0;
}
