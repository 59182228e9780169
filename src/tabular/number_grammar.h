// The pieces of the CSV number grammar that both of its readers take alike: the fast reading of
// the sort keys (csv_scan.h) and the exact one of the writers (decimal_text.h). Each moves a
// cursor `c` that stays below `end`.
#pragma once

#include <cstdint>

// An optional "+" or "-": true for "-".
template <typename Unit>
inline bool ReadNumberSign(const Unit*& c, const Unit* end) {
  return c < end && (*c == Unit('+') || *c == Unit('-')) && *c++ == Unit('-');
}

// An optional exponent, (e|E) [+|-] digits+, into *exponent (0 without one); its value stops
// growing at `cap`, past which the number is 0 or infinite anyway. False for an "e" without digits.
template <typename Unit>
inline bool ReadNumberExponent(const Unit*& c, const Unit* end, int64_t cap, int64_t* exponent) {
  *exponent = 0;
  if (c >= end || (*c != Unit('e') && *c != Unit('E'))) return true;
  ++c;
  const bool negative = ReadNumberSign(c, end);
  int64_t digits = 0;
  while (c < end && *c >= Unit('0') && *c <= Unit('9')) {
    if (*exponent < cap) *exponent = *exponent * 10 + int64_t(*c - Unit('0'));
    ++c;
    ++digits;
  }
  if (digits == 0) return false;
  if (negative) *exponent = -*exponent;
  return true;
}
