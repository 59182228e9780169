// Value formats: how DB Builder writes and reads booleans, dates, numbers and currency amounts.
//
// Field values travel as text (SQLite cells, form fields, import files); these conversions
// decide which spellings are accepted and how a value is written back. None keeps state, none
// touches the database, none looks at the process locale. Parsers return 0 and leave their out
// arguments untouched on failure; formatters always return a text.
//
// A date value is a count of seconds since 1970-01-01 00:00:00 of the clock time as written
// (no time zone). Valid dates lie in the years 1601 to 9999. "Blanks" below are spaces only.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace Dbb {

struct CurrencyAmount {
  int64_t amount = 0;          // the value in minor units (12.34 with 2 decimals is 1234)
  std::u16string currencyCode; // three letters such as "USD"; empty for none
  int64_t decimals = 0;        // digits after the decimal separator
};

// "1", "true", "yes", "y", "on" and "0", "false", "no", "n", "off", any case, blanks around.
int ParseBoolText(std::u16string_view text, int64_t* out);
std::u16string DBB_BoolToText(int64_t value);

// "yyyy-mm-dd", or "yyyy-mm-dd hh:ii:ss" / "...Thh:ii:ss" with anything after the seconds
// ignored; a trailing "Z" is decoration.
int ParseIsoDateTime(std::u16string_view text, int64_t* out);
std::u16string FormatIsoDateTime(int64_t date, int useT, int appendZ);
std::u16string DBB_FormatDateIso(int64_t date);
// Calendar arithmetic behind the date value.
int64_t DateFromFields(int64_t year, int64_t month, int64_t day, int64_t hour, int64_t minute, int64_t second);

// The machine's local clock as a date value. A test sets G_DbbClock to fix it.
inline std::function<int64_t()> G_DbbClock;
int64_t CurrentLocalDate();

std::u16string DBB_IntToText(int64_t value);
// decimals >= 0: fixed with that many digits (at most 512); < 0: ten digits, trailing zeros and
// a trailing point removed. A separator other than "." or "" replaces the point.
std::u16string DBB_FormatReal(double value, int64_t decimals, std::u16string_view separator);

// Sign, digits and at most one decimal separator ("" = the user's); nothing else.
int ParseNumberText(std::u16string_view text, int64_t* isInteger, int64_t* intValue, double* realValue,
                    std::u16string_view separator);

// A double truncated toward zero; 0 for NaN and infinities, the int64 limit beyond them.
int64_t TruncToInt64(double value);

// Lenient currency reading: 0 only for an empty text.
int ParseCurrencyText(std::u16string_view text, CurrencyAmount* out, std::u16string_view defaultCode,
                      int64_t defaultDecimals, std::u16string_view separator);
std::u16string FormatCurrencyAmount(const CurrencyAmount* amount, std::u16string_view separator);

// Spaces (only spaces: tabs stay) removed at both ends.
std::u16string_view TrimSpaces(std::u16string_view text);

}  // namespace Dbb
