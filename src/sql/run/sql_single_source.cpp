// The one-source rewrite and the GROUP BY text columns; see sql_single_source.h.
#include "sql/run/sql_single_source.h"

#include <algorithm>

#include "core/text/ascii_text.h"
#include "sql/run/sql_source_rewrite.h"
#include "sql/run/sql_text_scan.h"
#include "sql/run/sql_query_text.h"

namespace {

constexpr size_t npos = std::u16string_view::npos;

// Whether the text read as an integer from its start (optional sign, then digits) is not 0.
bool StartsWithNonZeroNumber(std::u16string_view text) {
  // The scan stops at the first character that is not a digit, so "2" and "-10" give true while
  // "0", "dept" and the empty text give false.
  size_t i = 0;
  if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) ++i;
  for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i) {
    if (text[i] != u'0') return true;
  }
  return false;
}

}  // namespace

bool FindSingleSourceToken(std::u16string_view query, size_t& start, size_t& end, bool* hasFrom) {
  // Offsets found in one of these texts index the others and the query itself, so all of them must
  // keep the query's length.
  const std::u16string upper = AsciiUpperCopy(BlankSqlLiterals(query));
  const std::vector<bool> quoted = QuotedMask(query);
  const std::u16string norm = NormalizeSqlWhitespace(query);
  if (hasFrom) *hasFrom = false;
  for (size_t from = upper.find(u" FROM "); from != npos; from = upper.find(u" FROM ", from + 1)) {
    if (hasFrom) *hasFrom = true;
    // In "SELECT a FROM t WHERE x" the match is at 8, so the token starts at 14 and ends at 15.
    size_t p = from + 6;
    while (p < norm.size() && norm[p] == u' ') ++p;
    if (p < norm.size() && norm[p] == u'(') continue;  // a subquery: its own FROM names the table
    size_t q = p;
    int depth = 0;
    for (; q < norm.size(); ++q) {
      // A space or parenthesis inside quotes does not end the token, so a quoted path with blanks
      // stays whole.
      if (quoted[q]) continue;
      if (norm[q] == u'(') {
        // Blanks inside a call's parentheses belong to the token: a table function is taken with
        // its whole argument list.
        ++depth;
      } else if (norm[q] == u')') {
        if (depth == 0) break;  // the end of the subquery this FROM stands in
        --depth;
      } else if (norm[q] == u' ' && depth == 0) {
        break;
      }
    }
    if (q == p) continue;
    start = p;
    end = q;
    return true;
  }
  return false;
}

std::u16string RewriteSqlSources(std::u16string_view query, std::u16string_view path, std::u16string_view delimiter,
                                 bool header, const std::vector<std::u16string>& textColumns, SqlSourceKind kind) {
  SqlTableRef source;
  source.filePath = std::u16string(path);
  source.delimiter = std::u16string(delimiter);
  source.textColumns = textColumns;
  source.kind = kind;
  // With "1" the text columns are first matched against the file's header; with "0" they are
  // passed on as given.
  const std::u16string expr = BuildSqlSourceExprWithHeader(source, header ? u"1" : u"0");

  size_t start = 0, end = 0;
  bool hasFrom = false;
  // Only the token is replaced, so an alias after it stays in place and names the reader.
  if (FindSingleSourceToken(query, start, end, &hasFrom)) {
    std::u16string out(query.substr(0, start));
    out += expr;
    out += query.substr(end);
    return out;
  }
  // Adding a second FROM here would break a query that already has one.
  if (hasFrom) return std::u16string(query);  // reads no table (FROM (SELECT 1) s)

  const std::u16string upper = AsciiUpperCopy(BlankSqlLiterals(query));
  // A clause that is absent gives npos, which leaves the minimum alone. "SELECT count(*) LIMIT 5"
  // gives 15, so the source goes between "count(*)" and "LIMIT 5".
  size_t insert = query.size();
  for (std::u16string_view clause : {u" WHERE ", u" GROUP BY ", u" ORDER BY ", u" LIMIT "}) {
    insert = std::min(insert, FindSqlPhrase(upper, clause));
  }
  std::u16string out(TrimBlanks(query.substr(0, insert)));
  out += u" FROM ";
  out += expr;
  const std::u16string_view rest = TrimBlanks(query.substr(insert));
  if (!rest.empty()) {
    out += u' ';
    out += rest;
  }
  return out;
}

void CollectGroupByColumns(std::u16string_view query, std::vector<std::u16string>& columns) {
  columns.clear();
  const std::u16string upper = AsciiUpperCopy(BlankSqlLiterals(query));
  size_t keyword = 0;
  const size_t groupBy = FindSqlPhrase(upper, u"GROUP BY", 0, &keyword);
  if (groupBy == npos) return;
  // The length comes from the match itself, not from a fixed count of characters.
  const size_t start = groupBy + keyword;
  size_t end = upper.size();
  // The search begins after GROUP BY, so an earlier ORDER BY, as in a window function, cannot cut
  // the list short.
  for (std::u16string_view word : {u"HAVING", u"ORDER BY", u"LIMIT"}) end = std::min(end, FindSqlPhrase(upper, word, start));
  const std::u16string_view clause = TrimBlanks(query.substr(start, end - start));
  if (clause.empty()) return;
  std::vector<std::u16string> items;
  SplitSqlListTopLevel(clause, items);
  for (const std::u16string& item : items) {
    const std::u16string name = UnquoteSqlName(item);
    // A call such as lower(name) is no column of the file. An alias still passes here;
    // HeaderTextColumns drops it when the header lacks it.
    if (name.empty() || name.find_first_of(u"()") != std::u16string::npos) continue;
    if (StartsWithNonZeroNumber(name)) continue;
    columns.push_back(name);
  }
}
