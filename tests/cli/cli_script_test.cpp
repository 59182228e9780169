// The script command: plain and JSON reports, quiet runs, --recipe, missing scripts, archive
// inputs and "-" as input.
#include "cli/cli_script.h"

#include <gtest/gtest.h>

#include "cli/console/cli_console.h"
#include "cli/cli_public.h"
#include "tests/cli/cli_test_support.h"

namespace {

using namespace CliTest;

// Drives the script command inside the test process and judges it by exit code, printed lines and
// written files. Each test gets a fresh folder holding a small script and input, and Run passes an
// argument list through RunPublicCli while a capture collects the output. The command table is
// shared by the process, so the handler registered in SetUp is replaced by an empty one in
// TearDown.
class ScriptCommand : public ::testing::Test {
 protected:
  void SetUp() override {
    Cli_RegisterCommand("script", CliCommandScript);
    dir_ = TestFolder();
    // The script both edits the document and ends in a value, so the output file and the printed
    // result can be checked apart.
    WriteFile(dir_ + "/t.js", "document.insert(0,0,\"X\"); 42");
    WriteFile(dir_ + "/in.txt", "abc\n");
  }
  void TearDown() override { Cli_RegisterCommand("script", {}); }
  struct Outcome {
    int code;
    std::string lines;
  };
  Outcome Run(const std::vector<std::string>& args) {
    CliOutputCapture capture;
    CliOptions o = Options(args);
    const int code = RunPublicCli(o);
    return {code, capture.lines};
  }
  std::string dir_;
};

TEST_F(ScriptCommand, APlainRunPrintsTheResultAndWritesTheDocument) {
  for (const char* option : {"--script", "--recipe"}) {
    // Without this, the file left by the --script pass could satisfy the check of the --recipe
    // pass.
    std::filesystem::remove(dir_ + "/out.txt");
    const Outcome r = Run({option, dir_ + "/t.js", "--in", dir_ + "/in.txt", "--out", dir_ + "/out.txt"});
    EXPECT_EQ(r.code, 0) << option;
    EXPECT_EQ(r.lines, "42\n") << option;
    EXPECT_EQ(ReadFile(dir_ + "/out.txt"), "Xabc\n") << option;
  }
}

TEST_F(ScriptCommand, JsonCarriesTheResultAndTheElapsedTime) {
  const Outcome r = Run({"--script", dir_ + "/t.js", "--json"});
  EXPECT_EQ(r.code, 0);
  EXPECT_NE(r.lines.find("\"command\": \"script\",\n  \"status\": \"success\""), std::string::npos) << r.lines;
  // The number 42 is reported as a JSON string, quotes included.
  EXPECT_NE(r.lines.find("\"data\": {\"result\": \"42\"}"), std::string::npos) << r.lines;
  EXPECT_NE(r.lines.find("\"metrics\": {\"elapsed_ms\": "), std::string::npos) << r.lines;

  // The quote inside the message tests escaping: x"y has to appear as x\"y in the report.
  WriteFile(dir_ + "/bad.js", "throw new Error('x\"y')");
  const Outcome e = Run({"--script", dir_ + "/bad.js", "--json"});
  EXPECT_EQ(e.code, 1);
  EXPECT_NE(e.lines.find("\"status\": \"error\""), std::string::npos) << e.lines;
  EXPECT_NE(e.lines.find("\"metrics\": {\"elapsed_ms\": "), std::string::npos) << e.lines;
  EXPECT_NE(e.lines.find("\"errors\": [\"Error: x\\\"y\"]"), std::string::npos) << e.lines;
  EXPECT_EQ(e.lines.find("\"data\""), std::string::npos) << e.lines;
}

TEST_F(ScriptCommand, QuietAndEmptyResultsPrintNothingButErrorsStillShow) {
  WriteFile(dir_ + "/empty.js", "''");
  WriteFile(dir_ + "/bad.js", "null.x");
  const struct {
    std::vector<std::string> args;
    int code;
    std::string lines;
  } cases[] = {
      {{"--script", dir_ + "/t.js", "--quiet"}, 0, ""},
      {{"--script", dir_ + "/empty.js"}, 0, ""},
      {{"--script", dir_ + "/bad.js", "--quiet"}, 1, "Script Error: TypeError: null has no properties\n"},
      {{"--script", dir_ + "/missing.js"}, 1, "Error: Script file not found: " + dir_ + "/missing.js\n"},
      {{"--script", dir_ + "/t.js", "--in", dir_ + "/data.7z"}, 1, ""},
  };
  for (const auto& c : cases) {
    const Outcome r = Run(c.args);
    EXPECT_EQ(r.code, c.code) << c.args[1];
    // Only the archive row has four arguments; the size test also keeps args[3] in range for the
    // shorter rows. Its message is checked only for the "Error: " prefix, so the empty text in its
    // row is not compared.
    if (c.args.size() == 4 && c.args[3].ends_with(".7z"))
      EXPECT_NE(r.lines.find("Error: "), std::string::npos) << r.lines;
    else
      EXPECT_EQ(r.lines, c.lines) << c.args[1];
  }
}

TEST_F(ScriptCommand, ADashInputRunsOnAnEmptyDocumentAndAFailedOutputIsReported) {
  WriteFile(dir_ + "/len.js", "document.getText().length");
  Outcome r = Run({"--script", dir_ + "/len.js", "--in", "-"});
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(r.lines, "0\n");
  // The folder "none" is never created, so the write fails. The exact comparison below also shows
  // that the script's 42 is not printed then.
  r = Run({"--script", dir_ + "/t.js", "--out", dir_ + "/none/out.txt"});
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(r.lines, "Error: Failed to write output file: " + dir_ + "/none/out.txt\n");
}

// A script that never ends is stopped at the run's limit (30 seconds), and the error says so
// in plain and in JSON reports.
TEST_F(ScriptCommand, AScriptStoppedAtItsTimeLimitSaysWhichLimit) {
  WriteFile(dir_ + "/loop.js", "for(;;){}");
  // Nothing here shortens the limit, so this test takes about 30 seconds.
  const Outcome r = Run({"--script", dir_ + "/loop.js", "--json"});
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.lines.find("\"errors\": [\"InternalError: interrupted. The script was stopped: it ran longer than the "
                         "30-second limit.\"]"),
            std::string::npos)
      << r.lines;
}

}  // namespace
