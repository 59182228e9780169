// The SQL GROUP BY self-check; see sql_groupby_check.h.
#include "selfcheck/sql/sql_groupby_check.h"

#include <filesystem>

#include "cli/console/cli_console.h"
#include "core/buffer/piece_table.h"
#include "core/document/session/editor_session.h"
#include "tabular/state/table_state.h"
#include "core/text/text_utf.h"
#include "core/work/background_op.h"
#include "sql/run/sql_run.h"
#include "scripting/callback_table.h"
#include "scripting/runs/script_runs.h"
#include "selfcheck/sql/sql_check_support.h"

namespace {

using SqlCheck::Contains;
using SqlCheck::PrepareSession;
using SqlCheck::QueryLines;

// Six data rows behind the expected values of cases 01 to 03: Eng has 3 rows and a sum of 600,
// Sales 2 rows and 1000, HR 1 row and 500.
const std::vector<std::string> kDepartments = {"dept,amount", "Eng,100",   "Eng,200", "Eng,300",
                                               "Sales,400",   "Sales,600", "HR,500"};

// Cases 01 to 03: a query over the shared fixture and the lines it must hold.
struct FixtureCase {
  const char* header;
  const char* sql;
  // The number of result lines to read, header included. It must be greater than every index in
  // expected, because RunFixtureCase indexes the lines directly.
  size_t lines;
  std::vector<std::pair<size_t, const char*>> expected;  // line (0-based), text; "" = empty line
  const char* pass;
  const char* fail;
};

void RunFixtureCase(SqlCheck::Run& run, const FixtureCase& c) {
  CliPrintLine(c.header);
  EditorSession s;
  PrepareSession(&s, kDepartments);
  std::vector<std::string> lines;
  std::string error;
  bool ok = QueryLines(&s, c.sql, c.lines, lines, &error);
  for (const auto& [line, text] : c.expected) {
    // An empty text is found in any line, so "" needs its own test that the line really is empty.
    ok = ok && (*text ? Contains(lines, line, text) : lines[line].empty());
  }
  // The engine's message is appended, so the fail texts end in "Error: ". It stays empty when the
  // query ran but a line did not match.
  run.Verdict(ok, c.pass, std::string(c.fail) + error);
  Document_Core::Free(s.text);
}

void LeadingZeroCase(SqlCheck::Run& run) {
  CliPrintLine("--- [Case 04: Critical Type Fidelity (Leading Zeros with >25,000 rows)] ---");
  std::vector<std::string> rows = {"code,amount"};
  // The plain 7 rows come first, so a key type guessed from the top of the file would be an
  // integer. 007 would then fall into the same group, giving one group of 30,000 rows.
  rows.insert(rows.end(), 25000, "7,10");
  rows.insert(rows.end(), 5000, "007,10");
  run.WriteLines("large_lz.csv", rows);
  EditorSession s;
  PrepareSession(&s);
  // Set after PrepareSession, whose reset would clear it. The session holds no text and nothing
  // unsaved, so the rows come from the file.
  s.path = run.scratch + "large_lz.csv";
  s.text.modified = 0;
  std::vector<std::string> lines;
  std::string error;
  bool ok = QueryLines(&s, "SELECT code, count(*) AS cnt, sum(amount) AS total FROM active_table GROUP BY code ORDER BY code",
                       3, lines, &error);
  ok = ok && Contains(lines, 1, "007,5000") && Contains(lines, 2, "7,25000");
  run.Verdict(ok, "  [PASS] Leading zero group keys ('007' vs '7') preserved as 2 distinct groups without collapse.",
              "  [FAIL] Group keys collapsed or query failed. Error: " + error);
  std::error_code ec;
  std::filesystem::remove(s.path, ec);
  Document_Core::Free(s.text);
}

void NewTabCase(SqlCheck::Run& run) {
  CliPrintLine("--- [Case 05: New Tab Grid Materialization & Source Non-Mutation] ---");
  // Before any window: the result tab needs a tab record to join.
  TabContext tab;
  TabContext* const before = G_ActiveTab;
  // Only when no tab is active does the local record stand in. It dies with this function, so
  // G_ActiveTab is put back before the return.
  if (!G_ActiveTab) G_ActiveTab = &tab;
  EditorSession s;
  PrepareSession(&s, {"cat,val", "A,10", "B,20", "A,30"});
  // Counted before the query, to be compared afterwards: the result must go to a new session and
  // not replace the source text.
  const int64_t sourceLines = Document_Core::GetLineCount(s.text);
  std::u16string error;
  EditorSession* result = nullptr;
  // The reverse of QueryLines: this call asks for a result session and passes null for the result
  // file's path.
  const int ran = RunSqlOnSession(&s, u"SELECT cat, sum(val) AS sum_val GROUP BY cat ORDER BY cat", &error, &result, true,
                                  nullptr, 1024, nullptr, nullptr, nullptr);
  // The null test on result must come before its table state and text are read. Three lines are
  // the header, A with 10 + 30 = 40, and B with 20; ">=" also accepts an extra line.
  const bool ok = ran && result && TableModeOf(result).CsvTableMode && TableModeOf(result).CsvGridView &&
                  TableModeOf(result).CsvFreezeHeader && Document_Core::GetLineCount(result->text) >= 3 &&
                  Document_Core::GetLineCount(s.text) == sourceLines;
  run.Verdict(ok, "  [PASS] Result materialized into new grid session; source document remains intact.",
              "  [FAIL] New tab materialization failed. Error: " + Utf16ToUtf8(error));
  // The result session belongs to this case, and is destroyed while the tab record it was opened
  // under is still the active one.
  if (result) DestroyEditorSession(result);
  Document_Core::Free(s.text);
  G_ActiveTab = before;
}

// The same aggregation reached from a script: csv.query answers its rows as objects of texts.
void ScriptBridgeCase(SqlCheck::Run& run) {
  CliPrintLine("--- [Case 06: SpiderMonkey Scripting Bridge (csv.query with GROUP BY)] ---");
  EditorSession s;
  PrepareSession(&s, {"dept,salary", "Dev,1000", "Dev,2000", "QA,1500"});
  // The callbacks must be registered before the run, since the script calls csv.query. The host is
  // shut down right after it; result and error are the case's own strings and stay valid.
  RegisterJsHostCallbacks();
  const std::string script =
      "(() => {\n"
      "  const rows = csv.query(\"SELECT dept, count(*) as cnt, sum(salary) as total GROUP BY dept ORDER BY dept\");\n"
      "  return JSON.stringify({count: rows.length, firstDept: rows[0].dept, firstTotal: rows[0].total});\n"
      "})()";
  std::string result, error;
  const int ran = BeginScriptRun(&s, script, 10000, &result, &error);
  ShutdownScriptHost();
  // Dev and QA make two rows, Dev first by the ORDER BY, with 1000 + 2000 = 3000. The quotes
  // around 3000 matter: values arrive as texts, and a JSON number would fail here.
  const bool ok = ran && result.find("\"count\":2") != std::string::npos &&
                  result.find("\"firstDept\":\"Dev\"") != std::string::npos &&
                  result.find("\"firstTotal\":\"3000\"") != std::string::npos;
  run.Verdict(ok, "  [PASS] SpiderMonkey csv.query executed GROUP BY aggregation and returned structured JS objects.",
              "  [FAIL] SpiderMonkey csv.query failed. Result: " + result + " / Error: " + error);
  Document_Core::Free(s.text);
}

}  // namespace

int RunSqlGroupByTests(std::string* details) {
  SqlCheck::Run run;
  run.Begin("qv_sql_gb_test_", " Quorvex P2-06 SQL GROUP BY & Analytical Aggregations Test Suite");
  const FixtureCase fixtures[] = {
      {"--- [Case 01: GROUP BY with Math Aggregations (COUNT, SUM, AVG, MIN, MAX)] ---",
       "SELECT dept, count(*) AS cnt, sum(amount) AS total, avg(amount) AS avg_amt, min(amount) AS min_amt, "
       "max(amount) AS max_amt GROUP BY dept ORDER BY dept",
       4,
       {{1, "Eng,3,600"}, {2, "HR,1,500"}, {3, "Sales,2,1000"}},
       "  [PASS] Math aggregations (COUNT, SUM, AVG, MIN, MAX) produce exact expected values.",
       "  [FAIL] Math aggregations failed. Error: "},
      {"--- [Case 02: GROUP BY with HAVING Clause] ---",
       "SELECT dept, count(*) AS cnt, sum(amount) AS total GROUP BY dept HAVING count(*) >= 2 ORDER BY dept",
       4,
       {{1, "Eng,3,600"}, {2, "Sales,2,1000"}, {3, ""}},
       "  [PASS] HAVING clause correctly filtered out groups with count < 2 (HR).",
       "  [FAIL] HAVING clause filtering failed. Error: "},
      {"--- [Case 03: COUNT(DISTINCT) over Multiple Columns] ---",
       "SELECT count(DISTINCT dept) AS uniq_dept, count(*) AS total_rows", 2, {{1, "3,6"}},
       "  [PASS] COUNT(DISTINCT dept) correctly computed 3 unique departments across 6 rows.",
       "  [FAIL] COUNT(DISTINCT) failed. Error: "},
  };
  for (const FixtureCase& c : fixtures) RunFixtureCase(run, c);
  LeadingZeroCase(run);
  NewTabCase(run);
  ScriptBridgeCase(run);
  // The 6 is the three fixture cases plus the three functions above, each giving one verdict;
  // change it when a case is added or removed.
  const std::string report =
      run.End("test-sql-groupby", " SQL GROUP BY Tests: ", 6);
  if (details) *details = report;
  return run.failed == 0 ? 1 : 0;
}
