// The filter command: patterns, columns, inversion, limits, the envelope, its input and output
// roads, and the bytes it writes.
#include "cli/stream/cli_filter.h"

#include <gtest/gtest.h>

#include "cli/console/cli_console.h"
#include "cli/cli_public.h"
#include "platform/os/files/file_calls.h"
#include "tests/cli/cli_test_support.h"

namespace {

using namespace CliTest;

// A header and five rows, from which the expected outputs below are worked out. INACTIVE contains
// ACTIVE, so a pattern for the latter needs anchors to tell them apart.
const char kSample[] =
    "id,name,role,status\r\n1,Alice,Admin,ACTIVE\r\n2,Bob,User,INACTIVE\r\n3,Charlie,Admin,PENDING\r\n"
    "4,David,User,ACTIVE\r\n5,Eve,Guest,INACTIVE\r\n";

class FilterCommand : public ::testing::Test {
 protected:
  void SetUp() override {
    Cli_RegisterCommand("filter", CliCommandFilter);
    dir_ = TestFolder();
    sample_ = dir_ + "/filter_sample.csv";
    WriteFile(sample_, kSample);
  }
  // The injected file fault and the line limit are global state. Resetting them here keeps a test
  // that changes them from affecting the next one, even when it ends early. The limit goes back to
  // 256 MiB.
  void TearDown() override {
    Cli_RegisterCommand("filter", {});
    Platform_Files::ClearFileFaultForTest();
    G_CliMaxLineBytes = int64_t(256) << 20;
  }
  // Takes the arguments by value because --filter is put in front of them. The pattern must
  // therefore come first in the caller's list, where it becomes the option's value.
  int Run(std::vector<std::string> args) {
    args.insert(args.begin(), "--filter");
    CliOptions o = Options(args);
    return RunPublicCli(o);
  }
  // Runs a filter that is expected to succeed and returns the bytes of the output file. The calls
  // share out.csv, so the content is read before the next call replaces it.
  std::string Filtered(const std::vector<std::string>& args) {
    std::vector<std::string> all = args;
    all.insert(all.end(), {"--in", sample_, "--out", dir_ + "/out.csv"});
    CliOutputCapture capture;
    EXPECT_EQ(Run(all), 0) << capture.lines;
    return ReadFile(dir_ + "/out.csv");
  }
  std::string dir_, sample_;
};

// Without --column the header is an ordinary line and has to match like the others. A column
// chosen by name keeps the header as the first output line unless --no-header is given, and the
// name is compared without regard to case or surrounding blanks.
TEST_F(FilterCommand, PatternsColumnsAndInversion) {
  EXPECT_EQ(Filtered({"Admin"}), "1,Alice,Admin,ACTIVE\r\n3,Charlie,Admin,PENDING\r\n");
  EXPECT_EQ(Filtered({"^User$", "--column", "role"}), "id,name,role,status\r\n2,Bob,User,INACTIVE\r\n4,David,User,ACTIVE\r\n");
  EXPECT_EQ(Filtered({"^User$", "--column", "role", "--no-header"}), "2,Bob,User,INACTIVE\r\n4,David,User,ACTIVE\r\n");
  // The header stays here because it does not contain INACTIVE, not because it is a header.
  EXPECT_EQ(Filtered({"INACTIVE", "--invert"}),
            "id,name,role,status\r\n1,Alice,Admin,ACTIVE\r\n3,Charlie,Admin,PENDING\r\n4,David,User,ACTIVE\r\n");
  EXPECT_EQ(Filtered({"^active$", "--column", " STATUS "}), "id,name,role,status\r\n");  // case-sensitive pattern
  EXPECT_EQ(Filtered({"^ACTIVE$", "--column", " status "}),
            "id,name,role,status\r\n1,Alice,Admin,ACTIVE\r\n4,David,User,ACTIVE\r\n");
  // Numbers count from 1, so 2 is the name column.
  EXPECT_EQ(Filtered({"^Bob$", "--column", "2"}), "2,Bob,User,INACTIVE\r\n");  // the header line is filtered too
  // The lines have four fields, so field 9 is empty on all six of them, "^$" matches and the whole
  // sample comes back.
  EXPECT_EQ(Filtered({"^$", "--column", "9"}), std::string(kSample));       // missing fields are empty
  EXPECT_EQ(Filtered({"e|i"}), Filtered({"[ei]"}));
  // "0" is a name, not an index.
  CliOutputCapture capture;
  // Since 0 is looked up as a name and the header has no such column, the run ends as a usage
  // error.
  EXPECT_EQ(Run({"x", "--in", sample_, "--column", "0"}), 2);
  EXPECT_EQ(capture.lines, "Error: Column '0' not found in input header\n");
}

TEST_F(FilterCommand, LimitEnvelopeAndFailures) {
  CliOutputCapture capture;
  // The header has no digit, so it is read but not kept. Rows 1 to 3 then fill the limit and
  // reading stops, which gives rows_in 4 and rows_out 3.
  EXPECT_EQ(Run({"[0-9]", "--in", sample_, "--out", dir_ + "/o.csv", "--limit", "3", "--json"}), 0);
  EXPECT_EQ(ReadFile(dir_ + "/o.csv"), "1,Alice,Admin,ACTIVE\r\n2,Bob,User,INACTIVE\r\n3,Charlie,Admin,PENDING\r\n");
  EXPECT_NE(capture.lines.find("  \"warnings\": [\"Output rows capped by --limit 3\"],\n"), std::string::npos);
  // The kept lines take 22 + 21 + 25 = 68 bytes, counting their CR LF.
  EXPECT_NE(capture.lines.find("  \"data\": {\"rows_in\": 4, \"rows_out\": 3, \"bytes_out\": 68, \"out_file\": \"" +
                               dir_ + "/o.csv\"},\n"),
            std::string::npos)
      << capture.lines;
  EXPECT_NE(capture.lines.find("\"metrics\": {\"elapsed_ms\": "), std::string::npos);

  // Usage errors, a bad pattern among them, return 2 and file errors return 1. Paths are quoted
  // back as they were given, ".." included.
  const struct {
    std::vector<std::string> args;
    int code;
    std::string line;
  } failures[] = {
      {{"", "--in", sample_}, 2, "Error: Missing required filter pattern\n"},
      {{"x"}, 2, "Error: Missing required input option --in <file>\n"},
      {{"x", "--in", dir_ + "/nope.csv"}, 1, "Error: Input file not found: " + dir_ + "/nope.csv\n"},
      {{"(", "--in", sample_}, 2, "Error: Invalid regular expression: (\n"},
      {{"x", "--in", dir_ + "/no/such/dir/../x.csv"}, 1, "Error: Input file not found: " + dir_ + "/no/such/dir/../x.csv\n"},
      {{"x", "--in", sample_, "--out", dir_ + "/no/such/o.csv"}, 1,
       "Error: Failed to create output file: " + dir_ + "/no/such/o.csv\n"},
  };
  for (const auto& f : failures) {
    CliOutputCapture c;
    EXPECT_EQ(Run(f.args), f.code) << f.line;
    EXPECT_EQ(c.lines, f.line);
  }
  // An archive is refused before the pattern is compiled.
  WriteFile(dir_ + "/data.tar.gz", "x");
  CliOutputCapture c;
  // Both the pattern and the input are bad here. The code 1 and the archive message show which
  // check comes first.
  EXPECT_EQ(Run({"(", "--in", dir_ + "/data.tar.gz"}), 1);
  EXPECT_EQ(c.lines.rfind("Error: Unsupported archive format", 0), 0u);
}

TEST_F(FilterCommand, OutputIsTheInputAndWriteFailuresLeaveTheOldFile) {
  CliOutputCapture capture;
  // Reading and writing the same path works only if the input is not truncated before it has been
  // read.
  EXPECT_EQ(Run({"Admin", "--in", sample_, "--out", sample_}), 0);
  EXPECT_EQ(ReadFile(sample_), "1,Alice,Admin,ACTIVE\r\n3,Charlie,Admin,PENDING\r\n");
  // The run above cut the sample down to two rows, so it is restored for the cases below.
  WriteFile(sample_, kSample);
  const std::string out = dir_ + "/old.csv";
  WriteFile(out, "old");
  // A full disk is simulated at the write and then at the final rename. In both cases the old file
  // must still be there with its contents.
  for (unsigned kind : {unsigned(Platform_Files::kCallWrite), unsigned(Platform_Files::kCallRename)}) {
    Platform_Files::SetFileFaultForTest(kind, 1, ENOSPC);
    CliOutputCapture c;
    EXPECT_EQ(Run({"Admin", "--in", sample_, "--out", out}), 1);
    EXPECT_EQ(c.lines, "Error: Failed to write output file: " + out + "\n");
    Platform_Files::ClearFileFaultForTest();
    EXPECT_EQ(ReadFile(out), "old");
  }
  // A column that is not there leaves the old file too.
  CliOutputCapture c;
  // The column can be checked only once the header has been read, and even then the existing
  // output must stay untouched.
  EXPECT_EQ(Run({"x", "--in", sample_, "--column", "nope", "--out", out}), 2);
  EXPECT_EQ(ReadFile(out), "old");
}

TEST_F(FilterCommand, AMatchThatHitsItsLimitStopsTheRunInsteadOfCountingAsNoMatch) {
  // Inverted, a line taken as unmatched would be kept: the run stops and the old output stays.
  const std::string input = dir_ + "/runaway.log";
  // The nested repeat in (a+)+$ can split 40 letters in an exponential number of ways, and the b
  // rules out each of them, so the matcher gives up at its limit. The first line matches normally,
  // which makes the failing line number 2.
  WriteFile(input, "fine\n" + std::string(40, 'a') + "b\nlast\n");
  const std::string out = dir_ + "/old.csv";
  WriteFile(out, "old");
  CliOutputCapture c;
  EXPECT_EQ(Run({"(a+)+$", "--invert", "--in", input, "--out", out}), 1);
  // Only the start of the message and the word "limit" are checked, as the rest is the matcher's
  // own explanation.
  EXPECT_EQ(c.lines.rfind("Error: The pattern could not be matched on line 2 of " + input + ": ", 0), 0u) << c.lines;
  EXPECT_NE(c.lines.find("limit"), std::string::npos) << c.lines;
  EXPECT_EQ(ReadFile(out), "old");
}

TEST_F(FilterCommand, BytesComeThroughAsRead) {
  // A CP1252 byte, a 1 MiB line, LF and CR LF endings and a last line without a line feed.
  const std::string longLine = "ERROR " + std::string(1 << 20, 'x');
  // Four lines, of which "skip" is dropped. The kept text must be unchanged byte for byte, though
  // 0xE9 is not valid UTF-8 here, while the line ends all become CR LF, including the missing last
  // one.
  const std::string log = "a ERROR caf\xe9\nskip\r\n" + longLine + "\nlast ERROR";
  WriteFile(dir_ + "/bytes.log", log);
  for (const char* pattern : {"ERROR", "ERR(OR)"}) {  // the byte road and the pattern road
    CliOutputCapture c;
    EXPECT_EQ(Run({pattern, "--in", dir_ + "/bytes.log", "--out", dir_ + "/b.out", "--json"}), 0);
    EXPECT_EQ(ReadFile(dir_ + "/b.out"), "a ERROR caf\xe9\r\n" + longLine + "\r\nlast ERROR\r\n") << pattern;
    EXPECT_NE(c.lines.find("\"rows_in\": 4, \"rows_out\": 3,"), std::string::npos) << c.lines;
  }
  // Standard output mode prints the kept lines; with --json only the envelope is printed.
  {
    CliOutputCapture c;
    EXPECT_EQ(Run({"Admin", "--in", sample_}), 0);
    EXPECT_EQ(c.data, "1,Alice,Admin,ACTIVE\r\n3,Charlie,Admin,PENDING\r\n");
    EXPECT_EQ(c.lines, "");
  }
  {
    CliOutputCapture c;
    // Unlike correlate-logs, the filter accepts --json without --out: it succeeds, reports an
    // empty out_file and leaves the kept lines unprinted.
    EXPECT_EQ(Run({"Admin", "--in", sample_, "--json"}), 0);
    EXPECT_EQ(c.data, "");
    EXPECT_NE(c.lines.find("\"out_file\": \"\""), std::string::npos);
  }
}

TEST_F(FilterCommand, StandardInputIsReadAsAStream) {
  WithStdinFrom(sample_, [&] {
    CliOutputCapture c;
    EXPECT_EQ(Run({"^User$", "--column", "role", "--in", "-"}), 0);
    EXPECT_EQ(c.data, "id,name,role,status\r\n2,Bob,User,INACTIVE\r\n4,David,User,ACTIVE\r\n");
  });
  // Neither a copy of standard input nor a temporary output may remain after the run.
  EXPECT_EQ(CountTempFiles("qv_stdin_"), 0);
  EXPECT_EQ(CountTempFiles("qv_filter_out_"), 0);
  // A streamed line past the limit fails the command and names the line.
  G_CliMaxLineBytes = 100;
  WriteFile(dir_ + "/long.log", "short\n" + std::string(101, 'y') + "\nend\n");
  WithStdinFrom(dir_ + "/long.log", [&] {
    CliOutputCapture c;
    EXPECT_EQ(Run({"y", "--in", "-", "--out", dir_ + "/never.out"}), 1);
    EXPECT_EQ(c.lines, "Error: Line 2 of - is longer than 256 MiB.\n");
  });
  // The first line was read without trouble, yet the failure on the second leaves no output file
  // at all.
  EXPECT_FALSE(std::filesystem::exists(dir_ + "/never.out"));
}

}  // namespace

namespace {

// A compressed input would be searched as its compressed bytes and answer "no match": refused.
TEST_F(FilterCommand, CompressedInputIsRefusedNotSearchedAsBytes) {
  const std::string gz = dir_ + "/app.log.gz";
  // The shell tools prepare the inputs, so a failure here has to end the test: without a real gzip
  // file the checks below would prove nothing.
  ASSERT_EQ(std::system(("gzip -c '" + sample_ + "' > '" + gz + "'").c_str()), 0);
  const std::string renamed = dir_ + "/app.log";  // the content decides too, not only the name
  ASSERT_EQ(std::system(("cp '" + gz + "' '" + renamed + "'").c_str()), 0);
  for (const std::string& input : {gz, renamed}) {
    CliOutputCapture capture;
    EXPECT_EQ(Run({"Admin", "--in", input, "--out", dir_ + "/out.csv"}), 1) << input;
    // The message carries the path, so the renamed copy has to be recognised by itself, from its
    // content.
    EXPECT_NE(capture.lines.find("Compressed input is not supported; decompress it first: " + input), std::string::npos)
        << capture.lines;
  }
}

}  // namespace
