// Join keys read as text and table references rewritten into engine sources; see
// sql_source_rewrite.h.
#include "sql/run/sql_source_rewrite.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "core/text/ascii_text.h"
#include "core/text/sql_literal.h"
#include "core/text/encodings/text_decoding.h"
#include "core/text/text_utf.h"
#include "sql/engine/duckdb_csv_read.h"
#include "sql/run/sql_text_scan.h"
#include "sql/run/sql_query_text.h"
#include "platform/os/files/regular_open.h"
#include "tabular/fields/csv_fields.h"
#include "tabular/join/csv_join_lines.h"

namespace {

constexpr size_t npos = std::u16string_view::npos;

// Characters that continue a name: a match must not end or begin inside one.
bool IsNameChar(char16_t c) {
  return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'_' ||
         c >= 0x80;
}

// Where a join condition that starts at `from` ends: before the next clause or join.
size_t ConditionEnd(std::u16string_view upper, size_t from) {
  // The join kinds end a condition too: in "ON a.id = b.id LEFT JOIN c" the condition is
  // "a.id = b.id", not "a.id = b.id LEFT".
  static constexpr std::u16string_view kEnds[] = {u" JOIN ",  u" WHERE ", u" GROUP BY ", u" ORDER BY ",
                                                  u" LIMIT ", u" INNER ", u" LEFT ",     u" RIGHT ",
                                                  u" FULL ",  u" CROSS "};
  size_t end = upper.size();
  for (std::u16string_view marker : kEnds) end = std::min(end, FindSqlPhrase(upper, marker, from));
  return end;
}

// The condition's parts between the word AND (any letter case). Only the whole word splits: a
// column such as brand_id must stay whole.
std::vector<std::u16string_view> SplitAtAnd(std::u16string_view condition) {
  std::vector<std::u16string_view> parts;
  size_t partStart = 0;
  for (size_t p = AsciiFindIgnoreCase(condition, u"AND"); p != npos; p = AsciiFindIgnoreCase(condition, u"AND", p + 1)) {
    const bool wordStart = p == 0 || !IsNameChar(condition[p - 1]);
    const bool wordEnd = p + 3 >= condition.size() || !IsNameChar(condition[p + 3]);
    if (!wordStart || !wordEnd) continue;
    parts.push_back(condition.substr(partStart, p - partStart));
    partStart = p + 3;
  }
  parts.push_back(condition.substr(partStart));
  return parts;
}

std::u16string_view WithoutDoubleQuotes(std::u16string_view name) {
  if (name.size() > 1 && name.front() == u'"' && name.back() == u'"') return name.substr(1, name.size() - 2);
  return name;
}

void AddKeyColumn(std::u16string_view side, std::vector<SqlTableRef>& tables) {
  side = TrimBlanks(side);
  std::u16string_view qualifier;
  std::u16string_view column = side;
  if (const size_t dot = side.find(u'.'); dot != npos) {
    qualifier = WithoutDoubleQuotes(TrimBlanks(side.substr(0, dot)));
    column = TrimBlanks(side.substr(dot + 1));
  }
  AddSqlTextColumn(qualifier, WithoutDoubleQuotes(column), tables);
}

// Length of pattern `kind` (1 to 6) for table at text[at..], the keyword already matched, or 0.
size_t MatchReference(std::u16string_view text, size_t at, int kind, const SqlTableRef& table) {
  std::u16string pattern;
  if (kind <= 3) {
    pattern = u"\"" + table.tableName + u"\"";
  } else {
    pattern = table.tableName;
  }
  const bool withAlias = kind == 1 || kind == 2 || kind == 4 || kind == 5;
  if (withAlias && table.alias.empty()) return 0;
  if (kind == 1 || kind == 4) pattern += u" AS " + table.alias;
  if (kind == 2 || kind == 5) pattern += u" " + table.alias;
  if (table.tableName.empty() || text.size() - at < pattern.size()) return 0;
  if (!AsciiEqualIgnoreCase(text.substr(at, pattern.size()), pattern)) return 0;
  const size_t end = at + pattern.size();
  if (IsNameChar(pattern.back()) && end < text.size() && IsNameChar(text[end])) return 0;
  return pattern.size();
}

// The columns to read as text that the file's header has, in the header's spelling: the engine
// refuses a types entry for a column the file lacks, and a GROUP BY or join column can be an
// alias or belong to another table. A file whose header cannot be read keeps the list as given.
// The first line of a UTF-8 file from its first few KiB (the usual header): the line reader reads
// and decodes a whole block of a MiB first, on the thread that waits for the query. False when the
// line is not within them, the file has a mark of another encoding or the bytes are not UTF-8:
// the line reader answers those.
bool ReadShortUtf8FirstLine(const std::string& path, std::u16string& line) {
  const int fd = Platform_Files::OpenRegularForRead(path);
  if (fd < 0) return false;
  char bytes[16384];
  ssize_t got;
  do got = pread(fd, bytes, sizeof bytes, 0);
  while (got < 0 && errno == EINTR);
  ::close(fd);
  if (got < 2) return false;
  const auto* u = reinterpret_cast<const unsigned char*>(bytes);
  if ((u[0] == 0xFF && u[1] == 0xFE) || (u[0] == 0xFE && u[1] == 0xFF) || u[0] == 0) return false;
  const size_t from = got >= 3 && u[0] == 0xEF && u[1] == 0xBB && u[2] == 0xBF ? 3 : 0;
  const void* lf = std::memchr(bytes + from, '\n', size_t(got) - from);
  if (!lf) return false;
  const size_t length = size_t(static_cast<const char*>(lf) - bytes) - from;
  if (!IsValidUtf8Buffer(u + from, int64_t(length))) return false;
  line = Utf8ToUtf16(std::string_view(bytes + from, length));
  return true;
}

std::vector<std::u16string> HeaderTextColumns(const SqlTableRef& table) {
  if (table.textColumns.empty()) return table.textColumns;
  const std::string path = Utf16ToUtf8(table.filePath);
  std::u16string shortHeader;
  CsvTextLineReader reader;
  std::u16string_view header;
  constexpr int64_t kHeaderUnits = int64_t(1) << 20;
  if (ReadShortUtf8FirstLine(path, shortHeader)) {
    header = shortHeader;
  } else if (!reader.Open(path) || !reader.Next(header, kHeaderUnits)) {
    return table.textColumns;
  }
  if (!header.empty() && header.back() == u'\r') header.remove_suffix(1);
  std::vector<std::u16string> names;
  CsvSplitLine(header, table.delimiter.empty() ? u"," : std::u16string_view(table.delimiter), names);
  std::vector<std::u16string> kept;
  for (const std::u16string& column : table.textColumns) {
    for (const std::u16string& name : names) {
      if (AsciiEqualIgnoreCase(name, column)) {
        kept.push_back(name);
        break;
      }
    }
  }
  return kept;
}

}  // namespace

void AddSqlTextColumn(std::u16string_view qualifier, std::u16string_view column, std::vector<SqlTableRef>& tables) {
  if (column.empty()) return;
  for (SqlTableRef& table : tables) {
    const bool matches = qualifier.empty() || AsciiEqualIgnoreCase(qualifier, table.alias) ||
                         AsciiEqualIgnoreCase(qualifier, table.tableName);
    if (!matches) continue;
    const bool known = std::any_of(table.textColumns.begin(), table.textColumns.end(),
                                   [column](const std::u16string& c) { return AsciiEqualIgnoreCase(c, column); });
    if (!known) table.textColumns.emplace_back(column);
  }
}

void CollectJoinKeyColumns(std::u16string_view query, std::vector<SqlTableRef>& tables) {
  // Keywords are looked for with the literals blanked: " ON " inside a string is no condition.
  const std::u16string upper = AsciiUpperCopy(BlankSqlLiterals(query));
  for (size_t on = upper.find(u" ON "); on != npos;) {
    const size_t start = on + 4;
    const size_t end = ConditionEnd(upper, start);
    for (std::u16string_view part : SplitAtAnd(query.substr(start, end - start))) {
      part = TrimBlanks(part);
      const size_t eq = part.find(u'=');
      if (eq == npos) continue;
      AddKeyColumn(part.substr(0, eq), tables);
      AddKeyColumn(part.substr(eq + 1), tables);
    }
    on = end < upper.size() ? upper.find(u" ON ", end) : npos;
  }
}

std::u16string BuildReadCsvTypesClause(const std::vector<std::u16string>& columns) {
  if (columns.empty()) return u"";
  std::u16string clause = u"types={";
  for (size_t i = 0; i < columns.size(); ++i) {
    if (i > 0) clause += u", ";
    clause += u"'" + SqlSingleQuotedBody(columns[i]) + u"': 'VARCHAR'";
  }
  return clause + u"}";
}

std::u16string BuildSqlSourceExpr(const SqlTableRef& table) { return BuildSqlSourceExprWithHeader(table, u"true"); }

std::u16string BuildSqlSourceExprWithHeader(const SqlTableRef& table, std::u16string_view headerValue) {
  const std::u16string path = DuckDbPathLiteral(table.filePath);
  if (table.kind == SqlSourceKind::Parquet) return u"read_parquet('" + path + u"')";
  if (table.kind == SqlSourceKind::Ndjson) return u"read_json('" + path + u"', format='newline_delimited')";
  std::u16string expr = u"read_csv('" + path + u"', auto_detect=true, " + kDuckDbCsvPaddingOption16 +
                        u", header=";
  expr += headerValue;
  if (!table.delimiter.empty() && table.delimiter != u",") expr += u", delim='" + SqlSingleQuotedBody(table.delimiter) + u"'";
  const bool hasHeader = headerValue == u"true" || headerValue == u"1";
  const std::u16string types = BuildReadCsvTypesClause(hasHeader ? HeaderTextColumns(table) : table.textColumns);
  if (!types.empty()) expr += u", " + types;
  return expr + u")";
}

std::u16string RewriteFromJoinSources(std::u16string_view query, const std::vector<SqlTableRef>& tables) {
  // One pass over the original text, so nothing inside a source expression already put in (a
  // path such as "/data/from orders.csv") is ever taken for a table reference. At each keyword
  // the fuller patterns are tried for every table before the shorter ones, so "JOIN t b" goes
  // to the table aliased b even when an earlier table t has another alias.
  std::vector<std::u16string> sources;
  sources.reserve(tables.size());
  for (const SqlTableRef& table : tables) sources.push_back(BuildSqlSourceExpr(table));

  // A keyword inside a literal is text: "WHERE note = 'from orders'" keeps its string.
  // Line breaks between the words count as spaces, as the FROM parser reads them.
  const std::u16string blank = BlankSqlLiterals(query);
  const std::u16string norm = NormalizeSqlWhitespace(query);
  std::u16string out;
  out.reserve(query.size() + 128 * tables.size());
  size_t i = 0;
  while (i < query.size()) {
    const bool keywordStart = i == 0 || !IsNameChar(query[i - 1]);
    std::u16string_view keyword;
    if (keywordStart && query.size() - i > 5 && blank[i + 4] == u' ') {
      const std::u16string_view word = std::u16string_view(blank).substr(i, 4);
      if (AsciiEqualIgnoreCase(word, u"FROM")) keyword = u"FROM";
      if (AsciiEqualIgnoreCase(word, u"JOIN")) keyword = u"JOIN";
    }
    size_t matched = 0;
    size_t which = 0;
    for (int kind = 1; !keyword.empty() && kind <= 6 && matched == 0; ++kind) {
      for (size_t t = 0; t < tables.size() && matched == 0; ++t) {
        matched = MatchReference(norm, i + 5, kind, tables[t]);
        which = t;
      }
    }
    if (matched == 0) {
      out += query[i++];
      continue;
    }
    out += keyword;
    out += u' ';
    out += sources[which];
    if (!tables[which].alias.empty()) {
      out += u" AS ";
      out += tables[which].alias;
    }
    i += 5 + matched;
  }
  return out;
}
