// Decimal number texts taken apart exactly, for the places where a number must come back as
// the same number: the export writers decide whether a reader's double (a spreadsheet cell, an
// SQLite REAL) holds a value, and numeric sort keys compare 64-bit integers exactly.
//
// The grammar is the CSV number grammar: optional sign, digits, optional point and digits (at
// least one digit in all), optional exponent (e or E, optional sign, at least one digit), and
// nothing else. The value is kept as sign, significant digits (no leading or trailing zeros)
// and a power of ten, so no rounding happens while reading, as long as the digits fit in 64
// bits; past that the first digits are kept with a mark that non-zero digits follow.
#pragma once

#include <cstdint>
#include <string_view>

struct DecimalParts {
  bool negative = false;
  bool zero = true;          // every digit is 0 (the sign is then kept but means nothing)
  bool longDigits = false;   // more significant digits than 64 bits hold: `mantissa` has the first
  uint64_t mantissa = 0;     // the significant digits, trailing zeros removed
  int64_t exponent = 0;      // value = mantissa x 10^exponent (a little more with longDigits)
  int64_t digits = 0;        // significant digits, trailing zeros removed
};

// Reads a whole text (no spaces) by the grammar above; false when it is not a number.
bool SplitDecimal(std::string_view text, DecimalParts& parts);
bool SplitDecimal(std::u16string_view text, DecimalParts& parts);

// The double nearest to the value (correctly rounded; infinity past the range, a signed zero
// below it). Long digits are read from `text`, the text the parts came from, when the caller
// has it as bytes; without it the result is the double nearest to the digits kept followed by
// a non-zero digit, which can miss by one unit in the last place when the value lies that close
// to the middle between two doubles.
double DecimalToDouble(const DecimalParts& parts, std::string_view text = {});

// True when a reader that turns the text into a double and prints that double back (shortest
// form) gets the same value: "0.1", "-3", "2.5e-7", "1e308" yes; "9007199254740993",
// "12345678901234567890", "1e309", "1e-400" no. Zero in any spelling is exact.
bool DecimalIsExactDouble(const DecimalParts& parts);

// True when the value is an integer that fits in 64 signed bits, in *value.
bool DecimalToInt64(const DecimalParts& parts, int64_t* value);

// The value as a sort key: the nearest double and, for an integer of magnitude below 2^64, the
// exact remainder (value - double, |remainder| <= 1024), so that (double, remainder) pairs
// compare as the values do. Other values get a remainder of 0. `text` as for DecimalToDouble.
void DecimalSortKey(const DecimalParts& parts, double* value, int32_t* remainder, std::string_view text = {});
