// Number <-> text conversion that never looks at the process locale.
//
// The decimal point is always ".", there is no digit grouping, and what a number prints as is
// the same on every machine (settings files, CSV exports, result lines and JSON depend on it).
// The Parse* functions read a whole text and fail on anything else; the Leading* functions read
// the number at the start of a text the way a user-typed field is read ("  42px" is 42, "abc"
// is 0) and never fail.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

std::string FormatInt(int64_t value);
std::u16string FormatIntU16(int64_t value);
// Upper-case hexadecimal without leading zeros ("0" for 0).
std::string FormatHexUpper(uint64_t value);
std::u16string FormatHexUpperU16(uint64_t value);
// "1 file", "3 files": the count and the noun that fits it.
std::u16string CountedNoun(int64_t count, std::u16string_view one, std::u16string_view many);

// decimals < 0: the shortest text that reads back as the same double ("0.1", "1e+100").
// decimals >= 0: fixed notation with that many digits after the point, rounded half to even on
// the binary value ("2.50" for 2.5 with 2). NaN and infinities print as "nan", "inf", "-inf".
std::string FormatDouble(double value, int decimals = -1);
std::u16string FormatDoubleU16(double value, int decimals = -1);

// Whole-text parses: optional leading '-' or '+', no spaces, no trailing characters.
std::optional<int64_t> ParseInt(std::string_view text);
std::optional<int64_t> ParseInt(std::u16string_view text);
std::optional<double> ParseDouble(std::string_view text);
std::optional<double> ParseDouble(std::u16string_view text);

// Leading-number reads: skip spaces and tabs, optional sign, then digits ("$FF" is hex and
// "%101" binary for integers); stops at the first character that does not fit; 0 when no digit
// comes. Integers saturate at the int64 limits.
int64_t LeadingInt(std::string_view text);
int64_t LeadingInt(std::u16string_view text);
double LeadingDouble(std::string_view text);
double LeadingDouble(std::u16string_view text);
