// Whether a CSV value counts as a plain number: after trimming spaces, an optional sign in the
// first position, digits with at most one decimal point, and at least one digit (no exponent,
// no words such as "inf"). Works on UTF-16 text and on UTF-8 bytes alike, so a filter over a
// mapped file tests its fields in place.
#pragma once

#include <charconv>
#include <cstddef>
#include <string>
#include <string_view>

template <typename Unit>
bool IsNumericUnits(const Unit* text, size_t length) {
  size_t begin = 0, end = length;
  while (begin < end && text[begin] == Unit(' ')) ++begin;
  while (end > begin && text[end - 1] == Unit(' ')) --end;
  bool digit = false, point = false;
  for (size_t i = begin; i < end; ++i) {
    const Unit c = text[i];
    if (c >= Unit('0') && c <= Unit('9')) {
      digit = true;
    } else if (c == Unit('.')) {
      if (point) return false;
      point = true;
    } else if (c != Unit('-') && c != Unit('+')) {
      return false;
    } else if (i != begin) {
      return false;
    }
  }
  return digit;
}

inline bool IsNumericText(std::u16string_view text) { return IsNumericUnits(text.data(), text.size()); }

// The value of text that IsNumericUnits accepted, read in the C locale (0 for other text).
template <typename Unit>
double ReadNumericUnits(const Unit* text, size_t length) {
  size_t begin = 0, end = length;
  while (begin < end && text[begin] == Unit(' ')) ++begin;
  while (end > begin && text[end - 1] == Unit(' ')) --end;
  if (begin < end && text[begin] == Unit('+')) ++begin;
  double value = 0;
  if constexpr (sizeof(Unit) == 1) {
    const char* from = reinterpret_cast<const char*>(text);
    std::from_chars(from + begin, from + end, value);
  } else {
    std::string ascii(end - begin, '0');
    for (size_t i = begin; i < end; ++i) ascii[i - begin] = text[i] < 0x80 ? char(text[i]) : '?';
    std::from_chars(ascii.data(), ascii.data() + ascii.size(), value);
  }
  return value;
}

inline double ReadNumericText(std::u16string_view text) { return ReadNumericUnits(text.data(), text.size()); }
