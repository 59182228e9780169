// Inputs that are not regular files (a FIFO, a device): every stream command refuses them at once
// with the open road's sentence instead of blocking on the FIFO or reading a device without end.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <string>
#include <vector>

#include "cli/console/cli_console.h"
#include "cli/cli_public.h"
#include "tests/cli/cli_test_support.h"

namespace {

using namespace CliTest;

const char* const kCommands[] = {"filter", "log-report", "correlate-logs", "stream-replace", "split", "merge"};

class SpecialInputs : public ::testing::Test {
 protected:
  void SetUp() override {
    Cli_RegisterBuiltCommands();
    dir_ = TestFolder();
    fifo_ = dir_ + "/pipe.log";
    ASSERT_EQ(mkfifo(fifo_.c_str(), 0600), 0);
    WriteFile(dir_ + "/other.log", "2025-06-24 14:36:25 INFO a\n");
  }
  void TearDown() override {
    for (const char* word : kCommands) Cli_RegisterCommand(word, {});
  }
  std::string dir_, fifo_;
};

struct SpecialInputCase {
  const char* name;
  std::vector<std::string> args;  // "{in}" is the special input, "{dir}" the test folder
};

TEST_F(SpecialInputs, EveryStreamCommandRefusesAtOnceWithTheSentence) {
  const std::vector<SpecialInputCase> cases = {
      {"filter", {"--filter", "needle", "--in", "{in}"}},
      {"log-report", {"--log-report", "--in", "{in}"}},
      {"correlate-logs", {"--correlate-logs", "--in", "{dir}/other.log,{in}", "--out", "{dir}/c.log"}},
      {"stream-replace", {"--stream-replace", "--pattern", "a", "--replace-pattern", "b", "--in", "{in}", "--out", "{dir}/r.log"}},
      {"split", {"--split", "--in", "{in}", "--lines", "10", "--out-dir", "{dir}/parts"}},
      {"merge", {"--merge", "--in", "{dir}/other.log,{in}", "--out", "{dir}/all.log"}},
  };
  for (const std::string& input : {fifo_, std::string("/dev/zero")}) {
    for (const SpecialInputCase& c : cases) {
      std::vector<std::string> args;
      for (std::string a : c.args) {
        for (size_t at; (at = a.find("{in}")) != std::string::npos;) a.replace(at, 4, input);
        for (size_t at; (at = a.find("{dir}")) != std::string::npos;) a.replace(at, 5, dir_);
        args.push_back(a);
      }
      CliOutputCapture capture;
      CliOptions options = Options(args);
      const auto start = std::chrono::steady_clock::now();
      const int code = RunPublicCli(options);
      const auto took = std::chrono::steady_clock::now() - start;
      EXPECT_EQ(code, 1) << c.name << " " << input << "\n" << capture.lines;
      EXPECT_NE(capture.lines.find("\"" + input + "\" is not a regular file."), std::string::npos)
          << c.name << " " << input << "\n" << capture.lines;
      // Not a speed target: a blocked open would never return at all.
      EXPECT_LT(took, std::chrono::seconds(5)) << c.name;
    }
  }
}

}  // namespace
