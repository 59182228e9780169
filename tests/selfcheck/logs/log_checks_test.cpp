// The log correlation and public command-line self-checks as this build has them: every case
// whose procedures are here passes, and every other one says what is not built.
#include <gtest/gtest.h>

#include <sstream>

#include "cli/cli_console.h"
#include "cli/cli_public.h"
#include "core/text/log_timestamps.h"
#include "logtools/highlight_rules.h"
#include "selfcheck/logs/log_correlate_check.h"
#include "selfcheck/cli/public_cli_check.h"

namespace {

// The handlers of this build for the test's run, none afterwards.
struct BuiltCommands {
  static constexpr const char* kWords[] = {"convert", "sql",  "join",  "diff",       "script",        "split",
                                           "merge",   "filter", "stream-replace", "log-report", "correlate-logs"};
  BuiltCommands() { Cli_RegisterBuiltCommands(); }
  ~BuiltCommands() {
    for (const char* w : kWords) Cli_RegisterCommand(w, {});
  }
};

std::vector<std::string> LinesWith(const std::string& text, const std::string& what) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);)
    if (l.find(what) != std::string::npos) out.push_back(l);
  return out;
}

TEST(LogCorrelateCheck, AllCasesPassAndTheDayIsRestored) {
  const TodayFn before = G_TimestampToday;
  HighlightAlertRules::ClearRuleSets();  // case 5 makes the default set active
  std::string report;
  CliOutputCapture capture;
  EXPECT_EQ(RunLogCorrelateTests(&report), 1) << capture.lines;
  EXPECT_EQ(G_TimestampToday, before);
  EXPECT_NE(report.find("c1=1 c2=1 c3=1 c4=1 c5=1 c6=1\r\n"), std::string::npos) << report;
  EXPECT_NE(report.find("passed=6\r\nfailed=0\r\n"), std::string::npos);
  EXPECT_TRUE(LinesWith(capture.lines, "[FAIL]").empty());
  EXPECT_NE(capture.lines.find("  [INFO] 30,000 lines correlated in "), std::string::npos);
  HighlightAlertRules::ClearRuleSets();
}

TEST(PublicCliCheck, EveryFailureIsSomethingNotBuilt) {
  BuiltCommands built;
  std::string report;
  CliOutputCapture capture;
  RunPublicCliTests(&report);
  EXPECT_EQ(report.rfind("mode=test-public-cli\r\nstatus=", 0), 0u);
  EXPECT_NE(report.find("total_cases=25\r\n"), std::string::npos);
  for (const std::string& line : LinesWith(capture.lines, "[FAIL]"))
    EXPECT_NE(line.find("(not built: "), std::string::npos) << line;
  for (const char* pass : {"  [PASS] --version and --help exited with code 0.",
                           "  [PASS] --filter matched regex, filtered by column, and inverted matches correctly.",
                           "  [PASS] --log-report analyzed log levels, time gaps, and repeated messages accurately.",
                           "  [PASS] Log Report Markdown export verified (valid GFM sections).",
                           "  [PASS] Log Report HTML export verified (valid HTML5 document).",
                           "  [PASS] #Cmd_Log_Report command registered and enabled."})
    EXPECT_NE(capture.lines.find(pass), std::string::npos) << pass;
  EXPECT_NE(capture.lines.find("Public CLI Tests Complete: "), std::string::npos);
}

}  // namespace
