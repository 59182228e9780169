// The SQL bar's popup candidates; see sql_completion_items.h.
#include "sql/bar/sql_completion_items.h"

#include <algorithm>
#include <unordered_map>

#include "core/document/session/editor_session.h"
#include "tabular/state/table_state.h"
#include "core/text/ascii_text.h"
#include "core/text/number_text.h"
#include "core/text/text_case.h"
#include "core/text/text_utf.h"
#include "sql/bar/sql_history.h"
#include "sql/run/sql_from_sources.h"
#include "tabular/fields/csv_cells.h"
#include "tabular/fields/csv_fields.h"
#include "tabular/grid/csv_row_fields.h"
#include "tabular/grid/csv_table_format.h"

namespace {

// Candidates are added in this order, after the columns. Entries of several words, such as "IS NOT
// NULL", are inserted as one piece.
constexpr std::u16string_view kKeywords[] = {
    u"SELECT", u"FROM",      u"WHERE",    u"ORDER BY", u"GROUP BY",    u"LIMIT", u"JOIN", u"INNER JOIN", u"LEFT JOIN",
    u"ON",     u"AND",       u"OR",       u"AS",       u"COUNT",       u"SUM",   u"AVG",  u"MIN",        u"MAX",
    u"DISTINCT", u"IS NULL", u"IS NOT NULL", u"LIKE",  u"IN",          u"ASC",   u"DESC"};

// The dot is deliberately not among these: "o.na" has to stay one word so that SqlAutocomplete can
// split it into qualifier and column.
bool EndsWord(char16_t c) {
  return c == u' ' || c == u',' || c == u'(' || c == u')' || c == u'\n' || c == u'\r' || c == u'\t';
}

// 1-based position of the first occurrence, 0 when absent.
size_t Position(std::u16string_view upper, std::u16string_view key) {
  // Counting from 1 leaves 0 free for "absent", so clause positions can be compared with a plain >
  // and a missing clause loses to any that is present.
  const size_t at = upper.find(key);
  return at == std::u16string_view::npos ? 0 : at + 1;
}

// A path without a slash is taken whole.
std::u16string FileNameOf(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  return Utf8ToUtf16(slash == std::string::npos ? path : path.substr(slash + 1));
}

// Compares pointers only and never reads through the one it is given. It separates open tabs from
// the other sessions that parsing a FROM clause can bring up.
bool IsTab(const EditorSession* s) { return std::find(G_SessionList.begin(), G_SessionList.end(), s) != G_SessionList.end(); }

// The non-empty header names of a tab (row 0), in column order. A delimited document's header
// line is read and split once (per-cell reads would scan it once per column); the grid models
// answer cell by cell.
std::vector<std::u16string> HeaderNames(EditorSession* s) {
  std::vector<std::u16string> names;
  const bool model = TableModeOf(s).JsonGridMode || TableModeOf(s).ParquetGridMode || TableModeOf(s).NdjsonGridMode;
  // The grid models have no delimited header line to split, and a session without lines has no row
  // 0 to read; both are asked column by column.
  if (model || GetSessionLineCount(s) < 1) {
    const int64_t columns = GetCsvColumnCount(s, 0);
    for (int64_t c = 0; c < columns; ++c)
      if (std::u16string name = GetCsvCellText(s, 0, c); !name.empty()) names.push_back(std::move(name));
    return names;
  }
  const std::u16string line = GetSessionLine(s, 0);
  std::vector<CsvGridField> fields;
  CsvGridLineFields(line, GetSessionDelimiter(s), fields);
  names.reserve(fields.size());
  for (const CsvGridField& f : fields)
    if (std::u16string name = CsvFieldText(line, f.start, f.length, f.quoted); !name.empty())
      names.push_back(std::move(name));
  return names;
}

void Add(std::vector<SqlCompletionItem>& items, std::u16string text, std::u16string_view kind) {
  SqlCompletionItem item;
  // The label is copied before the text is moved into insertText; the other order would leave the
  // label empty.
  item.label = text;
  item.insertText = std::move(text);
  item.kind = std::u16string(kind);
  items.push_back(std::move(item));
}

void AddTables(std::vector<SqlCompletionItem>& items) {
  int64_t n = 0;
  for (EditorSession* tab : G_SessionList) {
    // Counted before the null test, so "tab3" is the third entry of the session list even when an
    // earlier entry is null.
    ++n;
    Add(items, u"tab" + FormatIntU16(n), u"Table");
    if (tab && !tab->path.empty()) Add(items, FileNameOf(tab->path), u"Table");
  }
  Add(items, u"current", u"Table");
}

// The tables the query's FROM and JOIN name that are open tabs; with none, the active tab.
std::vector<SqlTableRef> TabReferences(std::u16string_view text, EditorSession* active) {
  std::vector<SqlTableRef> refs;
  // This local ends with the function, so references to sessions that are not open tabs are
  // dropped before the list is returned; the tabs themselves live on in the session list.
  DetachedSessions detached;
  ParseSqlFromClause(text, active, refs, detached, nullptr, nullptr, nullptr);
  std::erase_if(refs, [](const SqlTableRef& r) { return !r.session || !IsTab(r.session); });
  if (refs.empty() && active) {
    SqlTableRef only;
    only.session = active;
    refs.push_back(std::move(only));
  }
  return refs;
}

// The tab an "alias." or "table." prefix names: an alias or table of the query first, then any
// name a query may use for an open tab.
EditorSession* ResolveQualifier(std::u16string_view qualifier, std::u16string_view text, EditorSession* active) {
  DetachedSessions detached;
  std::vector<SqlTableRef> refs;
  ParseSqlFromClause(text, active, refs, detached, nullptr, nullptr, nullptr);
  // Qualifier, aliases and table names are compared in ASCII upper case, so "O." finds the alias
  // "o". Letters outside ASCII must match exactly.
  const std::u16string key = AsciiUpperCopy(qualifier);
  for (const SqlTableRef& r : refs)
    if (r.session && IsTab(r.session) && (AsciiUpperCopy(r.alias) == key || AsciiUpperCopy(r.tableName) == key))
      return r.session;
  EditorSession* s = ResolveSqlTableName(qualifier, active, nullptr, detached);
  // The general lookup may also answer with a session that is no open tab. It is refused here, as
  // the detached list that was passed along ends on return.
  return s && IsTab(s) ? s : nullptr;
}

void AddColumnsAndKeywords(std::u16string_view text, EditorSession* active, std::vector<SqlCompletionItem>& items) {
  const std::vector<SqlTableRef> refs = TabReferences(text, active);
  std::vector<std::vector<std::u16string>> names;
  // All tables are counted before the first column is added, because whether a name needs its
  // alias depends on the tables after it as well.
  std::unordered_map<std::u16string, int> seen;  // lower-case name -> occurrences over all tables
  for (const SqlTableRef& r : refs) {
    names.push_back(HeaderNames(r.session));
    for (const std::u16string& n : names.back()) ++seen[Utf16ToLower(n)];
  }
  for (size_t i = 0; i < refs.size(); ++i) {
    for (const std::u16string& n : names[i]) {
      // With "id" in both orders o and customers c, the count is 2 and the items are "o.id" and
      // "c.id". A table without an alias offers the plain name even when it is shared.
      const bool shared = seen[Utf16ToLower(n)] > 1 && !refs[i].alias.empty();
      Add(items, shared ? refs[i].alias + u"." + n : n, u"Column");
    }
  }
  for (std::u16string_view k : kKeywords) Add(items, std::u16string(k), u"Keyword");
}

}  // namespace

// Decides from the text before the caret what may follow: tables after FROM or JOIN, one table's
// columns after a dot, otherwise columns and keywords. The items are not narrowed by the typed
// word; `word` reports its text and place so that the caller can match and replace it. The query's
// tables are read from the whole text, so a FROM after the caret counts too.
void SqlAutocomplete(EditorSession* active, std::u16string_view text, int64_t caret,
                     std::vector<SqlCompletionItem>& items, SqlCompletionWord& word) {
  items.clear();
  // A caret below 1 counts as 1, and one past the end is cut back to the text's length.
  if (caret < 1) caret = 1;
  const std::u16string_view before = text.substr(0, std::min<size_t>(size_t(caret), text.size()));
  // Only ASCII letters change, one unit for one, so a position found in the upper-case copy is
  // valid in `before` as well.
  const std::u16string upper = AsciiUpperCopy(before);
  size_t start = before.size();
  while (start > 0 && !EndsWord(before[start - 1])) --start;
  word.text = std::u16string(before.substr(start));
  word.start = int64_t(start);
  word.length = int64_t(word.text.size());

  // The keys include a blank on both sides, so a keyword counts only once the blank after it has
  // been typed.
  const size_t from = Position(upper, u" FROM "), join = Position(upper, u" JOIN ");
  const size_t where = Position(upper, u" WHERE "), group = Position(upper, u" GROUP BY "),
               order = Position(upper, u" ORDER BY ");
  // A FROM or JOIN that is followed by WHERE, GROUP BY or ORDER BY no longer awaits a table name,
  // so it must stand after all three; absent ones are 0 and do not hinder it.
  auto afterClauses = [&](size_t p) { return p > 0 && p > where && p > group && p > order; };
  if (afterClauses(from) || afterClauses(join)) {
    const size_t keyword = std::max(afterClauses(from) ? from : 0, afterClauses(join) ? join : 0);
    // Both keys are 6 units long. In "SELECT * FROM ta" the key is at position 9, so the slot
    // starts at 9 - 1 + 6 = 14 and holds "ta". The key was found whole, so the start cannot pass
    // the end of the text.
    const std::u16string_view slot = TrimBlanks(before.substr(keyword - 1 + 6));
    // A blank inside the slot, as in "tab1 t", means the table is already named, and the search
    // goes on with columns and keywords. An empty slot still lists the tables.
    if (slot.find(u' ') == std::u16string_view::npos) {
      AddTables(items);
      return;
    }
  }
  // Only the part after the first dot is to be replaced: "o.na" starting at 10 becomes the word
  // "na" at 12 with length 2, and the qualifier stays in the text.
  if (const size_t dot = word.text.find(u'.'); dot != std::u16string::npos) {
    const std::u16string qualifier = word.text.substr(0, dot);
    word.text = word.text.substr(dot + 1);
    word.start += int64_t(dot) + 1;
    word.length = int64_t(word.text.size());
    if (EditorSession* tab = ResolveQualifier(qualifier, text, active))
      for (std::u16string& n : HeaderNames(tab)) Add(items, std::move(n), u"Column");
    // Leaves even when the qualifier names no tab: the list is then empty, since neither keywords
    // nor other tables' columns fit after a dot.
    return;
  }
  AddColumnsAndKeywords(text, active, items);
}

// Keeps the history's own order and repeats; entries of nothing but blanks are skipped.
void BuildSqlHistoryItems(std::vector<SqlCompletionItem>& items) {
  items.clear();
  for (const std::u16string& entry : G_SqlHistory)
    if (!TrimBlanks(entry).empty()) Add(items, entry, u"History");
}

void BuildSavedQueryItems(std::vector<SqlCompletionItem>& items) {
  items.clear();
  for (const SqlSavedQuery& saved : G_SqlSavedQueries) {
    if (saved.name.empty()) continue;
    SqlCompletionItem item;
    // The list shows name and query together, while choosing the item inserts the query alone.
    item.label = saved.name + u": " + saved.query;
    item.insertText = saved.query;
    item.kind = u"Saved";
    items.push_back(std::move(item));
  }
}
