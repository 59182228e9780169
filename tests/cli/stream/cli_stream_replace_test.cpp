// The stream-replace command: in place and to an output, its summary and envelope, failures.
#include "cli/stream/cli_stream_replace.h"

#include <gtest/gtest.h>

#include "cli/console/cli_console.h"
#include "cli/cli_public.h"
#include "tests/cli/cli_test_support.h"

namespace {

using namespace CliTest;

// The fixture gives each test a fresh three-line file with three matches of ERROR, two of them on
// one line, so that replacements and changed lines can be told apart. In-place runs change this
// file, and later steps of a test build on the result.
class StreamReplaceCommand : public ::testing::Test {
 protected:
  void SetUp() override {
    Cli_RegisterCommand("stream-replace", CliCommandStreamReplace);
    dir_ = TestFolder();
    input_ = dir_ + "/app.log";
    WriteFile(input_, "INFO start\r\nERROR disk\r\nERROR net ERROR\r\n");
  }
  void TearDown() override { Cli_RegisterCommand("stream-replace", {}); }
  // The capture lives only inside this call, so the printed text is copied out before it goes. The
  // exit code is returned.
  int Run(std::vector<std::string> args, std::string& printed) {
    CliOutputCapture capture;
    CliOptions o = Options(args);
    const int code = RunPublicCli(o);
    printed = capture.lines;
    return code;
  }
  std::string dir_, input_;
};

TEST_F(StreamReplaceCommand, InPlaceAndToAnOutput) {
  std::string printed;
  ASSERT_EQ(Run({"--replace", "--in", input_, "--out", dir_ + "/o.log", "--pattern", "ERROR", "--replace-pattern",
                 "FAIL"},
                printed),
            0);
  EXPECT_EQ(ReadFile(dir_ + "/o.log"), "INFO start\r\nFAIL disk\r\nFAIL net FAIL\r\n");
  // The comparison stops at the opening bracket, so what the summary says after it is left open.
  EXPECT_EQ(printed.rfind("Stream Replace completed (Output -> " + dir_ + "/o.log): 3 replacements in 3 lines (", 0),
            0u)
      << printed;
  // No replacement text deletes the matches; an --out equal to the input is in place.
  ASSERT_EQ(Run({"--stream-replace", "--in", input_, "--out", input_, "--pattern", " ?ERROR ?"}, printed), 0);
  EXPECT_EQ(ReadFile(input_), "INFO start\r\ndisk\r\nnet\r\n");
  EXPECT_EQ(printed.rfind("Stream Replace completed (In-place): 3 replacements in 3 lines (", 0), 0u) << printed;
  // Deleting the whole text of a line leaves its line end, so the file keeps three lines, as the
  // count below and the final contents show.
  ASSERT_EQ(Run({"--stream-replace", "--in", input_, "--pattern", "disk", "--quiet"}, printed), 0);
  EXPECT_EQ(printed, "");
  ASSERT_EQ(Run({"--stream-replace", "--in", input_, "--pattern", "net", "--replace-pattern", "web", "--json"},
                printed),
            0);
  EXPECT_NE(printed.find("  \"data\": {\"total_replacements\": 1, \"lines_processed\": 3, \"bytes_processed\": "),
            std::string::npos)
      << printed;
  // Without --out the run is in place, and the envelope says so.
  EXPECT_NE(printed.find(", \"in_place\": 1, \"dry_run\": 0}"), std::string::npos);
  EXPECT_EQ(ReadFile(input_), "INFO start\r\n\r\nweb\r\n");
}

// The pattern may come with --filter, as the missing-pattern message says; the command stays the
// replacement whichever of the two comes first.
TEST_F(StreamReplaceCommand, TheFilterOptionGivesThePattern) {
  std::string printed;
  ASSERT_EQ(Run({"--stream-replace", "--in", input_, "--filter", "ERROR", "--replace-pattern", "FAIL"}, printed), 0);
  EXPECT_EQ(ReadFile(input_), "INFO start\r\nFAIL disk\r\nFAIL net FAIL\r\n");
  // Works on the result of the run above, where the three matches now read FAIL.
  ASSERT_EQ(Run({"--filter", "FAIL", "--replace", "--in", input_, "--replace-pattern", "OK"}, printed), 0);
  EXPECT_EQ(ReadFile(input_), "INFO start\r\nOK disk\r\nOK net OK\r\n");
  EXPECT_EQ(printed.rfind("Stream Replace completed (In-place): 3 replacements in 3 lines (", 0), 0u) << printed;
}

TEST_F(StreamReplaceCommand, FailuresAndTheirCodes) {
  // A bad pattern returns 1 here, where the filter command returns 2. "-" is taken as a file name,
  // not as standard input.
  struct Case {
    std::vector<std::string> args;
    int code;
    std::string printed;
  } cases[] = {
      {{"--stream-replace", "--pattern", "x"}, 2, "Error: Missing required input option --in <file>\n"},
      {{"--stream-replace", "--in", "-", "--pattern", "x"}, 1, "Error: Input file not found: -\n"},
      {{"--stream-replace", "--in", input_}, 2, "Error: Missing required regex pattern (--pattern or --filter)\n"},
      {{"--stream-replace", "--in", input_, "--pattern", "(x"}, 1, "Error: Stream replace failed: Failed to compile regex: (x\n"},
  };
  for (const Case& c : cases) {
    std::string printed;
    EXPECT_EQ(Run(c.args, printed), c.code);
    EXPECT_EQ(printed, c.printed);
  }
  // None of the failed runs may have touched the input, although two of them named it.
  EXPECT_EQ(ReadFile(input_), "INFO start\r\nERROR disk\r\nERROR net ERROR\r\n");
}

}  // namespace
