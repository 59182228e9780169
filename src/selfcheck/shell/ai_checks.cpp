// The assistant's self-checks; see ai_checks.h.
#include "selfcheck/shell/ai_checks.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include "cli/console/cli_console.h"
#include "cli/cli_options.h"
#include "cli/cli_process.h"
#include "core/buffer/piece_table.h"
#include "core/document/session/editor_session.h"
#include "tabular/state/table_state.h"
#include "core/document/settings_record.h"
#include "core/text/text_utf.h"
#include "core/work/background_op.h"
#include "selfcheck/common/check_text.h"
#include "shell/assistant/ai_sql_client.h"
#include "shell/assistant/http_request.h"
#include "shell/settings/settings_json.h"
#include "sql/run/sql_run.h"

namespace {

// Checks the assistant's settings and its way from a question to SQL. The settings run works
// directly on the global AppConfig, so it saves a copy first, puts it through defaults, bad
// values, a JSON round trip and an older settings text, tries an endpoint that should not answer,
// and then restores the copy. The generate run loads a CSV into a temporary editor session,
// describes its columns, sends that with the prompt to the endpoint and, when asked, runs the
// returned SQL on the same file. Both runs print as they go and return 1 or 0.
const std::string kDefaultEndpoint = Utf16ToUtf8(kDefaultAiEndpoint);

using CheckText::N;

bool AiDefaultsHold(const ConfigState& c) {
  // Temperature is kept as text, so it must match character by character; "0.10" would not pass.
  return c.AI.Enabled == 1 && c.AI.EndpointUrl == kDefaultAiEndpoint && c.AI.TimeoutSec == 30 &&
         c.AI.Temperature == u"0.1";
}

// Test 3: the whole record through JSON text and back.
bool RoundTripHolds() {
  // Overwrites the global settings, so it may run only between the caller's backup and restore.
  // Enabled, the timeout and the temperature differ from the defaults (0 against 1, 45 against 30,
  // 0.7 against 0.1), so a field dropped on the way shows up as a mismatch.
  AppConfig.AI.Enabled = 0;
  AppConfig.AI.EndpointUrl = u"http://192.168.10.20:8000/v1";
  AppConfig.AI.ModelName = u"qwen2.5-coder-7b";
  AppConfig.AI.ApiKey = u"dummy-apikey-90817";
  AppConfig.AI.TimeoutSec = 45;
  AppConfig.AI.Temperature = u"0.7";
  const std::string text = ConfigStateToJson(AppConfig).dump();
  // Wipes the record after it was turned into text, so the values compared below can only have
  // come back through the JSON.
  AppConfig = ConfigState{};
  // The last argument turns exceptions off: bad text gives a discarded value, which is tested
  // next.
  const OrderedJson root = OrderedJson::parse(text, nullptr, false);
  if (root.is_discarded()) return false;
  ConfigStateFromJson(root, AppConfig);
  // Normalizing is part of the trip, so the values above must also be ones it accepts and leaves
  // alone.
  ConfigNormalize();
  const AiAssistantConfig& a = AppConfig.AI;
  return a.Enabled == 0 && a.EndpointUrl == u"http://192.168.10.20:8000/v1" && a.ModelName == u"qwen2.5-coder-7b" &&
         a.ApiKey == u"dummy-apikey-90817" && a.TimeoutSec == 45 && a.Temperature == u"0.7";
}

// Test 4: a settings text from before the assistant group.
bool LegacyLoadHolds() {
  const OrderedJson root = OrderedJson::parse(R"({"ConfigVersion": 8, "font_size": 12})", nullptr, false);
  if (root.is_discarded()) return false;
  ConfigSetDefaults();
  AppConfig = ConfigState{};
  // The text has no AI group, so the assistant's fields must end up with their defaults, while
  // font_size 12 comes through and the version rises from 8 to 9.
  ConfigStateFromJson(root, AppConfig);
  ConfigNormalize();
  return AppConfig.ConfigVersion == 9 && AppConfig.AI.Enabled == 1 && AppConfig.AI.EndpointUrl == kDefaultAiEndpoint &&
         AppConfig.AI.TimeoutSec == 30 && AppConfig.font_size == 12;
}

std::u16string ReadUtf8File(const std::u16string& path) {
  // Binary mode passes the bytes to the UTF-8 conversion unchanged. A file that cannot be opened
  // gives the same empty text as an empty one.
  std::ifstream in(std::filesystem::path(Utf16ToUtf8(path)), std::ios::binary);
  if (!in) return {};
  std::ostringstream all;
  all << in.rdbuf();
  return Utf8ToUtf16(all.str());
}

// Nested calls form a chain in which the first non-empty value wins.
std::u16string Or(const std::u16string& value, const std::u16string& fallback) {
  return value.empty() ? fallback : value;
}

}  // namespace

int64_t RunAiConfigPrefsTests(std::string* details) {
  const int64_t start = ProgramMilliseconds();
  const std::string equals(80, '='), dashes(80, '-');
  CliPrintLine(equals);
  CliPrintLine(" Quorvex AI Config & Preferences Unit Test Runner");
  CliPrintLine(equals);
  // Taken before the first test, since tests 1 to 4 all overwrite the global record.
  const ConfigState backup = AppConfig;
  int64_t passed = 0, failed = 0;
  auto report = [&](bool ok, const std::string& pass, const std::string& fail) {
    CliPrintLine(ok ? pass : fail);
    // Both counters have the same type, so the conditional yields the variable itself and the
    // increment lands in the right one.
    ++(ok ? passed : failed);
  };

  // Also sets the starting point for test 2, which spoils only four fields of this record.
  ConfigSetDefaults();
  report(AiDefaultsHold(AppConfig) && AppConfig.ConfigVersion == 9,
         "[PASS] Test 1: ConfigSetDefaults correctly initializes AI structure",
         "[FAIL] Test 1: ConfigSetDefaults did not initialize AI structure correctly");

  // Bad values must go back to the default, not to the nearest limit: a timeout of -10 becomes 30
  // and a temperature of 9.99 becomes 0.1. The old version number makes ConfigNormalize take the
  // upgrade to 9 as well.
  AppConfig.ConfigVersion = 8;
  AppConfig.AI.EndpointUrl.clear();
  AppConfig.AI.TimeoutSec = -10;
  AppConfig.AI.Temperature = u"9.99";
  ConfigNormalize();
  report(AppConfig.ConfigVersion == 9 && AppConfig.AI.EndpointUrl == kDefaultAiEndpoint &&
             AppConfig.AI.TimeoutSec == 30 && AppConfig.AI.Temperature == u"0.1",
         "[PASS] Test 2: ConfigNormalize correctly applies v9 migration and bounds",
         "[FAIL] Test 2: ConfigNormalize migration/bounds failed");

  report(RoundTripHolds(), "[PASS] Test 3: Full JSON serialize/deserialize round-trip of AI settings",
         "[FAIL] Test 3: JSON round-trip failed");
  report(LegacyLoadHolds(), "[PASS] Test 4: Legacy JSON without AI section loaded and migrated cleanly",
         "[FAIL] Test 4: Legacy JSON backward compatibility failed");

  const int64_t before = ProgramMilliseconds();
  // Counts on nothing listening on this local port; a service that answers there would fail the
  // test. An empty reply is how the failed request shows.
  const std::u16string reply =
      HttpRequest(u"GET", u"http://127.0.0.1:9999/v1/models", u"Accept: application/json\r\n", {}, 1000);
  const int64_t elapsed = ProgramMilliseconds() - before;
  // Only the reply decides; the elapsed time is printed for the reader.
  report(reply.empty(), "[PASS] Test 5: Dead endpoint fails gracefully without hang (" + N(elapsed) + " ms)",
         "[FAIL] Test 5: Dead endpoint unexpected response");

  // Every test reaches this line, since a failure is only counted and never returns early.
  AppConfig = backup;
  const int64_t duration = ProgramMilliseconds() - start;
  CliPrintLine("");
  CliPrintLine(dashes);
  CliPrintLine("Results: " + N(passed) + " Passed, " + N(failed) + " Failed (" + N(duration) + " ms)");
  CliPrintLine(dashes);
  if (details)
    *details = "mode=test-ai-config-prefs\r\npass_count=" + N(passed) + "\r\nfail_count=" + N(failed) +
               "\r\nstatus=" + (failed == 0 ? "PASS" : "FAIL") + "\r\nduration_ms=" + N(duration) + "\r\n";
  return failed == 0 ? 1 : 0;
}

int64_t RunAiSqlGenerateTests(const CliOptions& o, std::string* details) {
  const int64_t start = ProgramMilliseconds();
  const std::string equals(80, '=');
  CliPrintLine(equals);
  CliPrintLine(" Quorvex NL->SQL AI Generator CLI Test Runner");
  CliPrintLine(equals);

  std::u16string csv = Or(Utf8ToUtf16(o.AiCsv), u"demo_data/products_v1.csv");
  std::error_code ec;
  // The ec overloads report errors without throwing. A path found in neither place stays as given,
  // and ReadUtf8File then yields empty text.
  if (!std::filesystem::exists(std::filesystem::path(Utf16ToUtf8(csv)), ec)) {
    const std::filesystem::path joined = std::filesystem::current_path(ec) / Utf16ToUtf8(csv);
    if (std::filesystem::exists(joined, ec)) csv = Utf8ToUtf16(joined.string());
  }
  const std::u16string prompt = Or(Utf8ToUtf16(o.AiPrompt), u"show average price by category");
  // The command line comes first, then the saved settings, then the built-in default. Model and
  // key have no third step and may stay empty.
  const std::u16string endpoint = Or(Or(Utf8ToUtf16(o.AiEndpoint), AppConfig.AI.EndpointUrl), kDefaultAiEndpoint);
  const std::u16string model = Or(Utf8ToUtf16(o.AiModel), AppConfig.AI.ModelName);
  const std::u16string key = Or(Utf8ToUtf16(o.AiApiKey), AppConfig.AI.ApiKey);
  const std::u16string temperature = Or(Or(Utf8ToUtf16(o.AiTemperature), AppConfig.AI.Temperature), u"0.1");

  // The session is given this tab's address, so the tab must outlive it; the session is destroyed
  // before the function returns.
  TabContext tab;
  EditorSession* session = CreateEditorSession(&tab);
  if (session) {
    session->path = Utf16ToUtf8(csv);
    // Table mode, frozen header and delimiter are set before the schema is described. The comma is
    // fixed here, not detected from the file.
    TableModeOf(session).CsvTableMode = 1;
    TableModeOf(session).CsvFreezeHeader = 1;
    TableModeOf(session).CsvDelimiter = u",";
    Document_Core::SetText(session->text, ReadUtf8File(csv), "", 1);
  }
  // Has to follow SetText, because the description is drawn from the session and not from the
  // file.
  const std::u16string schema = AiDescribeCsvSchema(session);
  // Built for printing only; AiChatCompletion gets the separate fields of the request below, not
  // this text.
  const std::u16string json = AiBuildSqlRequestJson(schema, prompt, model, temperature, u"");

  CliPrintLine("Input CSV: " + Utf16ToUtf8(csv));
  CliPrintLine("User Prompt: " + Utf16ToUtf8(prompt));
  CliPrintLine("Endpoint: " + Utf16ToUtf8(endpoint));
  if (!model.empty()) CliPrintLine("Model: " + Utf16ToUtf8(model));
  CliPrintLine("Temperature: " + Utf16ToUtf8(temperature));
  CliPrintLine("");
  CliPrintLine("--- [1. Extracted Schema Context] ---");
  CliPrintText(Utf16ToUtf8(schema));
  CliPrintLine("--- [2. Request Payload (JSON)] ---");
  CliPrintLine(Utf16ToUtf8(json));  // the key travels in a header, never in the body
  CliPrintLine("");
  CliPrintLine("--- [3. Sending Request to AI Endpoint] ---");

  AiSqlRequest request;
  request.EndpointUrl = endpoint;
  request.ModelName = model;
  request.ApiKey = key;
  // The timeout comes from the settings alone; no command-line option overrides it here.
  request.TimeoutSec = AppConfig.AI.TimeoutSec;
  request.Temperature = temperature;
  request.Prompt = prompt;
  request.Schema = schema;
  const int ok = AiChatCompletion(request);
  // Measured from the start of the run, so it includes loading the file and building the schema,
  // but not the SQL execution that may follow.
  const int64_t elapsed = ProgramMilliseconds() - start;
  int64_t result = 0;
  if (ok) {
    result = 1;
    CliPrintLine("--- [4. Extracted SQL Query] ---");
    CliPrintLine(Utf16ToUtf8(request.ResultSql));
    CliPrintLine("");
    CliPrintLine("AI Request Status: SUCCESS (" + N(elapsed) + " ms)");
    // Running the SQL is optional, but once asked for it counts: an execution error turns a
    // successful request back into 0.
    if (o.AiExec) {
      CliPrintLine("");
      CliPrintLine("--- [5. DuckDB Query Verification & Execution] ---");
      std::u16string resultPath, error;
      if (RunSqlOnCsvFile(csv, request.ResultSql, &resultPath, &error)) {
        CliPrintLine("DuckDB execution SUCCESS. Result CSV created at: " + Utf16ToUtf8(resultPath));
        std::ifstream in(std::filesystem::path(Utf16ToUtf8(resultPath)));
        std::string line;
        // Shows at most ten lines. The count is tested before getline, so an eleventh is never
        // read, and a result file that cannot be opened just prints none.
        for (int n = 0; n < 10 && std::getline(in, line); ++n) CliPrintLine("  | " + line);
      } else {
        CliPrintLine("DuckDB execution FAILED: " + Utf16ToUtf8(error));
        result = 0;
      }
    }
  } else {
    CliPrintLine("--- [4. Error Details] ---");
    CliPrintLine(Utf16ToUtf8(request.ErrorText));
    CliPrintLine("");
    CliPrintLine("AI Request Status: FAIL (" + Utf16ToUtf8(request.ErrorText) + ")");
  }
  if (details) {
    std::string d = "mode=test-ai-sql-generate\r\nendpoint=" + Utf16ToUtf8(endpoint) + "\r\nprompt=" + Utf16ToUtf8(prompt) +
                    "\r\n";
    d += result ? "status=PASS\r\ngenerated_sql=" + Utf16ToUtf8(request.ResultSql) + "\r\n"
                : "status=FAIL\r\nerror=" + Utf16ToUtf8(request.ErrorText) + "\r\n";
    d += "duration_ms=" + N(elapsed) + "\r\n";
    *details = d;
  }
  // The function has a single way out, so the session is released after success and failure alike.
  if (session) DestroyEditorSession(session);
  return result;
}
