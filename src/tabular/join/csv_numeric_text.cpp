/*
 * Decides whether text is a number, under two separate grammars. IsNumericText scans a single
 * value by hand, while the tally leaves each value to CsvScan::MatchNumber. CsvColumnIsNumeric
 * feeds the tally with the keys of a side, one line at a time.
 */
#include "tabular/join/csv_numeric_text.h"

#include "tabular/fields/csv_fields.h"
#include "tabular/fields/csv_scan.h"
#include "tabular/join/csv_join_lines.h"
#include "tabular/join/csv_side_key.h"

namespace {

std::u16string_view TrimSpaces(std::u16string_view t) {
  while (!t.empty() && t.front() == u' ') t.remove_prefix(1);
  while (!t.empty() && t.back() == u' ') t.remove_suffix(1);
  return t;
}

}  // namespace

bool IsNumericText(std::u16string_view text) {
  const std::u16string_view t = TrimSpaces(text);
  bool digit = false, point = false;
  for (size_t i = 0; i < t.size(); ++i) {
    const char16_t c = t[i];
    if (c >= u'0' && c <= u'9') {
      digit = true;
    } else if (c == u'.') {
      if (point) return false;
      // A second point fails, so "1.2.3" is no number; "-1.5" and "5." are.
      point = true;
    } else if ((c == u'-' || c == u'+') && i == 0) {
      continue;
    } else {
      return false;
    }
  }
  // Without this, "", "+" and "." would pass.
  return digit;
}

void CsvNumericColumnTally::Add(std::u16string_view value) {
  const std::u16string_view t = TrimSpaces(value);
  if (t.empty()) return;
  seenValue = true;
  // Once false, allNumeric stays false and later values are no longer matched.
  if (allNumeric && !CsvScan::MatchNumber(t.data(), int64_t(t.size()), nullptr)) allNumeric = false;
}

void CsvNumericColumnTally::Add(std::string_view utf8Value) {
  const std::string_view t = CsvTrimSpacesUtf8(utf8Value);
  if (t.empty()) return;
  seenValue = true;
  // The grammar is ASCII, so the bytes match exactly where the decoded text does.
  if (allNumeric && !CsvScan::MatchNumber(reinterpret_cast<const unsigned char*>(t.data()), int64_t(t.size()), nullptr))
    allNumeric = false;
}

bool CsvColumnIsNumeric(const CsvJoinLines& lines, std::u16string_view delimiter, int64_t column) {
  const CsvSideKeyReader keys(delimiter, column, true);
  CsvNumericColumnTally tally;
  std::string owned;
  // Stops at the first value that is no number. Each key may live in owned, so it is used before
  // the next one is read.
  for (size_t i = 0; i < lines.size() && tally.allNumeric; ++i) tally.Add(keys.Key(lines[i], owned));
  return tally.Numeric();
}
