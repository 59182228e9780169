// Building the tabular diff query; see tabular_diff_sql.h.
#include "sql/diff/tabular_diff_sql.h"

#include <algorithm>

#include "core/text/ascii_text.h"
#include "core/text/sql_literal.h"
#include "sql/engine/duckdb_csv_read.h"

namespace {

// Builds the text of one SQL query that compares two tables, and runs nothing itself. The key text
// is split first, because an empty key list ends the build. Conditions and output columns are then
// assembled as strings around the aliases a (left) and b (right), which the two sources receive in
// the final FROM and JOIN. The presence names tie these parts together: each source selects its
// name as a constant true, and the status CASE tests it for NULL.
constexpr std::u16string_view kLeftPresence = u"__qv_l";
constexpr std::u16string_view kRightPresence = u"__qv_r";

// Exact, case-sensitive match by linear scan.
bool Contains(const std::vector<std::u16string>& list, std::u16string_view name) {
  return std::find(list.begin(), list.end(), name) != list.end();
}

// Every value is read as text, as the keyed row matching compares them: a column of numbers on
// one side and "n/a" on the other must not fail the query, and keys 007 and 7 stay apart. The
// presence column tells the sides of a row apart even where its keys are empty.
std::u16string DiffSource(std::u16string_view path, std::u16string_view delimiter, int header,
                          std::u16string_view presence) {
  const std::u16string lower = AsciiLowerCopy(path);
  const std::u16string literal = DuckDbPathLiteral(path);
  // The size test must come first: for a shorter path, size() - 8 would wrap around. Only the
  // lowered copy is tested; the literal keeps the path's own case.
  if (lower.size() >= 8 && lower.compare(lower.size() - 8, 8, u".parquet") == 0) {
    return u"(SELECT COLUMNS(*)::VARCHAR, true AS " + std::u16string(presence) + u" FROM read_parquet('" + literal +
           u"'))";
  }
  std::u16string delim;
  if (delimiter == u"\t") {
    delim = u"delim='\\t', ";  // the engine's escape, not a TAB character
  } else if (delimiter != u",") {
    // A comma adds no delim option, which leaves the separator to auto_detect.
    delim = u"delim='" + SqlSingleQuotedBody(delimiter) + u"', ";
  }
  return u"(SELECT *, true AS " + std::u16string(presence) + u" FROM read_csv('" + literal + u"', " + delim +
         u"auto_detect=true, " + kDuckDbCsvPaddingOption16 + u", " + kDuckDbCsvBufferOption16 + u", header=" +
         (header ? u"1" : u"0") + u", all_varchar=true))";
}

std::vector<std::u16string> SplitKeys(std::u16string_view keyText) {
  std::vector<std::u16string> keys;
  size_t start = 0;
  // The bound is <= so that empty text still gets one pass. After the last piece, start is size()
  // + 1 and the loop ends. " id,,name " gives "id" and "name".
  while (start <= keyText.size()) {
    size_t comma = keyText.find(u',', start);
    if (comma == std::u16string_view::npos) comma = keyText.size();
    const std::u16string_view key = TrimBlanks(keyText.substr(start, comma - start));
    if (!key.empty()) keys.emplace_back(key);
    start = comma + 1;
  }
  return keys;
}

std::u16string Join(const std::vector<std::u16string>& pieces, std::u16string_view separator) {
  std::u16string out;
  for (size_t i = 0; i < pieces.size(); ++i) {
    if (i > 0) out += separator;
    out += pieces[i];
  }
  return out;
}

}  // namespace

std::u16string BuildTabularDiffSql(std::u16string_view leftPath, std::u16string_view rightPath,
                                   std::u16string_view keyText, const std::vector<std::u16string>& leftColumns,
                                   const std::vector<std::u16string>& rightColumns,
                                   std::u16string_view leftDelimiter, std::u16string_view rightDelimiter,
                                   int leftHeader, int rightHeader) {
  const std::vector<std::u16string> keys = SplitKeys(keyText);
  if (keys.empty()) return u"";
  auto q = [](std::u16string_view name) { return SqlQuotedIdentifier(name); };

  std::vector<std::u16string> joinParts;
  // A plain = yields NULL when both keys are NULL, so such rows would not pair.
  for (const std::u16string& k : keys) joinParts.push_back(u"a." + q(k) + u" IS NOT DISTINCT FROM b." + q(k));

  std::vector<std::u16string> changedParts;
  for (const std::u16string& c : leftColumns) {
    if (Contains(keys, c) || !Contains(rightColumns, c)) continue;
    // NULL against a value counts as a change, NULL against NULL does not. As text, 7 and 07
    // differ.
    changedParts.push_back(u"(a." + q(c) + u" IS DISTINCT FROM b." + q(c) + u")");
  }

  // Presence is tested before the values: a row found on one side has NULL in every column of the
  // other, so it would otherwise often be labelled CHANGED.
  std::u16string select = u"CASE \n  WHEN a." + std::u16string(kLeftPresence) + u" IS NULL THEN 'ADDED'\n  WHEN b." +
                          std::u16string(kRightPresence) + u" IS NULL THEN 'REMOVED'\n";
  // Without a compared column, an empty WHEN would be invalid SQL.
  if (!changedParts.empty()) select += u"  WHEN " + Join(changedParts, u" OR ") + u" THEN 'CHANGED'\n";
  select += u"  ELSE 'UNCHANGED'\nEND AS _diff_status";

  const std::u16string next = u", \n  ";
  for (const std::u16string& k : keys) select += next + u"COALESCE(a." + q(k) + u", b." + q(k) + u") AS " + q(k);
  for (const std::u16string& c : leftColumns) {
    if (Contains(keys, c)) continue;
    // With key id, left columns id, name, qty and right columns id, name, city, the output is
    // _diff_status, id, orig_name, new_name, orig_qty, new_city.
    select += next + u"a." + q(c) + u" AS " + q(u"orig_" + c);
    if (Contains(rightColumns, c)) select += u", b." + q(c) + u" AS " + q(u"new_" + c);
  }
  for (const std::u16string& c : rightColumns) {
    if (Contains(keys, c) || Contains(leftColumns, c)) continue;
    select += next + u"b." + q(c) + u" AS " + q(u"new_" + c);
  }

  return u"SELECT " + select + u"\r\nFROM " + DiffSource(leftPath, leftDelimiter, leftHeader, kLeftPresence) + u" a\r\nFULL OUTER JOIN " +
         DiffSource(rightPath, rightDelimiter, rightHeader, kRightPresence) + u" b\r\nON " + Join(joinParts, u" AND ") + u";";
}
