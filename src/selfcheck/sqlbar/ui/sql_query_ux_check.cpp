// The SQL query UX self-check; see sql_query_ux_check.h.
#include "selfcheck/sqlbar/ui/sql_query_ux_check.h"

#include <cstdio>
#include <filesystem>
#include <vector>

#include "cli/console/cli_console.h"
#include "core/buffer/piece_table.h"
#include "core/document/session/editor_session.h"
#include "tabular/state/table_state.h"
#include "core/document/settings_record.h"
#include "core/text/fuzzy_match.h"
#include "core/text/text_utf.h"
#include "sql/run/sql_text_scan.h"
#include "sql/bar/sql_completion_items.h"
#include "sql/bar/sql_completion_list.h"
#include "sql/bar/sql_history_list.h"
#include "sql/bar/sql_tokenizer.h"
#include "sql/filter/inplace_sql_filter.h"
#include "sql/run/sql_run.h"
#include "sql/run/sql_temp_files.h"
#include "sql/ui/bar/sql_bar_colors.h"
#include "sql/ui/bar/sql_bar_run.h"
#include "sql/ui/bar/sql_completion_popup.h"
#include "platform/ui/ui_context.h"
#include "platform/ui/gadgets/ui_editor.h"
#include "platform/ui/gadgets/ui_gadgets.h"
#include "selfcheck/sql/sql_check_support.h"
#include "tabular/grid/csv_row_fields.h"

namespace {

using SqlCheck::PrepareSession;
std::string N(int64_t v) { return std::to_string(v); }

// One scratch session for a case, its text released afterwards.
struct Scratch {
  EditorSession s;
  explicit Scratch(const std::vector<std::string>& lines) { PrepareSession(&s, lines); }
  ~Scratch() { Document_Core::Free(s.text); }
};

void HistoryCase(SqlCheck::Run& run) {
  CliPrintLine("--- [Case 01: Persistent SQL History (MRU, Cap 100, Deduplication)] ---");
  ClearSqlHistory();
  for (const char16_t* q : {u"SELECT colA FROM tab1", u"SELECT colB FROM tab2", u"SELECT colA FROM tab1"})
    AddSqlHistoryEntry(q);
  std::vector<std::u16string> list;
  CopySqlHistory(list);
  bool ok = list == std::vector<std::u16string>{u"SELECT colA FROM tab1", u"SELECT colB FROM tab2"};
  for (int i = 1; i <= 110; ++i) AddSqlHistoryEntry(u"SELECT " + Utf8ToUtf16(N(i)) + u" FROM test");
  CopySqlHistory(list);
  ok = ok && list.size() == 100;
  RebuildSqlHistoryArray();
  run.Verdict(ok, "  [PASS] SQL History deduplication, MRU order, and 100-item cap verified.",
              "  [FAIL] SQL History MRU / capping failed.");
}

void SavedCase(SqlCheck::Run& run) {
  CliPrintLine("--- [Case 02: Named Saved Queries (CRUD & JSON structures)] ---");
  SaveSqlQuery(u"TopSales", u"SELECT dept, sum(amount) GROUP BY dept");
  SaveSqlQuery(u"AllUsers", u"SELECT * FROM users");
  std::vector<SqlSavedQuery> list;
  CopySavedSqlQueries(list);
  bool ok = list.size() >= 2;
  SaveSqlQuery(u"TopSales", u"SELECT dept, sum(sales) GROUP BY dept");
  DeleteSavedSqlQuery(u"AllUsers");
  CopySavedSqlQueries(list);
  bool replaced = false, deleted = true;
  for (const SqlSavedQuery& q : list) {
    replaced = replaced || (q.name == u"TopSales" && q.query == u"SELECT dept, sum(sales) GROUP BY dept");
    deleted = deleted && q.name != u"AllUsers";
  }
  run.Verdict(ok && replaced && deleted, "  [PASS] Named saved queries CRUD operations verified.",
              "  [FAIL] Named saved queries operations failed.");
}

void FuzzyCase(SqlCheck::Run& run) {
  CliPrintLine("--- [Case 03: Fuzzy Scoring Parity] ---");
  const int64_t exact = FuzzyMatchScore(u"dept", u"dept"), prefix = FuzzyMatchScore(u"dep", u"department"),
                fuzzy = FuzzyMatchScore(u"dpt", u"department"), none = FuzzyMatchScore(u"xyz", u"department");
  run.Verdict(exact > prefix && prefix > fuzzy && none == 0,
              "  [PASS] Fuzzy scoring ranks exact > prefix > fuzzy > none correctly.",
              "  [FAIL] Fuzzy scoring mismatch: exact=" + N(exact) + " prefix=" + N(prefix) + " fuzzy=" + N(fuzzy) +
                  " none=" + N(none));
}

bool Offers(const std::vector<SqlCompletionItem>& items, const char16_t* insert, const char16_t* kind) {
  for (const SqlCompletionItem& i : items)
    if (i.insertText == insert && i.kind == kind) return true;
  return false;
}

void CompletionCase(SqlCheck::Run& run) {
  CliPrintLine("--- [Case 04: Context-Aware Autocompletion Suggestions] ---");
  Scratch t({"user_id,username,order_total,country", "1,alice,100,US"});
  std::vector<SqlCompletionItem> items;
  SqlCompletionWord word;
  SqlAutocomplete(&t.s, u"SELECT order", 12, items, word);
  const bool column = Offers(items, u"order_total", u"Column");
  SqlAutocomplete(&t.s, u"SELECT * FROM ", 14, items, word);
  const bool table = Offers(items, u"current", u"Table");
  run.Verdict(column && table, "  [PASS] Autocompletion correctly suggests columns and table sources.",
              "  [FAIL] Autocompletion suggestions missing (order_total: " + N(column) + ", current: " + N(table) + ")");
}

void ErrorPositionCase(SqlCheck::Run& run) {
  CliPrintLine("--- [Case 05: Accurate Error Positions & Spans] ---");
  Scratch t({"id,dept,salary", "1,Eng,100"});
  bool ok = true;
  auto filter = [&](const char16_t* q, int64_t* p, int64_t* l) {
    *p = *l = 0;
    ApplyInPlaceSqlFilter(&t.s, q, p, l);
  };
  int64_t p = 0, l = 0;
  filter(u"SELECT invalid_col FROM active_table", &p, &l);
  if (p != 8 || l != 11) {
    CliPrintLine("    [5a fail] errPos=" + N(p) + " errLen=" + N(l) + " expected 8, 11");
    ok = false;
  }
  filter(u"SELECT * FROM active_table WHERE", &p, &l);
  if (!p || !l) {
    CliPrintLine("    [5b fail] syntax error did not return position");
    ok = false;
  }
  filter(u"SELECT * FROM active_table WHERE salary > notanumber", &p, &l);
  if (!p || !l) {
    CliPrintLine("    [5c fail] condition error did not return position");
    ok = false;
  }
  int pos = 0, len = 0;
  LocateSqlErrorInQuery(u"SELECT * FROM missing_tab", u"Binder Error: Referenced table \"missing_tab\" not found!", pos,
                        len);
  if (pos != 15 || len != 11) {
    CliPrintLine("    [5d fail] DuckDB error pos=" + N(pos) + " len=" + N(len) + " expected 15, 11");
    ok = false;
  }
  run.Verdict(ok, "  [PASS] Character positions and spans calculated accurately across all error paths.",
              "  [FAIL] Error position calculations failed.");
}

void PopupCase(SqlCheck::Run& run) {
  CliPrintLine("--- [Case 06: UI Popup Component Interaction & State Transitions] ---");
  bool ok = true;
  auto fail = [&](const std::string& line) {
    CliPrintLine(line);
    ok = false;
  };
  ShowSqlCompletionPopup(kSqlPopupHistory, nullptr, u"", 0);
  if (!SqlCompletionVisible() || SqlCompletionMode() != kSqlPopupHistory)
    fail("    [6a fail] History popup failed to open or wrong mode");
  const int noted = G_SqlCompletion.selected;
  const size_t count = G_SqlCompletion.shown.size();
  MoveSqlCompletionSelectionShown(1);
  if (count > 1 && G_SqlCompletion.selected != noted + 1) fail("    [6a fail] Key Down did not advance selected row");
  MoveSqlCompletionSelectionShown(-1);
  if (G_SqlCompletion.selected != noted) fail("    [6a fail] Key Up did not revert selected row");
  const int row0 = SqlCompletionItemAtCanvasY(4), row1 = SqlCompletionItemAtCanvasY(28);
  if (row0 != 0 || (count > 1 && row1 != 1))
    fail("    [6b fail] Mouse hit-test mismatch: row0=" + N(row0) + " row1=" + N(row1));
  HideSqlCompletionPopup();
  if (SqlCompletionVisible() || SqlCompletionMode() != 0) fail("    [6c fail] Popup failed to close on Hide");
  std::vector<SqlCompletionItem> items;
  SqlCompletionWord word;
  SqlAutocomplete(nullptr, u"SELECT dep, amount FROM sales", 10, items, word);
  if (word.start != 7 || word.length != 3)
    fail("    [6d fail] Autocomplete replacement range mismatch: start=" + N(word.start) + " len=" + N(word.length));
  run.Verdict(ok, "  [PASS] Popup UI component opening, keyboard nav, mouse hit-test, and dismissal verified.",
              "  [FAIL] Popup UI component behavior verification failed.");
}

// A token of the class whose text (upper-cased when asked) is `text`.
bool HasToken(std::u16string_view query, const std::vector<SqlToken>& tokens, std::u16string_view text, int kind,
              bool upper = false) {
  for (const SqlToken& t : tokens) {
    std::u16string got(query.substr(size_t(t.start), size_t(t.length)));
    if (upper)
      for (char16_t& c : got) c = c >= u'a' && c <= u'z' ? char16_t(c - 32) : c;
    if (t.tokenClass == kind && got == text) return true;
  }
  return false;
}

bool HasSpan(const std::vector<SqlToken>& tokens, int64_t start, int64_t length, int kind) {
  for (const SqlToken& t : tokens)
    if (t.start == start && t.length == length && t.tokenClass == kind) return true;
  return false;
}

std::string Hex(int v) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%X", unsigned(v));
  return buf;
}

bool EngineQueries(std::string& failure) {
  Scratch t({"category,country,total", "Books,USA,10.50", "Books,USA,20.25", "Electronics,UK,99.99"});
  const struct {
    const char16_t* sql;
    const char* fail;
  } queries[] = {
      {u"SELECT category, count(*) AS orders, round(sum(total), 2) AS revenue GROUP BY category ORDER BY revenue DESC "
       u"LIMIT 15;",
       "    [7g fail] Query with round(sum(total), 2) and semicolon failed: "},
      {u"SELECT country, count (*) AS cnt, sum (total) AS total_val GROUP BY country;",
       "    [7g fail] Query with spaces before parentheses count (*) failed: "},
  };
  for (const auto& q : queries) {
    std::u16string error, path;
    const int ran = RunSqlOnSession(&t.s, q.sql, &error, nullptr, false, nullptr, 1024, &path, nullptr, nullptr);
    std::error_code ec;
    const bool written = ran && std::filesystem::file_size(Utf16ToUtf8(path), ec) > 0 && !ec;
    if (ran) RemoveSqlResultFile(Utf16ToUtf8(path));
    if (!written) {
      failure = q.fail + Utf16ToUtf8(error);
      return false;
    }
  }
  return true;
}

bool RowCacheKeepsEntries(std::string& failure) {
  Scratch t({"category,orders,revenue", "Books,24018,1206420.75", "Electronics,32007,13180098.02"});
  TableModeOf(&t.s).CsvGridView = 1;
  const std::u16string line0 = GetSessionLine(&t.s, 0), line1 = GetSessionLine(&t.s, 1);
  GetCsvRowFieldCount(&t.s, 0, line0);
  FindCsvRowFields(&t.s, 0);
  GetCsvRowFieldCount(&t.s, 1, line1);
  FindCsvRowFields(&t.s, 0);
  const CsvRowFields* r1 = FindCsvRowFields(&t.s, 1);
  FindCsvRowFields(&t.s, 0);
  if (!r1 || r1->fieldCount < 3 || r1->starts.size() < 3 || r1->lengths.size() < 3) {
    failure = "    [7h fail] *r1Entry pointer resolution failed";
    return false;
  }
  std::string cells[3];
  for (int i = 0; i < 3; ++i) {
    const int64_t start = r1->starts[size_t(i)] - 1, length = r1->lengths[size_t(i)];
    if (start >= 0 && start + length <= int64_t(line1.size()))
      cells[i] = Utf16ToUtf8(line1.substr(size_t(start), size_t(length)));
  }
  if (cells[0] == "Books" && cells[1] == "24018" && cells[2] == "1206420.75") return true;
  failure = "    [7h fail] Corrupted cell spans: got [" + cells[0] + "][" + cells[1] + "][" + cells[2] +
            "], expected [Books][24018][1206420.75]";
  return false;
}

void LexerCase(SqlCheck::Run& run) {
  CliPrintLine("--- [Case 07: SQL Lexer Tokenization & Highlighting Accuracy] ---");
  InitSqlWordTables();
  bool ok = true;
  auto fail = [&](const std::string& line) {
    CliPrintLine(line);
    ok = false;
  };
  std::vector<SqlToken> tokens;
  const std::u16string a = u"SELECT name, COUNT(id), 'abc', 123.45 FROM tab1 WHERE id >= 10 -- comment";
  TokenizeSql(a, tokens);
  const bool found[] = {HasToken(a, tokens, u"SELECT", kSqlTokenKeyword, true), HasToken(a, tokens, u"COUNT", kSqlTokenFunction),
                        HasToken(a, tokens, u"'abc'", kSqlTokenQuoted),        HasToken(a, tokens, u"123.45", kSqlTokenNumber),
                        HasToken(a, tokens, u"FROM", kSqlTokenKeyword),        HasToken(a, tokens, u"WHERE", kSqlTokenKeyword),
                        HasToken(a, tokens, u">=", kSqlTokenOperator),         HasToken(a, tokens, u"-- comment", kSqlTokenComment)};
  bool all = true;
  for (bool f : found) all = all && f;
  if (!all)
    fail("    [7a fail] Token match mismatch in test query. S=" + N(found[0]) + " C=" + N(found[1]) + " St=" + N(found[2]) +
         " N=" + N(found[3]) + " F=" + N(found[4]) + " W=" + N(found[5]) + " O=" + N(found[6]) + " Co=" + N(found[7]));
  const std::u16string b = u"SELECT \u0438\u043c\u044f, SUM(\u0441\u0443\u043c) FROM \u0442\u0430\u0431";
  TokenizeSql(b, tokens);
  if (!HasToken(b, tokens, u"SELECT", kSqlTokenKeyword) || !HasToken(b, tokens, u"SUM", kSqlTokenFunction) ||
      !HasToken(b, tokens, u"FROM", kSqlTokenKeyword))
    fail("    [7b fail] Cyrillic query tokenization failed");
  const std::u16string c =
      u"SELECT \"\u041d\u0430\u0437\u0432\u0430\u043d\u0438\u0435\" FROM tab1 WHERE \"\u0421\u0442\u0430\u0442\u0443\u0441\" "
      u"= '\u0410\u043a\u0442\u0438\u0432\u0435\u043d'";
  TokenizeSql(c, tokens);
  const bool s1 = HasSpan(tokens, 7, 10, kSqlTokenQuoted), s2 = HasSpan(tokens, 34, 8, kSqlTokenQuoted),
             s3 = HasSpan(tokens, 45, 9, kSqlTokenQuoted);
  if (!s1 || !s2 || !s3)
    fail("    [7c fail] Cyrillic exact token bounds mismatch: S1=" + N(s1) + " S2=" + N(s2) + " L=" + N(s3));
  {
    Scratch t({"id,name", "1,test"});
    int64_t p = 0, l = 0;
    ApplyInPlaceSqlFilter(&t.s, u"SELECT \u041d\u0435\u0438\u0437\u0432\u0435\u0441\u0442\u043d\u043e FROM tab1", &p, &l);
    if (p != 8 || l != 10) fail("    [7d fail] Cyrillic error pos=" + N(p) + " len=" + N(l) + " expected 8, 10");
  }
  if (!SqlTokenColor(kSqlTokenKeyword, AppConfig.Theme) || !SqlTokenColor(kSqlTokenFunction, AppConfig.Theme))
    fail("    [7e fail] Theme token colors returned 0");
  if (Ui::HasGuiContext() && Ui::IsGadget(SqlBarGadgets::kField)) {
    ApplySqlBarTheme();
    const std::u16string before = Ui::GetGadgetText(SqlBarGadgets::kField);
    Ui::SetGadgetText(SqlBarGadgets::kField, u"");
    RecolorSqlBar(SqlBarGadgets::kField);
    const int got = Ui::EditorColorAt(SqlBarGadgets::kField, 0);
    const int expected = int(AppConfig.Theme.CommandPaletteInputTextColor);
    Ui::SetGadgetText(SqlBarGadgets::kField, before);
    RecolorSqlBar(SqlBarGadgets::kField);
    if (got != expected)
      fail("    [7f fail] Default char format color mismatch (got " + Hex(got) + ", expected " + Hex(expected) + ")");
  }
  std::string failure;
  if (!EngineQueries(failure)) fail(failure);
  if (!RowCacheKeepsEntries(failure)) fail(failure);
  run.Verdict(ok, "  [PASS] SQL Lexer tokenization, theming, nested queries, and CsvRowCache pointer isolation verified.",
              "  [FAIL] SQL Lexer tokenization verification failed.");
}

}  // namespace

int RunSqlQueryUxTests(std::string* details) {
  SqlCheck::Run run;
  run.Begin("qv_sql_ux_test_", " Quorvex P2-08a SQL Query UX Test Suite");
  HistoryCase(run);
  SavedCase(run);
  FuzzyCase(run);
  CompletionCase(run);
  ErrorPositionCase(run);
  PopupCase(run);
  LexerCase(run);
  const std::string report = run.End("test-sql-ux", " SQL UX Tests: ", 7);
  if (details) *details = report;
  return run.failed == 0 ? 1 : 0;
}
