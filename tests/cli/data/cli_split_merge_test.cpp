// The split and merge commands: their summaries and envelopes, and the codes of their failures.
#include "cli/data/cli_split_merge.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "cli/console/cli_console.h"
#include "cli/cli_public.h"
#include "tests/cli/cli_test_support.h"

namespace {

using namespace CliTest;

// Runs split and merge through RunPublicCli over a file of 25 numbered rows under a header, and
// compares the printed text and the exit codes. The first test cuts the file into parts and then
// merges those parts, so its steps build on each other and must keep their order. The second goes
// through the refusals, where 2 answers a wrong command line or an unknown column and 1 an input
// that cannot be used.
class SplitMergeCommands : public ::testing::Test {
 protected:
  void SetUp() override {
    Cli_RegisterCommand("split", CliCommandSplit);
    Cli_RegisterCommand("merge", CliCommandMerge);
    dir_ = TestFolder();
    std::string rows = "id,v\n";
    for (int i = 1; i <= 25; ++i) rows += std::to_string(i) + ",x\n";
    WriteFile(dir_ + "/data.csv", rows);
  }
  void TearDown() override {
    Cli_RegisterCommand("split", {});
    Cli_RegisterCommand("merge", {});
  }
  // The capture ends with this call, so its lines are copied out first; each run overwrites what
  // the last one printed.
  int Run(const std::vector<std::string>& args, std::string& printed) {
    CliOutputCapture capture;
    CliOptions o = Options(args);
    const int code = RunPublicCli(o);
    printed = capture.lines;
    return code;
  }
  std::string dir_;
};

TEST_F(SplitMergeCommands, SplitThenMergeBack) {
  std::string printed;
  const std::string parts = dir_ + "/D";
  ASSERT_EQ(Run({"--split", "--in", dir_ + "/data.csv", "--lines", "10", "--out-dir", parts}, printed), 0) << printed;
  // The total counts data rows without the header: 10, 10 and 5.
  EXPECT_EQ(printed.rfind("Split complete: created 3 files (25 total lines) in ", 0), 0u) << printed;
  EXPECT_NE(printed.find(" ms.\n  " + parts + "/data_part_0001.csv (10 lines, "), std::string::npos) << printed;
  // The last part repeats the header above rows 21 to 25. That is six lines of four characters,
  // and 36 bytes leave two for the line end of each.
  EXPECT_NE(printed.find("  " + parts + "/data_part_0003.csv (5 lines, 36 bytes)\n"), std::string::npos) << printed;
  ASSERT_EQ(Run({"--merge", "--in", parts + "/*.csv", "--out", parts + "/all.csv", "--json"}, printed), 0) << printed;
  // Merge counts the header too, but once: 25 rows and 1 header make 26.
  EXPECT_NE(printed.find("  \"data\": {\"files_merged\": 3, \"total_lines\": 26, \"schema_mode\": \"strict\", "
                         "\"out_file\": \"" + parts + "/all.csv\"},\n"),
            std::string::npos)
      << printed;
  EXPECT_NE(printed.find("  \"warnings\": [],\n"), std::string::npos);
  // The pattern now also matches all.csv, left by the merge before, yet the count stays at 3: the
  // output is not taken as one of its own inputs. The mode is accepted in capitals and reported in
  // lower case.
  ASSERT_EQ(Run({"--merge", "--in", parts + "/*.csv", "--out", parts + "/all.csv", "--schema-mode", "UNION", "--json"},
                printed),
            0);
  EXPECT_NE(printed.find("  \"warnings\": [\"Merged files using schema-mode union across 3 files\"],\n"),
            std::string::npos)
      << printed;
  ASSERT_EQ(Run({"--split", "--in", dir_ + "/data.csv", "--lines", "20", "--out-dir", dir_ + "/J", "--json"}, printed),
            0);
  EXPECT_NE(printed.find("  \"data\": {\"total_files\": 2, \"total_lines\": 25, \"files\": [{\"path\": \"" + dir_ +
                         "/J/data_part_0001.csv\", \"lines\": 20, \"bytes\": "),
            std::string::npos)
      << printed;
  ASSERT_EQ(Run({"--merge", "--in", dir_ + "/J/data_part_0001.csv", "--out", dir_ + "/q.csv", "--quiet"}, printed), 0);
  EXPECT_EQ(printed, "");
}

TEST_F(SplitMergeCommands, FailuresAndTheirCodes) {
  const std::string in = dir_ + "/data.csv";
  struct Case {
    std::vector<std::string> args;
    int code;
    std::string printed;
  } cases[] = {
      {{"--split", "--lines", "3"}, 2, "Error: Missing required input option --in <file>\n"},
      {{"--split", "--in", in, "--lines", "3", "--size", "1"}, 2,
       "Error: Exactly one split mode must be specified: --lines <N>, --size <MB>, or --by-col <column>\n"},
      {{"--split", "--in", dir_ + "/none.csv", "--lines", "3"}, 1, "Error: Input file not found: " + dir_ + "/none.csv\n"},
      {{"--split", "--in", in, "--by-col", "zzz", "--quiet", "--out-dir", dir_ + "/C"}, 2, "Error: Column not found in header: zzz\n"},
      {{"--merge", "--out", dir_ + "/o.csv"}, 2, "Error: Missing required input option --in <glob_or_files>\n"},
      {{"--merge", "--in", in}, 2, "Error: Missing required output option --out <file>\n"},
      {{"--merge", "--in", dir_ + "/nothing*.csv", "--out", dir_ + "/o.csv"}, 1,
       "Error: No matching input files found for pattern\n"},
  };
  for (const Case& c : cases) {
    std::string printed;
    EXPECT_EQ(Run(c.args, printed), c.code) << c.printed;
    // The whole output is compared, so nothing else may be printed. The case with --quiet shows
    // that errors still are.
    EXPECT_EQ(printed, c.printed);
  }
  std::string printed;
  WriteFile(dir_ + "/a.7z", "x");
  EXPECT_EQ(Run({"--split", "--in", dir_ + "/a.7z", "--lines", "3", "--out-dir", dir_ + "/Z"}, printed), 1);
  // The archive is refused before the output folder is made.
  EXPECT_FALSE(std::filesystem::exists(dir_ + "/Z"));
}

}  // namespace
