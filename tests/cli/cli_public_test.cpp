// The public dispatcher, the envelope and its helpers, standard input and output copies.
#include "cli/cli_public.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

#include "cli/console/cli_console.h"
#include "tests/cli/cli_test_support.h"
#include "tests/support/test_env.h"
#include "generated/program_version_number.h"

namespace {

using CliTest::Options;
using CliTest::ReadFile;
using CliTest::WithStdinFrom;

// One row of the dispatch table. The output must match everything the run printed, to the last
// newline, so an extra warning or a missing line fails the row.
struct DispatchCase {
  const char* name;
  std::vector<std::string> args;
  int exitCode;
  std::string output;
};

TEST(PublicCli, DispatchesVersionHelpErrorsAndUnbuiltCommands) {
  // The rows also pin precedence: version beats help, a parse error beats a valid command, and of
  // two bad options only the first, --bogus, is reported. Usage errors exit with 2, a known
  // command without a handler with 1, and no command at all prints nothing and exits with 0.
  const std::vector<DispatchCase> cases = {
      {"version", {"--version"}, 0, "Quorvex CLI v1.0.0 (Contract v1.0)\nQuorvex " QUORVEX_VERSION "\n"},
      {"version wins over help", {"--version", "--help"}, 0, "Quorvex CLI v1.0.0 (Contract v1.0)\nQuorvex " QUORVEX_VERSION "\n"},
      {"version envelope", {"--version", "--json"}, 0,
       "{\n  \"version\": \"1.0\",\n  \"command\": \"version\",\n  \"status\": \"success\",\n  \"exit_code\": 0,\n"
       "  \"metrics\": {},\n  \"warnings\": [],\n"
       "  \"data\": {\"cli_version\": \"1.0.0\", \"app_name\": \"Quorvex\", \"app_version\": \"" QUORVEX_VERSION "\"},\n"
       "  \"errors\": []\n}\n"},
      {"help envelope has no data", {"--help", "--json"}, 0,
       "{\n  \"version\": \"1.0\",\n  \"command\": \"help\",\n  \"status\": \"success\",\n  \"exit_code\": 0,\n"
       "  \"metrics\": {},\n  \"warnings\": [],\n  \"errors\": []\n}\n"},
      {"parse error envelope", {"--bogus", "--also-bad", "--json"}, 2,
       "{\n  \"version\": \"1.0\",\n  \"command\": \"\",\n  \"status\": \"error\",\n  \"exit_code\": 2,\n"
       "  \"metrics\": {},\n  \"warnings\": [],\n  \"errors\": [\"Unknown or unsupported option: --bogus\"]\n}\n"},
      {"the parse error wins over a command", {"--convert", "--bogus"}, 2,
       "Error: Unknown or unsupported option: --bogus\n"},
      {"an unbuilt command says so", {"--log-report"}, 1, "Error: log-report is not available in this build.\n"},
      {"an unbuilt command in an envelope", {"--diff", "--json"}, 1,
       "{\n  \"version\": \"1.0\",\n  \"command\": \"diff\",\n  \"status\": \"error\",\n  \"exit_code\": 1,\n"
       "  \"metrics\": {},\n  \"warnings\": [],\n  \"errors\": [\"diff is not available in this build.\"]\n}\n"},
      {"no command", {}, 0, ""},
  };
  // The two commands named below stay without a handler here, whatever this build registers.
  Cli_RegisterCommand("log-report", {});
  Cli_RegisterCommand("diff", {});
  for (const DispatchCase& c : cases) {
    SCOPED_TRACE(c.name);
    CliOptions o = Options(c.args);
    // Made anew for each row and before the run, so the comparison sees this row's output alone.
    CliOutputCapture capture;
    EXPECT_EQ(RunPublicCli(o), c.exitCode);
    EXPECT_EQ(capture.lines, c.output);
  }
}

TEST(PublicCli, HelpNamesThisProgramAndItsEngine) {
  CliOptions o = Options({"--help"});
  CliOutputCapture capture;
  EXPECT_EQ(RunPublicCli(o), 0);
  // Searching backwards from position 0 can match only at the very start, so a result of 0 means
  // the help begins with this text.
  EXPECT_EQ(capture.lines.rfind("Quorvex CLI v1.0.0 - High-performance tabular data and text engine\n"
                                "Quorvex " QUORVEX_VERSION "\n"
                                "Usage: quorvex <command> [options] [--in <file>] [--out <file>]\n\nCommands:\n",
                                0),
            0u);
  EXPECT_NE(capture.lines.find("\n  --script <file.js> Execute automation script via embedded SpiderMonkey\n"),
            std::string::npos);
  // The spelling and its value fill the whole 19-character column here, which is why no space
  // stands between <c> and the description.
  EXPECT_NE(capture.lines.find("\n  --delimiter, -d <c>Field delimiter character for delimited text\n"), std::string::npos);
  // Every command the program runs is listed.
  for (const char* command : {"--sql ", "--join ", "--diff ", "--convert ", "--split ", "--merge ", "--filter ",
                              "--log-report ", "--correlate-logs ", "--stream-replace "})
    EXPECT_NE(capture.lines.find(std::string("\n  ") + command), std::string::npos) << command;
  // The size check comes first because the subtraction below is unsigned: a shorter help text
  // would wrap it round and make substr throw.
  const std::string last = "\n  --json             Output structured JSON status envelope\n";
  ASSERT_GT(capture.lines.size(), last.size());
  EXPECT_EQ(capture.lines.substr(capture.lines.size() - last.size()), last);
}

// What the parser makes of an option, in the fields the help's lines speak of.
std::string Meaning(const std::vector<std::string>& args) {
  const CliOptions o = Options(args);
  std::ostringstream s;
  // ParseStatus is compared but the error text is not, since a message can quote the option as
  // typed and would then differ between two equivalent spellings. The bars keep neighbouring
  // values apart, so 1 and 23 cannot pass for 12 and 3.
  s << o.CommandName << '|' << o.HelpRequested << o.VersionRequested << o.Invert << o.Quiet << o.Json << o.HeaderMode
    << '|' << o.InputPath << '|' << o.OutputPath << '|' << o.Format << '|' << o.Encoding << '|' << o.Delimiter << '|'
    << o.Column << '|' << o.SplitLines << '|' << o.SplitSizeMb << '|' << o.Limit << '|' << o.ParseStatus;
  return s.str();
}

// Each option line of the help ("  --long, -s <value>  text") names spellings the parser knows,
// and a short spelling does what its long one does.
TEST(PublicCli, TheHelpsSpellingsMeanWhatTheParserMakesOfThem) {
  CliOptions help = Options({"--help"});
  CliOutputCapture capture;
  ASSERT_EQ(RunPublicCli(help), 0);
  std::istringstream lines(capture.lines);
  int checked = 0;
  for (std::string line; std::getline(lines, line);) {
    // Headings, the usage line and blank lines are passed over; an option line starts with exactly
    // two spaces and a dash.
    if (line.rfind("  -", 0) != 0) continue;
    std::istringstream words(line);
    std::string name, next;
    words >> name >> next;
    std::string shortName;
    // A trailing comma announces a short spelling. "--delimiter, -d <c>Field" gives the name
    // --delimiter, the short name -d, and leaves <c>Field in next; "--json Output" gives no short
    // name and leaves Output.
    if (!name.empty() && name.back() == ',') {
      name.pop_back();
      shortName = next;
      words >> next;
    }
    // Looking only at the first character matters: with a full column the placeholder runs into
    // the description, as in <c>Field.
    const bool takesValue = !next.empty() && next[0] == '<';
    // The value 7 reads both as a number and as a single character, so it can stand in for many
    // kinds of value.
    const auto args = [&](const std::string& spelling) {
      return takesValue ? std::vector<std::string>{spelling, "7"} : std::vector<std::string>{spelling};
    };
    SCOPED_TRACE(line);
    // Only the unknown-option message fails here. An option that is recognised but refuses the
    // value 7 still counts as known.
    EXPECT_NE(Options(args(name)).ParseError.rfind("Unknown or unsupported option", 0), 0u) << name;
    if (!shortName.empty()) {
      EXPECT_EQ(Meaning(args(shortName)), Meaning(args(name))) << shortName;
    }
    ++checked;
  }
  // Guards against an empty pass: if the help layout changed so that the filter above matched
  // nothing, the loop would check nothing and succeed.
  EXPECT_GE(checked, 30);
  // Every command this program runs is listed.
  for (const char* word : {"filter", "log-report", "correlate-logs", "stream-replace", "split", "merge"})
    EXPECT_NE(capture.lines.find(std::string("\n  --") + word + " "), std::string::npos) << word;
}

TEST(PublicCli, RegisteredHandlersRunUnderTheirWordsAndAliases) {
  int calls = 0;
  // The handler returns 7, a code the dispatcher does not give by itself in the table test, so
  // seeing it proves the handler ran and its result came through unchanged.
  ASSERT_TRUE(Cli_RegisterCommand("stream-replace", [&](CliOptions&) { ++calls; return 7; }));
  EXPECT_FALSE(Cli_RegisterCommand("replace-all", [](CliOptions&) { return 0; }));
  CliOptions o;
  // These options are filled in by hand and not parsed, so the command must be marked as given as
  // well as named.
  o.CommandGiven = 1;
  for (const char* word : {"stream-replace", "replace", "STREAM-REPLACE"}) {
    o.CommandName = word;
    EXPECT_EQ(RunPublicCli(o), 7) << word;
  }
  EXPECT_EQ(calls, 3);
  // The handler holds a reference to the local calls, so it has to be replaced with an empty one
  // before this test returns.
  Cli_RegisterCommand("stream-replace", {});

  // A word the table does not hold is a usage error, named unchanged.
  o.CommandName = "Frobnicate";
  CliOutputCapture capture;
  EXPECT_EQ(RunPublicCli(o), 2);
  EXPECT_EQ(capture.lines, "Error: Unknown command: Frobnicate\n");
}

TEST(PublicCli, JsonHelpers) {
  EXPECT_EQ(CliJsonEscape("a\"b\\c\td\r\ne"), "a\\\"b\\\\c\\td\\r\\ne");
  // A CR in a file name is kept, so the envelope names the file it means.
  EXPECT_EQ(CliJsonEscape("report\r.csv"), "report\\r.csv");
  EXPECT_EQ(CliJsonEscape(std::string("x\x01y\x1f", 4)), "x\\u0001y\\u001f");
  EXPECT_EQ(CliJsonEscape("caf\xc3\xa9"), "caf\xc3\xa9");
  // Bytes that are no UTF-8 character are escaped, so the output stays valid JSON.
  EXPECT_EQ(CliJsonEscape("a\xff\xc3(\xe2\x82\xac"), "a\\u00ff\\u00c3(\xe2\x82\xac");
  EXPECT_EQ(CliJsonStringArray(""), "[]");
  EXPECT_EQ(CliJsonStringArray("say \"hi\""), "[\"say \\\"hi\\\"\"]");
  // A byte count of zero leaves bytes_out out altogether instead of printing 0.
  EXPECT_EQ(CliMetricsJson(12, 0), "{\"elapsed_ms\": 12}");
  EXPECT_EQ(CliMetricsJson(12, 300), "{\"elapsed_ms\": 12, \"bytes_out\": 300}");

  CliOutputCapture capture;
  // The data key appears between warnings and errors because data was passed; the help envelope
  // above has no such key.
  CliWriteEnvelope("convert", "success", 0, "", "", "{\"rows\": 3}", "[\"w\"]");
  EXPECT_EQ(capture.lines,
            "{\n  \"version\": \"1.0\",\n  \"command\": \"convert\",\n  \"status\": \"success\",\n  \"exit_code\": 0,\n"
            "  \"metrics\": {},\n  \"warnings\": [\"w\"],\n  \"data\": {\"rows\": 3},\n  \"errors\": []\n}\n");
}

TEST(PublicCli, RefusesArchivesByNameOnly) {
  CliOptions o;
  // None of these files is created, so the answer can come only from the path. a.tar.gz is refused
  // while a.gz passes, so the last extension alone does not decide.
  const struct {
    const char* path;
    int refused;
    const char* line;
  } cases[] = {
      {"a.tar.gz", 1, "Error: Unsupported archive format (compressed TAR (.tar.*)): a.tar.gz\n"},
      {"b.7z", 1, "Error: Unsupported archive format (7-Zip (.7z)): b.7z\n"},
      {"c.tar", 1, "Error: Unsupported archive format (TAR (.tar)): c.tar\n"},
      {"a.gz", 0, ""},
      {"a.csv", 0, ""},
      {"-", 0, ""},
      {"", 0, ""},
  };
  for (const auto& c : cases) {
    CliOutputCapture capture;
    EXPECT_EQ(CliRejectArchiveInput("convert", c.path, o), c.refused) << c.path;
    EXPECT_EQ(capture.lines, c.line);
  }
  // With JSON on, the same refusal moves into the envelope's errors, without the "Error: " prefix,
  // and the return value 1 is also its exit_code.
  o.Json = 1;
  CliOutputCapture capture;
  EXPECT_EQ(CliRejectArchiveInput("sql", "x.tar.gz", o), 1);
  EXPECT_NE(capture.lines.find("\"command\": \"sql\",\n  \"status\": \"error\",\n  \"exit_code\": 1,"),
            std::string::npos);
  EXPECT_NE(capture.lines.find("\"errors\": [\"Unsupported archive format (compressed TAR (.tar.*)): x.tar.gz\"]"),
            std::string::npos);
}

TEST(PublicCli, StandardInputAndOutputCopiesAreExact) {
  const std::string dir = QuorvexTest::TempDir();
  std::string bytes(200000, '\0');
  // 7919 is odd, so the low byte runs through all 256 values before repeating (0, 239, 222, ...).
  // The data therefore holds NUL, CR and LF, which a text-mode or string-based copy would damage.
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = char((i * 7919) & 0xFF);
  const std::string big = dir + "/big.bin";
  // The temporary stream closes at the end of this statement, so the file is complete before it is
  // read back.
  std::ofstream(big, std::ios::binary) << bytes;
  const std::string empty = dir + "/empty.bin";
  std::ofstream(empty, std::ios::binary).flush();

  WithStdinFrom(big, [&] {
    const std::string copy = CliReadStdinToTemp();
    // A failed ASSERT returns from this lambda only, not from the whole test.
    ASSERT_FALSE(copy.empty());
    EXPECT_NE(copy.find("/qv_stdin_"), std::string::npos);
    EXPECT_EQ(ReadFile(copy), bytes);
    CliOutputCapture capture;
    CliWriteStdout(copy);
    // Copied file content arrives in data, apart from the printed text in lines, which must stay
    // empty.
    EXPECT_EQ(capture.data, bytes);
    EXPECT_EQ(capture.lines, "");
    // The temporary copy belongs to the caller, who has to delete it.
    unlink(copy.c_str());
  });
  WithStdinFrom(empty, [&] {
    const std::string copy = CliReadStdinToTemp();
    // Empty input still yields a real file of zero length; an empty path would mean that no copy
    // was made.
    ASSERT_FALSE(copy.empty());
    EXPECT_EQ(ReadFile(copy), "");
    unlink(copy.c_str());
  });

  CliOutputCapture capture;
  CliWriteStdout(dir + "/missing.bin");
  EXPECT_EQ(capture.data, "");
}

}  // namespace

// Output that cannot be written (a full disk) fails the run with a sentence on standard error;
// run in a child whose standard output is /dev/full.
TEST(PublicCli, AStandardOutputThatCannotBeWrittenFailsTheRun) {
  int errors[2];
  ASSERT_EQ(pipe(errors), 0);
  const pid_t child = fork();
  if (child == 0) {
    const int full = open("/dev/full", O_WRONLY);
    // 77 is a private signal to the parent that the device could not be opened, which turns into a
    // skip below.
    if (full < 0) _exit(77);
    dup2(full, STDOUT_FILENO);
    dup2(errors[1], STDERR_FILENO);
    // The child starts with a copy of the parent's memory, so the output error state is reset
    // after the redirection and before the run under test.
    CliResetStdoutError();
    CliOptions o = Options({"--help"});
    // _exit ends the child without running exit handlers or flushing stdio buffers inherited from
    // the test runner.
    _exit(RunPublicCli(o));
  }
  // The parent must drop its own write end, or the read loop would never see end of file and would
  // hang.
  close(errors[1]);
  std::string text;
  char buffer[512];
  // The pipe is drained before waiting, so a child with much to say cannot block on a full pipe
  // while the parent waits for it.
  for (ssize_t n; (n = read(errors[0], buffer, sizeof buffer)) > 0;) text.append(buffer, size_t(n));
  close(errors[0]);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  if (WEXITSTATUS(status) == 77) GTEST_SKIP() << "no /dev/full here";
  // The same --help run returns 0 when its output can be written, so the 1 comes from the failed
  // write.
  EXPECT_EQ(WEXITSTATUS(status), 1);
  EXPECT_EQ(text, "Standard output could not be written: No space left on device.\n");
}

