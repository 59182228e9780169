// Whether text counts as a number: one value for the in-place SQL filter, a whole key column for
// the join and the keyed row matching of the tabular diff.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

struct CsvJoinLines;

// Spaces (code 32) trimmed: an optional sign first, digits and at most one point, at least one
// digit. No exponent.
bool IsNumericText(std::u16string_view text);

// Tracks a column value by value: numeric when at least one value is not blank and every
// non-blank value (spaces trimmed) is a number as CsvParseNumber reads it (exponent allowed).
struct CsvNumericColumnTally {
  bool seenValue = false;
  bool allNumeric = true;
  void Add(std::u16string_view value);
  void Add(std::string_view utf8Value);
  bool Numeric() const { return seenValue && allNumeric; }
};

// The tally over field `column` (0-based) of every line (the key field, as CsvSideKeyReader reads it).
bool CsvColumnIsNumeric(const CsvJoinLines& lines, std::u16string_view delimiter, int64_t column);
