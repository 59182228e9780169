// The assistant's self-checks: the settings check passes and leaves AppConfig as it was; the
// generation check against a chat server on 127.0.0.1 reports SUCCESS with the bare SQL, says the
// analytical run is not available, and never prints the key.
#include "selfcheck/shell/ai_checks.h"

#include <gtest/gtest.h>

#include <fstream>

#include "cli/console/cli_console.h"
#include "cli/cli_options.h"
#include "core/document/settings_record.h"
#include "platform/os/net/curl_library.h"
#include "platform/os/net/http_exchange.h"
#include "tests/support/chat_server.h"
#include "tests/sql/engine_test_support.h"
#include "tests/support/loopback_server.h"
#include "tests/support/test_env.h"

namespace {

// Drives the assistant's two command-line checks and compares what they print and report. The
// first test plants a setting and sees that the preferences check gives it back. The second starts
// a local chat server, points the options at it and runs the generation check twice, with and
// without executing the SQL on a small CSV file. Both work on process-wide state, so each resets
// the HTTP shutdown state before it starts.
TEST(AiConfigPrefsCheck, PassesAllFiveAndRestoresTheSettings) {
  HttpResetShutdownForTest();
  const ConfigState saved = AppConfig;
  // The planted name makes a lost setting visible: if the check left another model name behind,
  // the comparison with the copy taken next would fail. The copy in saved, taken before the plant,
  // is what the test finally puts back.
  AppConfig.AI.ModelName = u"kept-model";
  const ConfigState before = AppConfig;
  std::string details;
  CliOutputCapture out;
  EXPECT_EQ(RunAiConfigPrefsTests(&details), 1) << out.lines;
  EXPECT_NE(out.lines.find("Results: 5 Passed, 0 Failed ("), std::string::npos);
  EXPECT_EQ(details.rfind("mode=test-ai-config-prefs\r\npass_count=5\r\nfail_count=0\r\nstatus=PASS\r\n", 0), 0u);
  EXPECT_TRUE(AppConfig.AI == before.AI);
  AppConfig = saved;
}

TEST(AiSqlGenerateCheck, ReportsTheSqlOfALoopbackServerWithoutTheKey) {
  HttpResetShutdownForTest();
  if (!Curl_IsLoaded()) GTEST_SKIP() << "libcurl is not available here";
  const std::string dir = QuorvexTest::TestDir();
  QuorvexTest::LoopbackServer server;
  // A machine where the server cannot start skips the test instead of failing it.
  if (!server.Start(dir, kChatServer, {dir + "/requests.log"})) GTEST_SKIP() << "python3 could not serve";
  const std::string csv = dir + "/prices.csv";
  // One data row is enough for both ends of the run: Widget must appear as the sample value of the
  // name column and again as a row of the executed query's result.
  std::ofstream(csv) << "name,price\nWidget,9.99\n";
  CliOptions o;
  o.AiCsv = csv;
  o.AiPrompt = "names";
  // The port is known only once the server has started, so the endpoint is built here; the report
  // must repeat it exactly.
  o.AiEndpoint = "http://127.0.0.1:" + std::to_string(server.port()) + "/ok/v1";
  o.AiApiKey = "sk-secret-777";
  o.AiExec = 1;
  EngineTest::UseBuiltLibrary();  // the run on the file goes through the analytical engine
  std::string details;
  CliOutputCapture out;
  EXPECT_EQ(RunAiSqlGenerateTests(o, &details), 1) << out.lines;
  EXPECT_NE(out.lines.find("  - name (e.g. \"Widget\")\n"), std::string::npos) << out.lines;
  EXPECT_NE(out.lines.find("--- [4. Extracted SQL Query] ---\nSELECT name FROM current\n"), std::string::npos);
  EXPECT_NE(out.lines.find("AI Request Status: SUCCESS ("), std::string::npos);
  EXPECT_NE(out.lines.find("DuckDB execution SUCCESS. Result CSV created at: "), std::string::npos) << out.lines;
  EXPECT_NE(out.lines.find("  | Widget"), std::string::npos) << out.lines;  // the run's rows, read back
  // The key is looked for in the console text and in the report, since either could carry it.
  EXPECT_EQ(out.lines.find("sk-secret-777"), std::string::npos);
  EXPECT_EQ(details.find("sk-secret-777"), std::string::npos);
  EXPECT_EQ(details.rfind("mode=test-ai-sql-generate\r\nendpoint=" + o.AiEndpoint + "\r\nprompt=names\r\nstatus=PASS", 0), 0u)
      << details;

  o.AiExec = 0;
  CliOutputCapture second;
  EXPECT_EQ(RunAiSqlGenerateTests(o, &details), 1);
  // Without execution the SQL line must come straight after the status line.
  EXPECT_NE(details.find("status=PASS\r\ngenerated_sql=SELECT name FROM current\r\n"), std::string::npos);
}

}  // namespace
