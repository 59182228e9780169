// One cell of a grid line replaced; see csv_cell_line.h.
#include "tabular/grid/csv_cell_line.h"

#include <algorithm>
#include <vector>

#include "tabular/fields/csv_fields.h"
#include "tabular/grid/csv_row_fields.h"

namespace {

// Changes one field of a line by first splitting it with CsvGridLineFields and then working on the
// spans found. The rebuild decodes and requotes every field, the splice swaps a single span, and
// the check splits both lines again to compare their values. Both editors build the result in a
// local string and assign *out last, so `line` may even view the text *out holds.
std::u16string FieldValue(std::u16string_view line, const CsvGridField& f) {
  return CsvFieldText(line, f.start, f.length, f.quoted);
}

bool PaddingAllowed(int64_t fieldCount, int64_t n) { return n >= 0 && n - fieldCount < kCsvMaxPaddedFields; }

}  // namespace

int CsvRebuildLineWithField(std::u16string_view line, std::u16string_view delimiter, int64_t n,
                            std::u16string_view value, std::u16string* out) {
  std::vector<CsvGridField> fields;
  CsvGridLineFields(line, delimiter, fields);
  if (!out || !PaddingAllowed(int64_t(fields.size()), n)) return 0;
  // For "a,b,c" and n = 5 the count is 6: fields 3 and 4 match neither branch below and leave just
  // their delimiter, giving "a,b,c,,,v".
  const int64_t count = std::max<int64_t>(int64_t(fields.size()), n + 1);
  const char16_t d = CsvDelimiterChar(delimiter);
  std::u16string text;
  text.reserve(line.size() + value.size() + size_t(count));
  for (int64_t i = 0; i < count; ++i) {
    if (i) text += d;
    if (i == n) AppendCsvQuotedField(text, value, d);
    else if (i < int64_t(fields.size())) AppendCsvQuotedField(text, FieldValue(line, fields[size_t(i)]), d);
  }
  *out = std::move(text);
  return 1;
}

int CsvSpliceFieldInLine(std::u16string_view line, std::u16string_view delimiter, int64_t n,
                         std::u16string_view value, std::u16string* out) {
  std::vector<CsvGridField> fields;
  CsvGridLineFields(line, delimiter, fields);
  if (!out || !PaddingAllowed(int64_t(fields.size()), n)) return 0;
  const char16_t d = CsvDelimiterChar(delimiter);
  std::u16string quoted;
  AppendCsvQuotedField(quoted, value, d);
  std::u16string text(line);
  if (n < int64_t(fields.size())) {
    const CsvGridField& f = fields[size_t(n)];
    // Starts are 1-based, hence the - 1; the length covers the old quotes, so they go with the old
    // value.
    text.replace(size_t(f.start - 1), size_t(f.length), quoted);
  } else {
    // One delimiter per new field: 3 fields and n = 5 append 3, then the value.
    text.append(size_t(n - int64_t(fields.size()) + 1), d);
    text += quoted;
  }
  *out = std::move(text);
  return 1;
}

int CsvCheckEditedLine(std::u16string_view oldLine, std::u16string_view newLine, std::u16string_view delimiter,
                       int64_t n, std::u16string_view value) {
  std::vector<CsvGridField> before, after;
  CsvGridLineFields(oldLine, delimiter, before);
  CsvGridLineFields(newLine, delimiter, after);
  // An exact count catches a value whose quotes or delimiters split a field or merged it with its
  // neighbours.
  if (n < 0 || int64_t(after.size()) != std::max<int64_t>(int64_t(before.size()), n + 1)) return 0;
  for (int64_t i = 0; i < int64_t(after.size()); ++i) {
    // Values are compared after unquoting, so fields that differ just in needless quotes are
    // equal.
    const std::u16string now = FieldValue(newLine, after[size_t(i)]);
    if (i == n) {
      if (now != value) return 0;
    } else if (now != (i < int64_t(before.size()) ? FieldValue(oldLine, before[size_t(i)]) : std::u16string())) {
      return 0;
    }
  }
  return 1;
}
