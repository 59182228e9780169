// The diff command: usage errors, the envelope and its counts, standard-output mode, and the
// result file as python's csv or any reader sees it.
#include "cli/data/cli_diff.h"

#include <gtest/gtest.h>

#include <map>

#include "cli/console/cli_console.h"
#include "platform/os/files/file_calls.h"
#include "cli/cli_public.h"
#include "tests/cli/cli_test_support.h"
#include "tests/sql/engine_test_support.h"

namespace {

using namespace CliTest;

// Runs the diff command over two small files joined by id and checks the counts, the result file
// and the failures. The rows give one of each status: 1 is only on the left (removed), 4 only on
// the right (added), 2 is the same on both sides, and 3 changes from cid to cyd. The columns score
// and city each exist on one side, so they are reported as a schema difference and do not make row
// 2 a changed one. Each test gets its own files and registers the command anew.
class DiffCommand : public ::testing::Test {
 protected:
  void SetUp() override {
    EngineTest::UseBuiltLibrary();
    Cli_RegisterCommand("diff", CliCommandDiff);
    dir_ = TestFolder();
    left_ = dir_ + "/left.csv";
    right_ = dir_ + "/right.csv";
    WriteFile(left_, "id,name,score\n1,ann,10\n2,bob,20\n3,cid,30\n");
    WriteFile(right_, "id,name,city\n2,bob,Oslo\n3,cyd,Rome\n4,dan,Nice\n");
  }
  // An empty handler takes the command's place, so that it does not outlive the test.
  void TearDown() override { Cli_RegisterCommand("diff", {}); }
  // The capture is not used in the body; as a parameter it makes the caller have one alive before
  // the command prints.
  int Run(const std::vector<std::string>& args, CliOutputCapture& capture) {
    (void)capture;
    CliOptions o = Options(args);
    return RunPublicCli(o);
  }
  std::string dir_, left_, right_;
};

TEST_F(DiffCommand, UsageAndInputErrors) {
  // The names l.csv and r.csv stand for no real files: missing options are reported before the
  // inputs are looked up, and the left input is looked up before the right one.
  const struct {
    std::vector<std::string> args;
    int code;
    const char* line;
  } cases[] = {
      {{"--diff", "--right", "r.csv", "--key", "id"}, 2,
       "Error: Missing required input files: provide --left <file1> and --right <file2>\n"},
      {{"--diff", "--left", "l.csv", "--key", "id"}, 2,
       "Error: Missing required input files: provide --left <file1> and --right <file2>\n"},
      {{"--diff", "--left", "l.csv", "--right", "r.csv"}, 2, "Error: Missing required option --key <columns>\n"},
      {{"--diff", "--left", "/nonexistent/l.csv", "--right", "r.csv", "--key", "id"}, 1,
       "Error: Left input file not found: /nonexistent/l.csv\n"},
  };
  for (const auto& c : cases) {
    CliOutputCapture capture;
    EXPECT_EQ(Run(c.args, capture), c.code);
    EXPECT_EQ(capture.lines, c.line);
  }
  CliOutputCapture capture;
  // A key of blanks and a comma is present as an option but names no column, so it passes the
  // usage check and fails when the query is built, with 1 and not 2.
  EXPECT_EQ(Run({"--diff", "--left", left_, "--right", right_, "--key", " , ", "--out", dir_ + "/o.csv"}, capture), 1);
  EXPECT_EQ(capture.lines,
            "Error: Diff execution failed: Failed to build Tabular Diff SQL query (check key columns).\n");
  EXPECT_EQ(CountTempFiles("qv_diff_out_"), 0);
}

TEST_F(DiffCommand, JsonCountsAndSchema) {
  const std::string out = dir_ + "/o.csv";
  CliOutputCapture capture;
  ASSERT_EQ(Run({"--diff", "--left", left_, "--right", right_, "--key", "id", "--out", out, "--json"}, capture), 0)
      << capture.lines;
  EXPECT_NE(capture.lines.find("\"data\": {\"total_rows\": 4, \"added\": 1, \"removed\": 1, \"changed\": 1, "
                               "\"unchanged\": 1, \"schema_diff\": {\"left_only\": [\"score\"], \"right_only\": "
                               "[\"city\"]}}"),
            std::string::npos)
      << capture.lines;
  EXPECT_NE(capture.lines.find("\"bytes_out\": "), std::string::npos);
  // The file's statuses agree with the counts.
  std::map<std::string, int> statuses;
  const std::string text = ReadFile(out);
  // Starts after the header and takes the first field of each line as its status. The result must
  // end in a line break: only then does the position reach the size of the text and stop the loop.
  for (size_t at = text.find('\n') + 1; at < text.size(); at = text.find('\n', at) + 1) {
    ++statuses[text.substr(at, text.find(',', at) - at)];
  }
  EXPECT_EQ(statuses, (std::map<std::string, int>{{"ADDED", 1}, {"CHANGED", 1}, {"REMOVED", 1}, {"UNCHANGED", 1}}));
}

TEST_F(DiffCommand, PlainLineAndStandardOutput) {
  const std::string out = dir_ + "/o.csv";
  {
    CliOutputCapture capture;
    ASSERT_EQ(Run({"--diff", "--left", left_, "--right", right_, "-k", "id", "--out", out}, capture), 0);
    EXPECT_EQ(capture.lines, "Tabular Diff completed successfully -> " + out +
                                 " (Total: 4, Added: 1, Removed: 1, Changed: 1, Unchanged: 1)\n");
  }
  {
    CliOutputCapture capture;
    ASSERT_EQ(Run({"--diff", "--left", left_, "--right", right_, "--key", "id", "--out", "-"}, capture), 0);
    // The file from the block above is the reference here, so the two blocks must keep their
    // order.
    EXPECT_EQ(capture.data, ReadFile(out));  // the same CSV, streamed
    EXPECT_EQ(CountTempFiles("qv_diff_out_"), 0);
    EXPECT_EQ(CountTempFiles(".qv_diff_out_"), 0);
  }
  // Under --json standard output holds the envelope alone: the data needs a file.
  CliOutputCapture capture;
  // A usage error, found before any data is streamed, as the empty data below shows.
  ASSERT_EQ(Run({"--diff", "--left", left_, "--right", right_, "--key", "id", "--out", "-", "--json"}, capture), 2);
  EXPECT_EQ(capture.data, "");
  EXPECT_NE(capture.lines.find("\"status\": \"error\""), std::string::npos);
  EXPECT_NE(capture.lines.find("give --out <file> for the data"), std::string::npos) << capture.lines;
}

}  // namespace

namespace {

// The result replaces an old file the way every output does: written beside it, flushed, renamed,
// the folder flushed. A write, flush or rename that fails leaves the old file as it was.
TEST_F(DiffCommand, AFailedReplaceLeavesTheOldOutput) {
  const std::string out = dir_ + "/old.csv";
  for (unsigned kind : {unsigned(Platform_Files::kCallSync), unsigned(Platform_Files::kCallRename)}) {
    // Put back in each round, so that every kind of fault meets the same old file.
    WriteFile(out, "old");
    Platform_Files::SetFileFaultForTest(kind, 1, EIO);
    CliOutputCapture capture;
    EXPECT_EQ(Run({"--diff", "--left", left_, "--right", right_, "--key", "id", "--out", out}, capture), 1) << kind;
    // The fault is cleared before the file is read, so that it cannot touch the checks or the next
    // round.
    Platform_Files::ClearFileFaultForTest();
    EXPECT_EQ(ReadFile(out), "old") << kind;
    // The temp file lies beside the output, and its name is built from the output's own name with
    // a dot in front.
    EXPECT_EQ(CountTempFiles(".old.csv.qvtmp_"), 0) << kind;
  }
  CliOutputCapture capture;
  // The same command without a fault succeeds, which shows that the failures above came from the
  // fault and not from the arguments.
  ASSERT_EQ(Run({"--diff", "--left", left_, "--right", right_, "--key", "id", "--out", out}, capture), 0);
  EXPECT_NE(ReadFile(out).find("dan"), std::string::npos) << "the added row is in the new result";
}

}  // namespace
