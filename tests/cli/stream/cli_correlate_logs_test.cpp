// The correlate-logs command: its source list, its outputs, its envelope and its failures.
#include "cli/stream/cli_correlate_logs.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <random>

#include "cli/console/cli_console.h"
#include "cli/cli_public.h"
#include "tests/cli/cli_test_support.h"

namespace {

using namespace CliTest;

// The fixture puts the real handler under the command name, and TearDown puts an empty one back so
// that the registration does not outlast the test. Sources and merged files share one test folder.
class CorrelateLogsCommand : public ::testing::Test {
 protected:
  void SetUp() override {
    Cli_RegisterCommand("correlate-logs", CliCommandCorrelateLogs);
    dir_ = TestFolder();
  }
  void TearDown() override { Cli_RegisterCommand("correlate-logs", {}); }
  // Returns the exit code. The printed text lands in the CliOutputCapture that the caller holds
  // open around the call.
  int Run(const std::vector<std::string>& args) {
    CliOptions o = Options(args);
    return RunPublicCli(o);
  }
  // An ordered log of `n` lines stamped "yyyy-mm-dd hh:mm:ss.mmm", or without the fraction as
  // dpkg, apt and most daemons write it (many lines then share a second).
  std::string Log(const std::string& name, int n, unsigned seed, bool fraction = true) {
    std::mt19937 rng(seed);
    std::string text;
    int64_t ms = 0;
    for (int i = 0; i < n; ++i) {
      // Steps of 0 to 699 ms keep the stamps from going backwards, and two lines may share one.
      // Even 3000 lines span at most about 35 minutes, so the hour does not wrap.
      ms += rng() % 700;
      char stamp[64];
      std::snprintf(stamp, sizeof stamp, "2026-08-21 %02d:%02d:%02d.%03d", int(ms / 3600000 % 24), int(ms / 60000 % 60),
                    int(ms / 1000 % 60), int(ms % 1000));
      // The date, a space and the time take 19 characters, so index 19 is the dot: "2026-08-21
      // 00:01:01.234" becomes "2026-08-21 00:01:01".
      if (!fraction) stamp[19] = '\0';
      text += std::string(stamp) + " " + name + " event " + std::to_string(rng() % 1000) + "\n";
    }
    const std::string path = dir_ + "/" + name + ".log";
    WriteFile(path, text);
    return path;
  }
  std::string dir_;
};

// Takes the source tag off the merged lines and turns CR LF into LF, so that the result can be
// compared with sort's output: "[a] 2026-08-21 00:01:01 a event 5" loses its first four
// characters. It relies on lines that end in CR LF and carry a "] ".
std::string Untagged(const std::string& merged) {
  std::string out;
  for (size_t at = 0; at < merged.size();) {
    size_t end = merged.find("\r\n", at);
    const std::string line = merged.substr(at, end - at);
    out += line.substr(line.find("] ") + 2) + "\n";
    at = end + 2;
  }
  return out;
}

// Checks the merge against the system's sort as an independent reference. The whole-second pass
// matters for ties: with many equal stamps, the order of the sources has to decide.
TEST_F(CorrelateLogsCommand, OrderedLogsMergeLikeSortMerge) {
  for (const bool fraction : {true, false}) {
    SCOPED_TRACE(fraction ? "milliseconds" : "whole seconds");
    const std::string a = Log("a", 3000, 1, fraction), b = Log("b", 2500, 2, fraction);
    CliOutputCapture capture;
    EXPECT_EQ(Run({"--correlate-logs", "--in", a + "," + b, "--out", dir_ + "/m.log"}), 0);
    EXPECT_EQ(capture.lines, "Log correlation completed -> " + dir_ + "/m.log (5500 lines from 2 sources)\n");
    std::string sorted;
    // -m merges inputs that are already ordered, -k1,2 compares date and time, and -s keeps equal
    // keys in file order, a before b. LC_ALL=C compares bytes, which for stamps of fixed width is
    // time order.
    FILE* p = popen(("LC_ALL=C sort -m -s -k1,2 '" + a + "' '" + b + "'").c_str(), "r");
    ASSERT_NE(p, nullptr);
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) sorted.append(buf, n);
    pclose(p);
    EXPECT_EQ(Untagged(ReadFile(dir_ + "/m.log")), sorted);
  }
}

TEST_F(CorrelateLogsCommand, SourceListFailuresAndSixSources) {
  const std::string a = Log("a", 5, 3), b = Log("b", 5, 4);
  // Exit code 2 stands for a command line that cannot be used, 1 for a file that cannot be found
  // or created. An output that is also a source counts as the former.
  struct Case {
    std::vector<std::string> args;
    int code;
    std::string line;
  } cases[] = {
      {{"--correlate-logs", "--in", a}, 2,
       "Error: At least 2 source log files required for correlation (e.g. --in file1.log,file2.log)\n"},
      {{"--correlate-logs"}, 2, "Error: At least 2 source log files required for correlation (e.g. --in file1.log,file2.log)\n"},
      {{"--correlate-logs", "--in", a + "," + b + "," + dir_ + "/c.log"}, 1, "Error: Source file not found: " + dir_ + "/c.log\n"},
      {{"--correlate-logs", "--in", a + "," + b, "--out", b}, 2, "Error: The output file is one of the sources: " + b + "\n"},
      {{"--correlate-logs", "--in", a + "," + b, "--out", dir_ + "/no/such/m.log"}, 1,
       "Error: Failed to create output file: " + dir_ + "/no/such/m.log\n"},
  };
  for (const Case& c : cases) {
    CliOutputCapture capture;
    EXPECT_EQ(Run(c.args), c.code) << c.line;
    EXPECT_EQ(capture.lines, c.line);
  }
  {
    CliOutputCapture capture;
    // --correlate reaches the same command. In the envelope the sentence comes without the "Error:
    // " prefix and without the example.
    EXPECT_EQ(Run({"--correlate", "--in", a, "--json"}), 2);
    EXPECT_NE(capture.lines.find("\"errors\": [\"At least 2 source log files required for correlation\"]"),
              std::string::npos);
  }
  std::string six = a + ", ," + b;  // blanks and empty items are skipped
  for (int i = 0; i < 4; ++i) six += "," + Log("s" + std::to_string(i), 4, 10 + i);
  CliOutputCapture capture;
  EXPECT_EQ(Run({"--correlate-logs", "--in", six, "--out", dir_ + "/six.log", "--json"}), 0);
  // 5 + 5 + 4 × 4 lines make 26. The generated lines all begin with a stamp, so there are no
  // continuations. The match stops before the throughput, which depends on timing.
  EXPECT_NE(capture.lines.find("\"data\": {\"total_lines\": 26, \"sources_count\": 6, \"continuations_count\": 0, "
                               "\"throughput_mbs\": "),
            std::string::npos)
      << capture.lines;
  EXPECT_NE(capture.lines.find("\"metrics\": {\"elapsed_ms\": "), std::string::npos);
  EXPECT_NE(capture.lines.find(", \"bytes_out\": "), std::string::npos);
}

// Without --out the merged lines go to standard output; under --json that holds the envelope
// alone, so the lines need a file.
TEST_F(CorrelateLogsCommand, StandardOutputGetsTheLinesOrUnderJsonOnlyTheEnvelope) {
  // The line without a stamp belongs to the x1 line above it: it has to follow x1 directly and
  // carry the same [x] tag, ahead of y1.
  WriteFile(dir_ + "/x.log", "2026-08-21 10:00:00.000 x1\n    at frame\n2026-08-21 10:00:02.000 x2\n");
  WriteFile(dir_ + "/y.log", "2026-08-21 10:00:01.000 y1\n");
  {
    CliOutputCapture capture;
    EXPECT_EQ(Run({"--correlate-logs", "--in", dir_ + "/x.log," + dir_ + "/y.log"}), 0);
    EXPECT_EQ(capture.data, "[x] 2026-08-21 10:00:00.000 x1\r\n[x]     at frame\r\n[y] 2026-08-21 10:00:01.000 y1\r\n"
                            "[x] 2026-08-21 10:00:02.000 x2\r\n");
    // Printing to standard output must not leave a temporary output file behind.
    EXPECT_EQ(CountTempFiles("qv_correlate_out_"), 0);
  }
  CliOutputCapture capture;
  // Asking for JSON without a file is refused as a usage error, and the refusal itself is still
  // reported in an envelope.
  EXPECT_EQ(Run({"--correlate-logs", "--in", dir_ + "/x.log," + dir_ + "/y.log", "--json"}), 2);
  EXPECT_EQ(capture.data, "");
  EXPECT_NE(capture.lines.find("\"status\": \"error\""), std::string::npos);
  EXPECT_NE(capture.lines.find("give --out <file> for the data"), std::string::npos) << capture.lines;
}

}  // namespace
