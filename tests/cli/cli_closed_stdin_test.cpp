// A command told to read standard input ("--in -") by a process started without one (closed, as
// `<&-` or a service manager leaves it): every such command fails with its sentence and exit
// code 1, instead of answering for an empty input.
#include <gtest/gtest.h>

#include <string>

#include "tests/cli/cli_test_support.h"
#include "tests/support/command_output.h"

namespace {

struct Case {
  const char* name;
  const char* args;
  const char* sentence;
};

const Case kCases[] = {
    {"filter", "--filter a --in -", "Error: Failed to read input data from stdin"},
    {"filter to a file", "--filter a --in - --out o.txt", "Error: Failed to read input data from stdin"},
    {"filter with json", "--filter a --in - --json", "\"errors\": [\"Failed to read input data from stdin\"]"},
    {"convert", "--convert --in -", "Error: Failed to read from stdin"},
    {"split", "--split --in - --lines 2 --out-dir parts", "Error: Failed to read stream from stdin"},
    {"log-report", "--log-report --in -", "Error: Failed to read input data from stdin"},
    {"sql", "--sql 'SELECT * FROM current' --in -", "Error: Failed to read from stdin"},
};

TEST(ClosedStandardInput, EveryCommandReadingADashSaysThereIsNone) {
  const std::string dir = CliTest::TestFolder();
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const std::string run = QuorvexTest::CommandOutput("cd '" + dir + "' && env -u DISPLAY -u WAYLAND_DISPLAY timeout 120 '" +
                                                       std::string(QUORVEX_BIN_DIR) + "/quorvex' " + c.args +
                                                       " 2>&1 <&-; echo \"exit=$?\"");
    EXPECT_NE(run.find(c.sentence), std::string::npos) << run;
    EXPECT_NE(run.find("exit=1\n"), std::string::npos) << run;
  }
}

}  // namespace
