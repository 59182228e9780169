// The SQL filter fuzz target; see sql_filter_fuzz.h.
#include "selfcheck/sqlbar/sql_filter_fuzz.h"

#include <memory>

#include "core/buffer/piece_table.h"
#include "core/document/session/editor_session.h"
#include "tabular/state/table_state.h"
#include "core/text/text_utf.h"
#include "sql/filter/inplace_sql_filter.h"
#include "search/text/like_pattern.h"
#include "selfcheck/fuzz/fuzz_random.h"
#include "tabular/filter/csv_filter_pattern.h"
#include "selfcheck/fuzz/fuzz_target.h"

namespace {

// The private table: never in the session list, so no tab or window shows it.
std::unique_ptr<EditorSession> g_table;

// Builds the table on the first call and hands out the same session afterwards, so inputs share
// one table and g_table keeps ownership. The rows count up with k: k = 3 gives
// "3,User_3,30,Active,2026-08-15".
EditorSession* Table() {
  if (g_table) return g_table.get();
  g_table = std::make_unique<EditorSession>();
  EditorSession* s = g_table.get();
  Document_Core::Reset(s->text);
  TableModeOf(s).CsvTableMode = 1;
  TableModeOf(s).CsvGridView = 1;
  TableModeOf(s).CsvDelimiter = u",";
  std::u16string text = u"id,name,value,status,created_at\n";
  for (int k = 1; k <= 5; ++k) {
    const std::u16string n = Utf8ToUtf16(std::to_string(k));
    text += n + u",User_" + n + u"," + Utf8ToUtf16(std::to_string(10 * k)) + u",Active,2026-08-15\n";
  }
  Document_Core::InsertText(s->text, 0, text);
  return s;
}

std::string Number(int64_t n) { return std::to_string(n); }

}  // namespace

std::string GenerateSqlFilterFuzzInput() {
  static const char* const kProjections[] = {"*", "id, name, value", "status, created_at", "value"};
  static const char* const kColumns[] = {"id", "name", "value", "status", "created_at"};
  static const char* const kOperators[] = {"=", "!=", ">", "<", ">=", "<=", "LIKE", "FUZZY"};
  // The draws index the tables directly, so a table and the bound of its draw must change
  // together: four projections go with FuzzR(3), eight operators with FuzzR(7).
  std::string query = std::string("SELECT ") + kProjections[FuzzR(3)];
  if (FuzzR(20) == 0) query = "SELECT missing_col, value";
  if (FuzzR(1) == 0) {
    query += " WHERE ";
    const int64_t conditions = FuzzR(2) + 1;
    for (int64_t i = 0; i < conditions; ++i) {
      if (i) query += FuzzR(1) == 1 ? " AND " : " OR ";
      std::string column = kColumns[FuzzR(4)];
      if (FuzzR(20) == 0) column = "missing_col";
      const std::string op = kOperators[FuzzR(7)];
      std::string value;
      if (op == "LIKE") {
        // The table holds only User_1 to User_5, so larger numbers give patterns that match no
        // name.
        value = "'%User_" + Number(FuzzR(50)) + "%'";
      } else if (op == "FUZZY") {
        value = "'User_10'";
      } else {
        value = Number(FuzzR(500));
        if (FuzzR(1) == 1) value = "'" + Utf16ToUtf8(RandomAlnumText(8)) + "'";
      }
      // Replaces whatever value was drawn with a literal that never closes, so clauses added later
      // fall inside it, as in "id = 'unclosed_string LIMIT 5".
      if (FuzzR(15) == 0) value = "'unclosed_string";
      query += column + " " + op + " " + value;
    }
  }
  if (FuzzR(2) == 0) query += std::string(" ORDER BY value") + (FuzzR(1) == 1 ? " DESC" : " ASC");
  // Subtracting 10 lets the limit be negative or zero as well as larger than the five rows.
  if (FuzzR(2) == 0) query += " LIMIT " + Number(FuzzR(100) - 10);
  return query;
}

// The filter's error text is dropped because a refused statement is a normal outcome here; only a
// row map that outlives the clear is reported.
std::string RunSqlFilterFuzzInput(std::string_view input) {
  EditorSession* s = Table();
  const std::u16string query = Utf8ToUtf16(input);
  (void)ApplyInPlaceSqlFilter(s, query, nullptr, nullptr);
  if (G_InPlaceSqlViewSlots.clearRowMap) G_InPlaceSqlViewSlots.clearRowMap(s);
  if (InPlaceSqlRowMapActive(s)) return "the row map stayed after it was cleared";
  std::u16string pattern;
  int64_t flags = 0;
  (void)CsvFilterParsePattern(query, &pattern, &flags);
  (void)MatchLikePattern(u"sample_text_for_like", u"*sample*");
  return {};
}

void RegisterSqlFilterFuzzTarget() {
  FuzzTargetHooks hooks;
  hooks.setUp = [] { Table(); };
  hooks.generate = GenerateSqlFilterFuzzInput;
  hooks.run = RunSqlFilterFuzzInput;
  // Some tokens, such as " IN (", " IS NOT NULL", "<>" and ";", never come from the generator, so
  // only the dictionary brings them in.
  hooks.dictionary = {"SELECT ", " WHERE ", " AND ", " OR ", " ORDER BY ", " LIMIT ", " DESC", "'", "\"",
                      " LIKE ", " IN (", " IS NOT NULL", "<>", ";", "%", "missing_col"};
  FuzzRegisterTarget("sql", std::move(hooks));
}
