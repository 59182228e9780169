// The SQL bar's routing test; see sql_bar_routing.h.
#include "sql/bar/sql_bar_routing.h"

#include <string>

#include "core/text/text_case.h"
#include "sql/run/sql_text_scan.h"

namespace {

// Whole words that need the engine. OR, NOT, BETWEEN, OFFSET and EXISTS are refused by the
// in-place filter, so a query using them runs on the engine instead of failing.
constexpr std::u16string_view kEngineWords[] = {u"HAVING", u"DISTINCT", u"JOIN",   u"UNION",  u"CASE",  u"WHEN",
                                                u"OR",     u"NOT",      u"BETWEEN", u"OFFSET", u"EXISTS"};

// Functions whose call needs the engine, in the order they are tried.
constexpr std::u16string_view kEngineCalls[] = {
    u"COUNT",  u"SUM",        u"AVG",          u"MIN",         u"MAX",         u"ROUND",   u"ABS",
    u"CEIL",   u"CEILING",    u"FLOOR",        u"SQRT",        u"POWER",       u"LOWER",   u"UPPER",
    u"TRIM",   u"LTRIM",      u"RTRIM",        u"LENGTH",      u"LEN",         u"SUBSTR",  u"SUBSTRING",
    u"CONCAT", u"REPLACE",    u"LEFT",         u"RIGHT",       u"POSITION",    u"STRPOS",  u"SPLIT_PART",
    u"CONTAINS", u"STARTS_WITH", u"ENDS_WITH", u"REGEXP_MATCHES", u"REGEXP_REPLACE", u"REGEXP_EXTRACT",
    u"COALESCE", u"NULLIF",   u"IFNULL",       u"NVL",         u"CAST",        u"STRPTIME", u"STRFTIME",
    u"DATE_TRUNC", u"DATE_PART", u"EXTRACT",   u"DATE"};

bool IsSpace(char16_t c) { return c == u' '; }
bool IsWordChar(char16_t c) { return (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'_'; }

// The in-place filter reads "IS NOT NULL" itself: that NOT is blanked before the word test.
void BlankIsNotNull(std::u16string& text) {
  for (size_t at = text.find(u"NOT"); at != std::u16string::npos; at = text.find(u"NOT", at + 3)) {
    size_t before = at;
    while (before > 0 && IsSpace(text[before - 1])) --before;
    size_t after = at + 3;
    while (after < text.size() && IsSpace(text[after])) ++after;
    const bool isBefore = before >= 2 && before < at && text.compare(before - 2, 2, u"IS") == 0 &&
                          (before == 2 || !IsWordChar(text[before - 3]));
    const bool nullAfter = after > at + 3 && text.compare(after, 4, u"NULL") == 0 &&
                           (after + 4 == text.size() || !IsWordChar(text[after + 4]));
    if (isBefore && nullAfter) text.replace(at, 3, u"   ");
  }
}

}  // namespace

int SqlNeedsAnalyticalEngine(std::u16string_view query) {
  std::u16string text = BlankSqlLiterals(BlankSqlComments(query));  // a comment's words count for nothing
  size_t b = 0, e = text.size();
  while (b < e && IsSpace(text[b])) ++b;
  while (e > b && IsSpace(text[e - 1])) --e;
  if (b == e) return 0;
  std::u16string upper = Utf16ToUpper(std::u16string_view(text).substr(b, e - b));
  if (upper.find(u"GROUP BY") != std::u16string::npos) return 1;
  BlankIsNotNull(upper);
  for (std::u16string_view word : kEngineWords)
    if (ContainsSqlWord(upper, word)) return 1;
  for (std::u16string_view name : kEngineCalls)
    if (ContainsSqlCall(upper, name)) return 1;
  return 0;
}
