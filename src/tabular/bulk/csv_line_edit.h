// Edits of one field of a delimited line for the bulk row operations, on the line's own bytes.
//
// Fields are found with the grid's quote rule (CsvScan::LocateField): a delimiter inside a quoted
// field is part of the value. A field that an edit touches is written through the CSV quote rule
// (quoted only when its value needs it); every other byte of the line stays as it was. Lines are
// UTF-8 here (`char`) or UTF-16 (`char16_t`, used for a delimiter outside ASCII); both share one
// implementation. Nothing here keeps state: any thread may call it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// What Replace looks for in a field (or the whole line).
template <typename Unit>
struct CsvFieldReplace {
  std::basic_string<Unit> find;         // not empty
  std::basic_string<Unit> replacement;
  bool caseSensitive = false;
  bool wholeCell = false;               // the field (or line) must equal find
};

// The value in the form a line holds it: quoted, with quotes doubled, when it contains the
// delimiter, a quote, LF or CR.
template <typename Unit>
std::basic_string<Unit> CsvQuoteValue(std::basic_string_view<Unit> value, Unit delimiter);

// out = the line with field `column` (0-based, >= 0) set to `fieldText` (already quoted as
// needed); a line with fewer fields is padded with empty ones. A padding of 65,536 fields or
// more leaves the line as it was (and answers false).
template <typename Unit>
bool SetCsvLineField(std::basic_string_view<Unit> line, Unit delimiter, int64_t column,
                     std::basic_string_view<Unit> fieldText, std::basic_string<Unit>& out);

// Replace inside field `column`'s unquoted value (column < 0: in the whole line, raw). True with
// the new line in `out` when the text changed; false (out untouched) otherwise.
template <typename Unit>
bool ReplaceInCsvLineField(std::basic_string_view<Unit> line, Unit delimiter, int64_t column,
                           const CsvFieldReplace<Unit>& replace, std::basic_string<Unit>& out);

// The unquoted value of field `column`; empty when the line has no such field.
template <typename Unit>
std::basic_string<Unit> CsvLineFieldValue(std::basic_string_view<Unit> line, Unit delimiter, int64_t column);
