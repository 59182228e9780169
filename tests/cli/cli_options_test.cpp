// The option parser: spellings, value forms, lenient numbers, errors and bare arguments.
#include "cli/cli_options.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <fstream>
#include <functional>

#include "tests/support/test_env.h"

namespace {

// Each call starts from a default-constructed CliOptions, so no case sees what an earlier one set.
// The argument list begins with the first option, not the program name. Nothing is thrown or
// returned for a bad option: the outcome is read from the fields, ParseStatus and ParseError among
// them.
CliOptions Parse(const std::vector<std::string>& args) {
  CliOptions o;
  ParseCommandLineArgs(&o, args);
  return o;
}

// One row of the table: the arguments are parsed as given and check receives the finished options.
// A row asserts just the fields it is about, so a field it leaves out is not covered there.
struct ParseCase {
  const char* name;
  std::vector<std::string> args;
  std::function<void(const CliOptions&)> check;
};

TEST(CliOptions, ParsesTheDocumentedCases) {
  const std::vector<ParseCase> cases = {
      {"values keep their case, options do not", {"--CONVERT", "-I", "Data.csv", "-O", "Out.JSON", "--Format", "JSONL"},
       [](const CliOptions& o) {
         EXPECT_EQ(o.CommandGiven, 1);
         EXPECT_EQ(o.CommandName, "convert");
         EXPECT_EQ(o.InputPath, "Data.csv");
         // One value fills two fields: --in writes InputPath and FilePath, --out writes OutputPath
         // and BenchOutPath, --format writes Format and ExportFormat. A change to one field of a
         // pair must keep the other in step.
         EXPECT_EQ(o.FilePath, "Data.csv");
         EXPECT_EQ(o.OutputPath, "Out.JSON");
         EXPECT_EQ(o.BenchOutPath, "Out.JSON");
         EXPECT_EQ(o.Format, "JSONL");
         EXPECT_EQ(o.ExportFormat, "JSONL");
       }},
      {"sql alone", {"--sql"}, [](const CliOptions& o) {
         EXPECT_EQ(o.CommandName, "sql");
         EXPECT_EQ(o.CommandGiven, 1);
         // A missing query is not a parse error. The command is still recorded and the text stays
         // empty, so whoever runs the command has to check for it.
         EXPECT_EQ(o.SqlText, "");
       }},
      {"sql with its query", {"--sql", "SELECT 1"}, [](const CliOptions& o) { EXPECT_EQ(o.SqlText, "SELECT 1"); }},
      {"sql equals form", {"--sql=SELECT 1"}, [](const CliOptions& o) { EXPECT_EQ(o.SqlText, "SELECT 1"); }},
      {"optional value skips an option", {"--sql", "--in", "a.csv"}, [](const CliOptions& o) {
         // --sql looks at the next argument before taking it: "--in" starts with a dash, so it
         // stays an option and goes on to take a.csv as its own value.
         EXPECT_EQ(o.SqlText, "");
         EXPECT_EQ(o.InputPath, "a.csv");
       }},
      {"a value may be a path starting with a slash", {"--script", "/home/me/x.js"},
       [](const CliOptions& o) { EXPECT_EQ(o.ScriptPath, "/home/me/x.js"); }},
      {"value option given last", {"--in"}, [](const CliOptions& o) {
         // With nothing left to take, the field stays empty and the status stays 0, so a forgotten
         // path has to be noticed after parsing.
         EXPECT_EQ(o.InputPath, "");
         EXPECT_EQ(o.ParseStatus, 0);
       }},
      {"next value is taken whatever it looks like", {"--out", "-weird"}, [](const CliOptions& o) {
         // Unlike the optional query of --sql, a required value is consumed without a look at its
         // dash.
         EXPECT_EQ(o.OutputPath, "-weird");
         EXPECT_EQ(o.ParseStatus, 0);
       }},
      {"first unrecognised option wins", {"--bogus", "--also-bad"}, [](const CliOptions& o) {
         // The first error is kept and later ones do not overwrite it. CommandGiven becomes 1
         // although no command was named.
         EXPECT_EQ(o.ParseError, "Unknown or unsupported option: --bogus");
         EXPECT_EQ(o.ParseStatus, 2);
         EXPECT_EQ(o.CommandGiven, 1);
       }},
      {"tolerated switch families", {"--test-nonexistent", "--gui-debug", "--bench-x", "--fuzz-y", "--headless"},
       [](const CliOptions& o) {
         // These are accepted by their prefix, so even a name that stands for nothing parses with
         // status 0, and none of them counts as a command.
         EXPECT_EQ(o.CommandGiven, 0);
         EXPECT_EQ(o.ParseStatus, 0);
       }},
      {"slash spellings are paths, not options", {"/test-nonexistent", "/convert", "/?"}, [](const CliOptions& o) {
         EXPECT_EQ(o.CommandGiven, 0);
         EXPECT_EQ(o.HelpRequested, 0);
         EXPECT_EQ(o.ParseStatus, 0);
       }},
      {"-v is the version", {"-v", "--filter"}, [](const CliOptions& o) {
         EXPECT_EQ(o.VersionRequested, 1);
         EXPECT_EQ(o.Invert, 0);
       }},
      {"-f is the input", {"-f", "data.csv"}, [](const CliOptions& o) {
         EXPECT_EQ(o.InputPath, "data.csv");
         EXPECT_EQ(o.Format, "");
       }},
      {"-l= sets the split lines", {"-l=500"}, [](const CliOptions& o) { EXPECT_EQ(o.SplitLines, 500); }},
      {"-d= is not an option", {"-d=;"}, [](const CliOptions& o) {
         // The message quotes the whole argument with its value, and the delimiter is left
         // untouched.
         EXPECT_EQ(o.ParseError, "Unknown or unsupported option: -d=;");
         EXPECT_EQ(o.Delimiter, "");
       }},
      {"lenient number: letters", {"--limit", "abc"}, [](const CliOptions& o) { EXPECT_EQ(o.Limit, 0); }},
      {"lenient number: hexadecimal", {"--limit", "$10"}, [](const CliOptions& o) { EXPECT_EQ(o.Limit, 16); }},
      {"lenient number: negative", {"--limit", "-5"}, [](const CliOptions& o) { EXPECT_EQ(o.Limit, -5); }},
      {"limit default", {}, [](const CliOptions& o) { EXPECT_EQ(o.Limit, -1); }},
      {"hours to seconds", {"--duration-hours", "1.5"}, [](const CliOptions& o) { EXPECT_EQ(o.FuzzDurationSeconds, 5400); }},
      {"infinite hours give 0", {"--duration-hours", "1e39"}, [](const CliOptions& o) { EXPECT_EQ(o.FuzzDurationSeconds, 0); }},
      {"tail given last", {"--tail"}, [](const CliOptions& o) {
         // The request and its misuse are separate flags: TailRequested stays 1 even when no file
         // came with it.
         EXPECT_EQ(o.TailRequested, 1);
         EXPECT_EQ(o.TailUsageError, 1);
         EXPECT_EQ(o.TailPath, "");
       }},
      {"tail with an empty value", {"--tail="}, [](const CliOptions& o) {
         EXPECT_EQ(o.TailRequested, 1);
         EXPECT_EQ(o.TailUsageError, 1);
       }},
      {"tail of blanks", {"--tail", "  "}, [](const CliOptions& o) {
         EXPECT_EQ(o.TailUsageError, 1);
         // The value is trimmed before it is judged, so two blanks end up the same as no path.
         EXPECT_EQ(o.TailPath, "");
       }},
      {"view alone", {"--view"}, [](const CliOptions& o) {
         EXPECT_EQ(o.ViewReadOnly, 1);
         EXPECT_EQ(o.ParseStatus, 0);
       }},
      {"mode switches pass the parser", {"--mode=fm", "--cli-log=x.log"}, [](const CliOptions& o) {
         EXPECT_EQ(o.ParseStatus, 0);
         EXPECT_EQ(o.CliLogPath, "x.log");
       }},
      {"demo is not an editor option", {"--mode=editor", "--demo"},
       [](const CliOptions& o) { EXPECT_EQ(o.ParseError, "Unknown or unsupported option: --demo"); }},
      {"the later of two synonyms wins", {"--in", "a", "--left", "b", "--file2", "c", "--right", "d"},
       [](const CliOptions& o) {
         // Both spellings write the same field in argument order: "a" is replaced by "b", and "c"
         // by "d".
         EXPECT_EQ(o.InputPath, "b");
         EXPECT_EQ(o.SecondInputPath, "d");
       }},
      {"filter after stream-replace is its pattern", {"--stream-replace", "--filter", "x"}, [](const CliOptions& o) {
         // The meaning of --filter depends on the command already seen, so the order of arguments
         // matters. Here it only supplies the pattern; after --split, in the next case, it takes
         // over as the command.
         EXPECT_EQ(o.CommandName, "stream-replace");
         EXPECT_EQ(o.FilterPattern, "x");
       }},
      {"filter after another command is the filter", {"--split", "--filter=x"}, [](const CliOptions& o) {
         EXPECT_EQ(o.CommandName, "filter");
         EXPECT_EQ(o.FilterPattern, "x");
       }},
      {"pattern and filter share a field", {"--filter", "x", "--pattern", "y"},
       [](const CliOptions& o) { EXPECT_EQ(o.FilterPattern, "y"); }},
      {"replace and correlate store their long words", {"--replace", "--correlate"},
       [](const CliOptions& o) { EXPECT_EQ(o.CommandName, "correlate-logs"); }},
      {"out-dir is not out", {"--out-dir=d", "--out=o"}, [](const CliOptions& o) {
         // Guards against matching by prefix: "--out-dir=d" also begins with "--out" but must
         // leave OutputPath alone.
         EXPECT_EQ(o.OutputDir, "d");
         EXPECT_EQ(o.OutputPath, "o");
       }},
      {"export fills the runner's target only", {"--export", "e.tsv", "--out", "o"}, [](const CliOptions& o) {
         EXPECT_EQ(o.ExportRun, 1);
         EXPECT_EQ(o.ExportOutPath, "e.tsv");
         EXPECT_EQ(o.OutputPath, "o");
       }},
      {"lower-cased values", {"--schema-mode", "UNION", "--profile", "Quick"}, [](const CliOptions& o) {
         // These two are folded to lower case, while a --format value keeps its case, as "JSONL"
         // does in the first case.
         EXPECT_EQ(o.SchemaMode, "union");
         EXPECT_EQ(o.BenchProfile, "quick");
       }},
      {"one switch, two fields", {"--seed", "7", "--iterations", "0", "--repeats", "3"}, [](const CliOptions& o) {
         EXPECT_EQ(o.FuzzSeed, 7);
         EXPECT_EQ(o.PieceFuzzSeed, 7);
         // An explicit 0 is stored as 0 and does not fall back to the defaults of 5000 and 10000.
         EXPECT_EQ(o.FuzzIterations, 0);
         EXPECT_EQ(o.PieceFuzzIterations, 0);
         EXPECT_EQ(o.BenchRepeats, 3);
         EXPECT_EQ(o.BenchRepeatCount, 3);
       }},
      {"smoke switches set two flags", {"--BENCH-CORE-SMOKE", "--fuzz-parsers-smoke"}, [](const CliOptions& o) {
         EXPECT_EQ(o.BenchCore, 1);
         EXPECT_EQ(o.BenchCoreSmoke, 1);
         EXPECT_EQ(o.FuzzParsers, 1);
         EXPECT_EQ(o.FuzzParsersSmoke, 1);
         EXPECT_EQ(o.CommandGiven, 0);
       }},
      {"join full is join stress", {"--bench-csv-join-full"}, [](const CliOptions& o) { EXPECT_EQ(o.BenchCsvJoinStress, 1); }},
      {"bench switch with an optional file", {"--bench-sql-groupby", "big.csv"}, [](const CliOptions& o) {
         EXPECT_EQ(o.BenchSqlGroupby, 1);
         EXPECT_EQ(o.FilePath, "big.csv");
       }},
      {"bench switch without its file", {"--bench-sql-join", "--json"}, [](const CliOptions& o) {
         // "--json" is not swallowed as the optional file, so FilePath stays empty and the switch
         // still takes effect.
         EXPECT_EQ(o.FilePath, "");
         EXPECT_EQ(o.Json, 1);
       }},
      {"defaults", {}, [](const CliOptions& o) {
         EXPECT_EQ(o.JoinType, "inner");
         EXPECT_EQ(o.SchemaMode, "strict");
         EXPECT_EQ(o.BenchFindText, "NEEDLE");
         EXPECT_EQ(o.FuzzTarget, "all");
         // --iterations sets this field and the next together, yet their defaults differ, so
         // neither can be derived from the other.
         EXPECT_EQ(o.FuzzIterations, 5000);
         EXPECT_EQ(o.PieceFuzzIterations, 10000);
         EXPECT_EQ(o.BenchScrollLines, 1000000);
         EXPECT_EQ(o.BenchCsvColumn, 2);
       }},
  };
  for (const ParseCase& c : cases) {
    // Names the row in a failure message, as all rows share the same loop.
    SCOPED_TRACE(c.name);
    c.check(Parse(c.args));
  }
}

TEST(CliOptions, BareArgumentsOpenTheFirstExistingFile) {
  const std::string dir = QuorvexTest::TempDir();
  const std::string a = dir + "/a.txt", b = dir + "/b.txt";
  std::ofstream(a) << "a";
  std::ofstream(b) << "b";
  // The missing path and the folder are both passed over, so existing is not enough: it must be a
  // file. Of the two files left, the first wins.
  EXPECT_EQ(Parse({dir + "/missing.txt", dir, a, b}).OpenPath, a);
  // After "--" a name that looks like an option is a file name.
  char cwd[4096];
  // The working folder belongs to the whole process, so it is saved here and restored below. The
  // checks in between are EXPECTs, which carry on after a failure and still reach the restore.
  ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
  ASSERT_EQ(chdir(dir.c_str()), 0);
  std::ofstream("-dashed.txt") << "d";
  // "--json" is now just a name with no file behind it, so the search moves on to the file that
  // exists.
  const CliOptions ended = Parse({"--", "--json", "-dashed.txt"});
  EXPECT_EQ(ended.Json, 0);
  EXPECT_EQ(ended.ParseStatus, 0);
  EXPECT_EQ(ended.OpenPath, "-dashed.txt");
  // Without "--" the dash decides: the file exists, but the argument is still an unknown option.
  EXPECT_EQ(Parse({"-dashed.txt"}).ParseStatus, 2);
  ASSERT_EQ(chdir(cwd), 0);
  // A bare word is never a command.
  const CliOptions o = Parse({"convert"});
  EXPECT_EQ(o.CommandGiven, 0);
  EXPECT_EQ(o.OpenPath, "");
}

TEST(CliOptions, ResetKeepsStartTickAndWorkingFields) {
  CliOptions o;
  ParseCommandLineArgs(&o, {"--json", "--limit", "3"});
  o.StartTick = 1234;
  o.ModeOutput = "kept";
  // Parsing into a used object first puts the option fields back to their defaults: Json returns
  // to 0 and Limit from 3 to -1. StartTick and ModeOutput are not options and must survive, so a
  // reset that replaced the whole object would break this.
  ParseCommandLineArgs(&o, {"--quiet"});
  EXPECT_EQ(o.Json, 0);
  EXPECT_EQ(o.Limit, -1);
  EXPECT_EQ(o.Quiet, 1);
  EXPECT_EQ(o.StartTick, 1234);
  EXPECT_EQ(o.ModeOutput, "kept");
}

}  // namespace
