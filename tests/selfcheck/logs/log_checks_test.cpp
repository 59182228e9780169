// The log correlation and public command-line self-checks as this build has them: every case
// whose procedures are here passes, and every other one says what is not built.
#include <gtest/gtest.h>

#include <cstdlib>

#include <sstream>

#include "cli/console/cli_console.h"
#include "cli/data/cli_export_entry.h"
#include "cli/cli_public.h"
#include "core/text/timestamps/log_timestamps.h"
#include "logs/rules/highlight_rules.h"
#include "logs/rules/highlight_alerts.h"
#include "selfcheck/logs/highlight_rules_check.h"
#include "selfcheck/logs/log_correlate_check.h"
#include "shell/settings/settings_file.h"
#include "tests/support/file_bytes.h"
#include "tests/support/test_env.h"
#include "selfcheck/cli/public_cli_check.h"

namespace {

// The handlers of this build for the test's run, none afterwards.
struct BuiltCommands {
  // The destructor empties the handlers of just these words, so a word that
  // Cli_RegisterBuiltCommands registers has to be listed here too, or its handler outlives the
  // test.
  static constexpr const char* kWords[] = {"convert", "sql",  "join",  "diff",       "script",        "split",
                                           "merge",   "filter", "stream-replace", "log-report", "correlate-logs"};
  BuiltCommands() { Cli_RegisterBuiltCommands(); }
  ~BuiltCommands() {
    for (const char* w : kWords) Cli_RegisterCommand(w, {});
    G_ExportRunnerJobs = {};
  }
};

// Splits at line feeds only, so a carriage return stays at the end of a returned line. Matches
// keep their order and repeats, and no match gives an empty vector.
std::vector<std::string> LinesWith(const std::string& text, const std::string& what) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);)
    if (l.find(what) != std::string::npos) out.push_back(l);
  return out;
}

TEST(LogCorrelateCheck, AllCasesPassAndTheDayIsRestored) {
  // The cases may swap the process-wide source of today's date; the value kept here shows that the
  // run put it back.
  const TodayFn before = G_TimestampToday;
  HighlightAlertRules::ClearRuleSets();  // case 5 makes the default set active
  std::string report;
  CliOutputCapture capture;
  EXPECT_EQ(RunLogCorrelateTests(&report), 1) << capture.lines;
  EXPECT_EQ(G_TimestampToday, before);
  EXPECT_NE(report.find("c1=1 c2=1 c3=1 c4=1 c5=1 c6=1\r\n"), std::string::npos) << report;
  EXPECT_NE(report.find("passed=6\r\nfailed=0\r\n"), std::string::npos);
  EXPECT_TRUE(LinesWith(capture.lines, "[FAIL]").empty());
  // The search text stops before the duration, which differs from run to run.
  EXPECT_NE(capture.lines.find("  [INFO] 30,000 lines correlated in "), std::string::npos);
  // Rule sets are process-wide: without this, the set that case 5 activated would still be there
  // for the next test.
  HighlightAlertRules::ClearRuleSets();
}

// The settings round trip runs on a file of its own: the user's file and the kept path stay.
TEST(HighlightRulesCheck, PassesWithoutTouchingTheUsersSettingsFile) {
  const std::string user = QuorvexTest::TestDir() + "/settings.json";
  // The extra key and the exact layout matter: the later byte comparison fails if the run drops a
  // key, changes a value or merely writes the same settings in another format.
  const std::string bytes = "{\n  \"active_highlight_rule_set\": \"Default\",\n  \"other\": 1\n}\n";
  QuorvexTest::WriteBytes(user, bytes);
  G_SettingsPath = user;
  const std::string programFolder = G_ProgramFolder;
  std::string report;
  CliOutputCapture capture;
  EXPECT_EQ(RunHighlightRulesTests(&report), 1) << capture.lines;
  // rfind with position 0 can match only at the start, so this is a prefix test: the report must
  // open with these three lines.
  EXPECT_EQ(report.rfind("mode=test-highlight-rules\r\nstatus=PASS\r\ntotal_cases=6\r\n", 0), 0u) << report;
  EXPECT_NE(report.find("c1=1 c2=1 c3=1 c4=1 c5=1 c6=1\r\nburst_10k_ms="), std::string::npos);
  // The burst has to appear as one message carrying the count of 10000.
  EXPECT_NE(capture.lines.find("         'Quorvex Alert: FATAL Alert (10000 occurrences)'"), std::string::npos);
  EXPECT_EQ(QuorvexTest::ReadBytes(user), bytes);
  EXPECT_EQ(G_SettingsPath, user);
  EXPECT_EQ(G_ProgramFolder, programFolder);
  // G_SettingsPath was pointed into this test's folder, and the rule sets and alert state are
  // shared as well, so all three are reset before another test uses them.
  ResetSettingsFileState();
  HighlightAlertRules::ClearRuleSets();
  HighlightAlertRules::ResetAlertState();
}

TEST(PublicCliCheck, EveryFailureIsSomethingNotBuilt) {
  BuiltCommands built;
  std::string report;
  CliOutputCapture capture;
  // The build's copy of the analytical engine, which the data profiler's case needs.
  const char* before = std::getenv("QUORVEX_DUCKDB_LIB");
  // A copy is needed because setenv may invalidate the text getenv returned. Afterwards the
  // pointer is only tested for null, which tells a variable that was unset from one that was set
  // but empty.
  const std::string engine = before ? before : "";
  setenv("QUORVEX_DUCKDB_LIB", QUORVEX_BIN_DIR "/libduckdb.so", 1);
  // The result is not checked, since the run may fail as a whole in this build; the captured lines
  // decide instead.
  RunPublicCliTests(&report);
  if (before) setenv("QUORVEX_DUCKDB_LIB", engine.c_str(), 1);
  else unsetenv("QUORVEX_DUCKDB_LIB");
  EXPECT_EQ(report.rfind("mode=test-public-cli\r\nstatus=", 0), 0u);
  EXPECT_NE(report.find("total_cases=25\r\n"), std::string::npos);
  for (const std::string& line : LinesWith(capture.lines, "[FAIL]"))
    EXPECT_NE(line.find("(not built: "), std::string::npos) << line;
  // The loop above would also accept a run in which every case was reported as not built, so these
  // cases have to pass by name.
  for (const char* pass : {"  [PASS] --version and --help exited with code 0.",
                           "  [PASS] --filter matched regex, filtered by column, and inverted matches correctly.",
                           "  [PASS] --log-report analyzed log levels, time gaps, and repeated messages accurately.",
                           "  [PASS] Log Report Markdown export verified (valid GFM sections).",
                           "  [PASS] Log Report HTML export verified (valid HTML5 document).",
                           "  [PASS] #Cmd_Log_Report command registered and enabled.",
                           "  [PASS] Data Profiler analysis, type conflict detection, and 10-bin sparklines verified.",
                           "  [PASS] Document metadata caching and edit-invalidation verified.",
                           "  [PASS] #Cmd_Data_Profiler command registered and enabled."})
    EXPECT_NE(capture.lines.find(pass), std::string::npos) << pass;
  EXPECT_NE(capture.lines.find("Public CLI Tests Complete: "), std::string::npos);
}

}  // namespace
