// The inner scan of every CSV routine: find the next delimiter or quote (or the next quote) in a
// run of UTF-8 bytes or UTF-16 code units, sixteen bytes (eight units) at a time.
//
// Field splitting and locating spend nearly all their time walking over ordinary characters, so
// those walks go through these helpers instead of a character-at-a-time loop. Each Find returns
// the address of the first match, or `end` when there is none.
//
// The field locator and the number grammar are written once here, for both character types, so
// that the UTF-16 routines and the byte routines over mapped files cannot drift apart.
#pragma once

#include <cstdint>
#include <cstring>

#include "tabular/number_grammar.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace CsvScan {

inline const unsigned char* FindEither(const unsigned char* p, const unsigned char* end, unsigned char a,
                                       unsigned char b) {
#if defined(__SSE2__)
  const __m128i va = _mm_set1_epi8(char(a));
  const __m128i vb = _mm_set1_epi8(char(b));
  while (end - p >= 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const int mask = _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(v, va), _mm_cmpeq_epi8(v, vb)));
    if (mask != 0) return p + __builtin_ctz(unsigned(mask));
    p += 16;
  }
#endif
  for (; p < end; ++p)
    if (*p == a || *p == b) return p;
  return end;
}

inline const char16_t* FindEither(const char16_t* p, const char16_t* end, char16_t a, char16_t b) {
#if defined(__SSE2__)
  const __m128i va = _mm_set1_epi16(short(a));
  const __m128i vb = _mm_set1_epi16(short(b));
  while (end - p >= 8) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const int mask = _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi16(v, va), _mm_cmpeq_epi16(v, vb)));
    if (mask != 0) return p + __builtin_ctz(unsigned(mask)) / 2;
    p += 8;
  }
#endif
  for (; p < end; ++p)
    if (*p == a || *p == b) return p;
  return end;
}

inline const char16_t* FindOne(const char16_t* p, const char16_t* end, char16_t a) {
  return FindEither(p, end, a, a);
}

inline const unsigned char* FindOne(const unsigned char* p, const unsigned char* end, unsigned char a) {
  return FindEither(p, end, a, a);
}

// Field n of the units [p, p + count): 0-based start and length (quotes included). The rules:
// a quote at the field start opens a quoted stretch, where a doubled quote is one character and
// a lone quote closes it; a quote anywhere else is ordinary; a delimiter outside quotes ends the
// field. A delimiter that is itself the quote character therefore never separates anything.
// When field n is missing, `fields` (if given) receives the number of fields the units hold.
template <typename Unit>
bool LocateField(const Unit* p, int64_t count, Unit delimiter, int64_t n, int64_t& start, int64_t& length,
                 int64_t* fields = nullptr) {
  const Unit quote = Unit('"');
  const Unit* const end = p + count;
  int64_t field = 0;
  const Unit* fieldStart = p;
  const Unit* c = p;
  bool inQuotes = false;
  for (;;) {
    if (inQuotes) {
      c = FindOne(c, end, quote);
      if (c == end) break;  // an unterminated quote runs to the end of the line
      if (c + 1 < end && c[1] == quote) {
        c += 2;
      } else {
        inQuotes = false;
        ++c;
      }
      continue;
    }
    c = FindEither(c, end, delimiter, quote);
    if (c == end) break;
    if (*c == quote) {
      if (c == fieldStart) inQuotes = true;
      ++c;
      continue;
    }
    if (field == n) {
      start = fieldStart - p;
      length = c - fieldStart;
      return true;
    }
    ++field;
    fieldStart = ++c;
  }
  if (field != n) {
    if (fields) *fields = field + 1;
    return false;
  }
  start = fieldStart - p;
  length = end - fieldStart;
  return true;
}

template <typename Unit>
inline bool IsWrappedInQuotes(const Unit* p, int64_t length) {
  return length >= 2 && p[0] == Unit('"') && p[length - 1] == Unit('"');
}

// The number grammar: [+|-] digits* [. digits*] [(e|E) [+|-] digits+], at least one mantissa
// digit, nothing after. With `value`, also accumulates the value digit by digit (integer part
// times ten plus the digit, fraction digits weighted 0.1, 0.01, ... by repeated multiplication,
// then the signed power of ten), which is the fast reading the sort keys use.
template <typename Unit>
bool MatchNumber(const Unit* p, int64_t count, double* value) {
  const Unit* c = p;
  const Unit* const end = p + count;
  const bool negative = ReadNumberSign(c, end);
  double v = 0.0;
  int64_t digits = 0;
  while (c < end && *c >= Unit('0') && *c <= Unit('9')) {
    v = v * 10.0 + double(*c - Unit('0'));
    ++c;
    ++digits;
  }
  if (c < end && *c == Unit('.')) {
    ++c;
    double weight = 0.1;
    while (c < end && *c >= Unit('0') && *c <= Unit('9')) {
      v += double(*c - Unit('0')) * weight;
      weight *= 0.1;
      ++c;
      ++digits;
    }
  }
  if (digits == 0) return false;
  int64_t exponent = 0;
  if (!ReadNumberExponent(c, end, 100000, &exponent) || c != end) return false;
  if (value) {
    if (negative) v = -v;
    if (exponent != 0) v *= __builtin_pow(10.0, double(exponent));
    *value = v;
  }
  return true;
}

inline bool HasQuote(const unsigned char* p, int64_t length) {
  return FindOne(p, p + length, (unsigned char)'"') != p + length;
}

// Byte order of two key ranges, a side whose `readsDoubledQuotes` is set reading a doubled
// quote as one. Lengths are >= 0. Callers that compare one key many times (a sort's pivot)
// work out `readsDoubledQuotes` once: flagged and holding a quote at all.
inline int CompareKeyBytes(const unsigned char* a, int64_t aLength, bool aDoubles, const unsigned char* b,
                           int64_t bLength, bool bDoubles) {
  if (aDoubles || bDoubles) {
    int64_t i = 0;
    int64_t j = 0;
    while (i < aLength && j < bLength) {
      const unsigned char ca = a[i++];
      if (aDoubles && ca == '"' && i < aLength && a[i] == '"') ++i;
      const unsigned char cb = b[j++];
      if (bDoubles && cb == '"' && j < bLength && b[j] == '"') ++j;
      if (ca != cb) return ca < cb ? -1 : 1;
    }
    if (i < aLength) return 1;
    return j < bLength ? -1 : 0;
  }
  const int64_t common = aLength < bLength ? aLength : bLength;
  if (common > 0) {
    const int c = std::memcmp(a, b, size_t(common));
    if (c != 0) return c < 0 ? -1 : 1;
  }
  if (aLength == bLength) return 0;
  return aLength < bLength ? -1 : 1;
}

}  // namespace CsvScan
