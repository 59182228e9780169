// The log-report command: its input roads, its renderings, its envelope and its output file.
#include "cli/stream/cli_log_report.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include "cli/console/cli_console.h"
#include "cli/cli_public.h"
#include "platform/os/files/file_calls.h"
#include "tests/cli/cli_test_support.h"

namespace {

using namespace CliTest;

// The fixture writes a five-line log with three ERROR or FATAL lines within 100 ms, then a quiet
// gap of almost five seconds, so that the reports have a burst to describe. TearDown also clears
// the injected file fault, which is global and would reach the next test.
class LogReportCommand : public ::testing::Test {
 protected:
  void SetUp() override {
    Cli_RegisterCommand("log-report", CliCommandLogReport);
    dir_ = TestFolder();
    log_ = dir_ + "/app.log";
    WriteFile(log_, "2026-08-20 12:00:00.000 [main] INFO Server initialized\n"
                    "2026-08-20 12:00:00.050 [worker-1] ERROR Spike burst failure 1\n"
                    "2026-08-20 12:00:00.100 [worker-2] ERROR Spike burst failure 2\n"
                    "2026-08-20 12:00:00.150 [worker-3] FATAL Spike burst fatal 3\n"
                    "2026-08-20 12:00:05.000 [main] INFO Recovery complete\n");
  }
  void TearDown() override {
    Cli_RegisterCommand("log-report", {});
    Platform_Files::ClearFileFaultForTest();
  }
  // Runs the command line; what it prints goes to the caller's capture.
  int Run(const std::vector<std::string>& args) {
    CliOptions o = Options(args);
    return RunPublicCli(o);
  }
  std::string dir_, log_;
};

TEST_F(LogReportCommand, EmptyLogJsonMissingFileAndArchive) {
  WriteFile(dir_ + "/empty.log", "");
  {
    CliOutputCapture capture;
    // An empty log is a valid input: the run succeeds with a count of zero and the generic format,
    // as there is no line to recognise a format from.
    EXPECT_EQ(Run({"--log-report", "--in", dir_ + "/empty.log", "--json"}), 0);
    EXPECT_NE(capture.lines.find("  \"data\": {\"format\": \"Plain Text / Generic\", \"total_lines\": 0, "),
              std::string::npos)
        << capture.lines;
    EXPECT_NE(capture.lines.find("\"command\": \"log-report\",\n  \"status\": \"success\""), std::string::npos);
  }
  {
    CliOutputCapture capture;
    EXPECT_EQ(Run({"--log-report", "--in", "nope.log"}), 1);
    EXPECT_EQ(capture.lines, "Error: Input file not found: nope.log\n");
  }
  // The content is no archive, so the refusal rests on the name alone.
  WriteFile(dir_ + "/x.tar.gz", "not really");
  {
    CliOutputCapture capture;
    EXPECT_EQ(Run({"--log-report", "--in", dir_ + "/x.tar.gz"}), 1);
    EXPECT_EQ(capture.lines.rfind("Error: Unsupported archive format (compressed TAR (.tar.*)): ", 0), 0u);
  }
  {
    CliOutputCapture capture;
    EXPECT_EQ(Run({"--log-report"}), 2);
    EXPECT_EQ(capture.lines, "Error: Missing required input option --in <file>\n");
  }
  // A FIFO is refused with its own sentence, never opened (opening one would wait for a writer).
  const std::string fifo = dir_ + "/fifo.log";
  // The pipe must exist before the loop, otherwise the command would report a missing file and the
  // check would be about something else.
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  // A pipe and a folder both exist, so "not found" would mislead. Each has its own sentence, and
  // both return 1.
  for (const auto& [path, said] : {std::pair{fifo, "\"" + fifo + "\" is not a regular file."},
                                   std::pair{dir_, "\"" + dir_ + "\" is a folder, not a file."}}) {
    CliOutputCapture capture;
    EXPECT_EQ(Run({"--log-report", "--in", path}), 1);
    EXPECT_EQ(capture.lines, "Error: " + said + "\n");
  }
}

TEST_F(LogReportCommand, FormatsPrintedAndWritten) {
  struct Case {
    const char* format;
    // The start of the output is enough to tell the renderings apart. Format names ignore case and
    // have short forms, while "json" gives the same text report as no format: the envelope comes
    // from --json instead.
    const char* begins;
  } cases[] = {{"MARKDOWN", "# Quorvex Log Analysis Report\n"}, {"md", "# Quorvex Log Analysis Report\n"},
               {"html", "<!DOCTYPE html>\n"}, {"HTM", "<!DOCTYPE html>\n"}, {"json", "=====" }, {"", "====="}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.format);
    std::vector<std::string> args = {"--log-report", "--in", log_};
    // The empty entry stands for a command line without --format, not for an empty value.
    if (*c.format) args.insert(args.end(), {"--format", c.format});
    CliOutputCapture capture;
    EXPECT_EQ(Run(args), 0);
    EXPECT_EQ(capture.lines.rfind(c.begins, 0), 0u) << capture.lines;
    EXPECT_EQ(capture.lines.find('\r'), std::string::npos);  // console lines end with LF
    // Printed as it is, with one line end after it: the text report ends with its rule line.
    if (std::string(c.begins) == "=====") {
      // A second line end would make the last three characters "=\n\n", so this catches a doubled
      // one as well as a missing one.
      EXPECT_EQ(capture.lines.substr(capture.lines.size() - 3), "==\n");
    }
  }
  // Written with --out the text keeps its CR LF; Markdown and HTML their LF.
  CliOutputCapture capture;
  EXPECT_EQ(Run({"--log-report", "--in", log_, "--out", dir_ + "/r.txt"}), 0);
  EXPECT_EQ(Run({"--log-report", "--in", log_, "--out", dir_ + "/r.md", "--format", "markdown"}), 0);
  // With --out the report goes to the file and nothing is printed, in either format.
  EXPECT_EQ(capture.lines, "");
  const std::string text = ReadFile(dir_ + "/r.txt");
  EXPECT_NE(text.find(" Total Lines: 5\r\n"), std::string::npos);
  const std::string md = ReadFile(dir_ + "/r.md");
  for (const char* want : {"# Quorvex Log Analysis Report", "## Severity Distribution", "## Frequency Spikes"})
    EXPECT_NE(md.find(want), std::string::npos) << want;
  EXPECT_EQ(md.find('\r'), std::string::npos);
  // --time-col with a name counts as 0: whole lines are searched.
  EXPECT_EQ(Run({"--log-report", "--in", log_, "--time-col", "when", "--out", dir_ + "/r2.txt"}), 0);
  // The format is still recognised, so a column name that cannot be used as a number does not stop
  // the analysis.
  EXPECT_NE(ReadFile(dir_ + "/r2.txt").find("Detected Format: Standard DB Log"), std::string::npos);
}

// Under --json the envelope takes the place of the report, so --out is accepted but has no effect
// and the run still succeeds.
TEST_F(LogReportCommand, JsonWithOutCreatesNoFile) {
  CliOutputCapture capture;
  EXPECT_EQ(Run({"--log-report", "--in", log_, "--out", dir_ + "/never.txt", "--json"}), 0);
  EXPECT_FALSE(std::filesystem::exists(dir_ + "/never.txt"));
  EXPECT_NE(capture.lines.find("\"metrics\": {\"elapsed_ms\": "), std::string::npos);
  EXPECT_NE(capture.lines.find(", \"bytes_out\": "), std::string::npos);  // the bytes read
}

TEST_F(LogReportCommand, StandardInputIsReadThroughACopyThatGoes) {
  // The count is compared with the one taken before the run, so copies that were already there do
  // not disturb the check.
  const int before = CountTempFiles("qv_stdin_");
  WithStdinFrom(log_, [&] {
    CliOutputCapture capture;
    EXPECT_EQ(Run({"--log-report", "--in", "-", "--json"}), 0);
    EXPECT_NE(capture.lines.find("\"total_lines\": 5"), std::string::npos) << capture.lines;
  });
  EXPECT_EQ(CountTempFiles("qv_stdin_"), before);
}

// Two messages separate the stages: "create" when the output cannot be opened at all, as with a
// missing folder or a folder given as the file, and "write" when a later step fails.
TEST_F(LogReportCommand, OutputFailuresAreReportedAndLeaveTheOldFile) {
  const std::string out = dir_ + "/report.txt";
  WriteFile(out, "old contents");
  {
    CliOutputCapture capture;
    EXPECT_EQ(Run({"--log-report", "--in", log_, "--out", dir_ + "/no/such/folder/r.txt"}), 1);
    EXPECT_EQ(capture.lines, "Error: Failed to create output file: " + dir_ + "/no/such/folder/r.txt\n");
  }
  {
    CliOutputCapture capture;
    EXPECT_EQ(Run({"--log-report", "--in", log_, "--out", dir_}), 1);
    EXPECT_EQ(capture.lines, "Error: Failed to create output file: " + dir_ + "\n");
  }
  // Writing, syncing and renaming come before the new report takes the old one's place, so a
  // failure at any of the three must leave the old contents.
  for (unsigned kind : {unsigned(Platform_Files::kCallWrite), unsigned(Platform_Files::kCallSync),
                        unsigned(Platform_Files::kCallRename)}) {
    Platform_Files::SetFileFaultForTest(kind, 1, ENOSPC);
    CliOutputCapture capture;
    EXPECT_EQ(Run({"--log-report", "--in", log_, "--out", out}), 1) << kind;
    EXPECT_EQ(capture.lines, "Error: Failed to write output file: " + out + "\n");
    Platform_Files::ClearFileFaultForTest();
    EXPECT_EQ(ReadFile(out), "old contents");
  }
  // Counts names that contain ".tmp.", since the failed runs above must also remove their
  // unfinished files.
  int leftovers = 0;
  for (const auto& e : std::filesystem::directory_iterator(dir_)) leftovers += e.path().filename().string().find(".tmp.") != std::string::npos;
  EXPECT_EQ(leftovers, 0);
  // The report may replace its own input: the log was read whole first.
  CliOutputCapture capture;
  EXPECT_EQ(Run({"--log-report", "--in", log_, "--out", log_}), 0);
  // Five lines are the count of the original log, which shows that it was read before the report
  // took its place.
  EXPECT_NE(ReadFile(log_).find(" Total Lines: 5\r\n"), std::string::npos);
  // A device is written to, never replaced.
  EXPECT_EQ(Run({"--log-report", "--in", out, "--out", "/dev/null"}), 0);
  struct stat st {};
  ASSERT_EQ(stat("/dev/null", &st), 0);
  EXPECT_TRUE(S_ISCHR(st.st_mode));
}

}  // namespace
