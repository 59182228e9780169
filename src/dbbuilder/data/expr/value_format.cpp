// Value formats: boolean, date, number and currency texts (see value_format.h).
#include "dbbuilder/data/expr/value_format.h"

#include <charconv>
#include <cmath>
#include <ctime>
#include <limits>

#include "core/text/timestamps/civil_days.h"
#include "core/text/number_text.h"
#include "core/text/text_case.h"
#include "core/text/text_utf.h"
#include "dbbuilder/data/expr/user_locale.h"

namespace Dbb {

namespace {

// Converts field values between text and booleans, dates, numbers and currency amounts. A date
// text goes through a mask reader and a range check before its fields become a count of seconds,
// and formatting splits that count by floored division. A number text is checked character by
// character, then takes an exact integer path or a floating-point path. Currency reading strips
// symbol, code and grouping, then works in unsigned minor units.
bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

std::u16string Widen(std::string_view ascii) { return std::u16string(ascii.begin(), ascii.end()); }

// The sign is not part of the width: Pad(-5, 2) gives "-05". Longer numbers are not cut.
std::u16string Pad(int64_t value, int width) {
  std::u16string digits = FormatIntU16(value < 0 ? -value : value);
  while (int(digits.size()) < width) digits.insert(digits.begin(), u'0');
  return value < 0 ? u"-" + digits : digits;
}

// Rounds down where C++ division rounds toward zero. FloorDiv(-1, 86400) is 0 minus 1, so the
// second before 1970 falls on the day before, not on day 0.
int64_t FloorDiv(int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

// Reads text against a mask of %yyyy %mm %dd %hh %ii %ss fields and literal characters. Each
// field takes one up to its width of digits; leftovers fail.
bool ReadMask(std::u16string_view text, std::u16string_view mask, int64_t fields[6]) {
  size_t t = 0;
  for (size_t m = 0; m < mask.size();) {
    if (mask[m] == u'%' && m + 2 < mask.size()) {
      static const std::u16string_view names[] = {u"yyyy", u"mm", u"dd", u"hh", u"ii", u"ss"};
      int slot = -1;
      for (int i = 0; i < 6; ++i)
        if (mask.substr(m + 1, names[i].size()) == names[i]) slot = i;
      if (slot >= 0) {
        const size_t width = names[slot].size();
        int64_t value = 0;
        size_t taken = 0;
        while (taken < width && t < text.size() && IsDigit(text[t])) {
          value = value * 10 + (text[t] - u'0');
          ++t;
          ++taken;
        }
        if (taken == 0) return false;
        fields[slot] = value;
        m += 1 + width;
        continue;
      }
    }
    if (t >= text.size() || text[t] != mask[m]) return false;
    ++t;
    ++m;
  }
  return t == text.size();
}

// Lenient integer of the currency reader: blanks and tabs, a sign, digits; stops at anything
// else; wraps around like the digit-by-digit reading it replaces.
int64_t LenientInt(std::u16string_view text) {
  size_t i = 0;
  while (i < text.size() && (text[i] == u' ' || text[i] == u'\t')) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == u'-' || text[i] == u'+')) negative = text[i++] == u'-';
  uint64_t value = 0;
  while (i < text.size() && IsDigit(text[i])) value = value * 10 + uint64_t(text[i++] - u'0');
  return static_cast<int64_t>(negative ? 0 - value : value);
}

// Asks the text itself, because LenientInt turns "-0" into a plain 0 and the sign of "-0.50" would
// be lost.
bool StartsNegative(std::u16string_view text) {
  size_t i = 0;
  while (i < text.size() && (text[i] == u' ' || text[i] == u'\t')) ++i;
  return i < text.size() && text[i] == u'-';
}

uint64_t PowerOfTen(int64_t decimals) {
  uint64_t p = 1;
  // 10^19 is the largest power of ten that fits 64 unsigned bits, hence the cap. Zero or negative
  // decimals give 1.
  for (int64_t i = 0; i < decimals && i < 19; ++i) p *= 10;
  return p;
}

void ReplaceAll(std::u16string& text, std::u16string_view what, std::u16string_view with) {
  // An empty search text is found at every position, so the loop would not end.
  if (what.empty()) return;
  size_t at = 0;
  while ((at = text.find(what, at)) != std::u16string::npos) {
    text.replace(at, what.size(), with);
    // Steps over the inserted text, so a replacement that contains the searched text is not
    // replaced again.
    at += with.size();
  }
}

}  // namespace

// The result is a view into the caller's text and lives only as long as that text does.
std::u16string_view TrimSpaces(std::u16string_view text) {
  size_t b = 0, e = text.size();
  while (b < e && text[b] == u' ') ++b;
  while (e > b && text[e - 1] == u' ') --e;
  return text.substr(b, e - b);
}

int ParseBoolText(std::u16string_view text, int64_t* out) {
  const std::u16string t = Utf16ToLower(TrimSpaces(text));
  int64_t value;
  if (t == u"1" || t == u"true" || t == u"yes" || t == u"y" || t == u"on")
    value = 1;
  else if (t == u"0" || t == u"false" || t == u"no" || t == u"n" || t == u"off")
    value = 0;
  else
    return 0;
  if (out) *out = value;
  return 1;
}

std::u16string DBB_BoolToText(int64_t value) { return value != 0 ? u"1" : u"0"; }

// Does no range check; ParseIsoDateTime does that before it calls. 1970-01-02 01:00:00 gives 1 *
// 86400 + 3600 = 90000.
int64_t DateFromFields(int64_t year, int64_t month, int64_t day, int64_t hour, int64_t minute, int64_t second) {
  return DaysFromCivil(year, month, day) * 86400 + hour * 3600 + minute * 60 + second;
}

int ParseIsoDateTime(std::u16string_view text, int64_t* out) {
  std::u16string t(TrimSpaces(text));
  if (t.empty()) return 0;
  // Dropped before the length is tested, so "2024-03-05Z" counts as ten characters and reads as a
  // date.
  if (t.back() == u'Z' || t.back() == u'z') t.pop_back();
  for (char16_t& c : t)
    if (c == u'T') c = u' ';
  int64_t f[6] = {0, 0, 0, 0, 0, 0};
  // Only 10 characters, or 19 and more, are accepted: "2024-03-05 12:30" has 16 and fails.
  if (t.size() == 10) {
    if (!ReadMask(t, u"%yyyy-%mm-%dd", f)) return 0;
  } else if (t.size() >= 19) {
    if (!ReadMask(std::u16string_view(t).substr(0, 19), u"%yyyy-%mm-%dd %hh:%ii:%ss", f)) return 0;
  } else {
    return 0;
  }
  // The month is checked before DaysInMonth receives it. The time fields need no lower bound,
  // since the mask reads digits and no sign.
  if (f[0] < 1601 || f[0] > 9999 || f[1] < 1 || f[1] > 12 || f[2] < 1 || f[2] > DaysInMonth(f[0], f[1]) ||
      f[3] > 23 || f[4] > 59 || f[5] > 59)
    return 0;
  if (out) *out = DateFromFields(f[0], f[1], f[2], f[3], f[4], f[5]);
  return 1;
}

std::u16string DBB_FormatDateIso(int64_t date) {
  int64_t y, m, d;
  CivilFromDays(FloorDiv(date, 86400), y, m, d);
  return Pad(y, 4) + u"-" + Pad(m, 2) + u"-" + Pad(d, 2);
}

std::u16string FormatIsoDateTime(int64_t date, int useT, int appendZ) {
  // The floored day keeps this within 0 to 86399 for dates before 1970 too: -1 becomes -1 + 86400
  // = 86399, which prints as 23:59:59.
  const int64_t secs = date - FloorDiv(date, 86400) * 86400;
  std::u16string out = DBB_FormatDateIso(date);
  out += useT ? u'T' : u' ';
  out += Pad(secs / 3600, 2) + u":" + Pad(secs / 60 % 60, 2) + u":" + Pad(secs % 60, 2);
  if (appendZ) out += u'Z';
  return out;
}

int64_t CurrentLocalDate() {
  if (G_DbbClock) return G_DbbClock();
  const time_t now = time(nullptr);
  tm local{};
  localtime_r(&now, &local);
  // tm_year counts from 1900 and tm_mon from 0, hence the two corrections.
  return DateFromFields(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min,
                        local.tm_sec);
}

std::u16string DBB_IntToText(int64_t value) { return FormatIntU16(value); }

std::u16string DBB_FormatReal(double value, int64_t decimals, std::u16string_view separator) {
  if (std::isnan(value)) return u"NaN";
  if (std::isinf(value)) return value < 0 ? u"-Infinity" : u"+Infinity";
  const int precision = decimals < 0 ? 10 : int(std::min<int64_t>(decimals, 512));
  char buf[1400];  // 309 integer digits, the point, 512 decimals and a sign fit
  // to_chars writes a point whatever the process locale is, so the trimming below can look for
  // '.', and the caller's separator goes in last.
  auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, precision);
  std::string text(buf, res.ptr);
  // 2.5 comes out as "2.5000000000" and ends as "2.5"; 3 loses its zeros and then the point.
  // Without the test for a point, zeros of a whole number could be removed.
  if (decimals < 0 && text.find('.') != std::string::npos) {
    while (text.back() == '0') text.pop_back();
    if (text.back() == '.') text.pop_back();
  }
  // Negative zero, and a negative value that rounds to zero, print without a sign.
  if (!text.empty() && text[0] == '-' && text.find_first_of("123456789") == std::string::npos) text.erase(0, 1);
  std::u16string out = Widen(text);
  if (!separator.empty() && separator != u".") ReplaceAll(out, u".", separator);
  return out;
}

int64_t TruncToInt64(double value) {
  if (!std::isfinite(value)) return 0;
  const double t = std::trunc(value);
  // As a double this constant is rounded up to 2^63, which no longer fits; >= catches it before
  // the cast, where it would be undefined.
  if (t >= 9223372036854775807.0) return std::numeric_limits<int64_t>::max();
  if (t <= -9223372036854775808.0) return std::numeric_limits<int64_t>::min();
  return static_cast<int64_t>(t);
}

int ParseNumberText(std::u16string_view text, int64_t* isInteger, int64_t* intValue, double* realValue,
                    std::u16string_view separator) {
  std::u16string_view t = TrimSpaces(text);
  if (t.empty()) return 0;
  const std::u16string sep = separator.empty() ? LocaleDecimalSeparator() : std::u16string(separator);
  bool negative = false;
  if (t[0] == u'-' || t[0] == u'+') {
    negative = t[0] == u'-';
    t.remove_prefix(1);
  }
  if (t.empty()) return 0;
  // A separator of several characters never matches one character: such text then only
  // parses as an integer.
  const bool singleSep = sep.size() == 1;
  size_t sepAt = std::u16string_view::npos;
  // Grouping is not accepted: with "." as separator, "1,234" fails at the comma, and a second
  // separator fails as well.
  for (size_t i = 0; i < t.size(); ++i) {
    if (IsDigit(t[i])) continue;
    if (singleSep && t[i] == sep[0] && sepAt == std::u16string_view::npos) {
      sepAt = i;
      continue;
    }
    return 0;
  }
  if (t.size() == 1 && sepAt == 0) return 0;
  if (sepAt == std::u16string_view::npos) {
    // Digits beyond 64 bits read as a real, never as a wrapped integer.
    const uint64_t limit = negative ? uint64_t(1) << 63 : uint64_t(INT64_MAX);
    uint64_t value = 0;
    bool fits = true;
    for (char16_t c : t) {
      const uint64_t digit = uint64_t(c - u'0');
      // Tests before multiplying, so value * 10 + digit cannot pass the limit or wrap.
      if (value > (limit - digit) / 10) {
        fits = false;
        break;
      }
      value = value * 10 + digit;
    }
    if (fits) {
      const int64_t v = static_cast<int64_t>(negative ? 0 - value : value);
      if (isInteger) *isInteger = 1;
      if (intValue) *intValue = v;
      if (realValue) *realValue = double(v);
      return 1;
    }
  }
  // The zeros put around the text give from_chars digits on both sides of the point: ".5" becomes
  // "0.50" and "5." becomes "05.0".
  std::string ascii = "0";
  for (size_t i = 0; i < t.size(); ++i) ascii += i == sepAt ? '.' : char(t[i]);
  ascii += sepAt == std::u16string_view::npos ? "" : "0";
  double value = 0;
  auto res = std::from_chars(ascii.data(), ascii.data() + ascii.size(), value, std::chars_format::fixed);
  // This error covers both too large and too small, and leaves value unset. A nonzero digit ahead
  // of the point means too large; otherwise the number is too close to zero.
  if (res.ec == std::errc::result_out_of_range)
    value = ascii.find_first_of("123456789") < ascii.find('.') ? std::numeric_limits<double>::infinity() : 0.0;
  if (negative) value = -value;
  // Text with a separator counts as real even when its value is whole, such as "1.0".
  if (isInteger) *isInteger = 0;
  if (realValue) *realValue = value;
  if (intValue) *intValue = TruncToInt64(value);
  return 1;
}

// "$1,234.5" with 2 decimals and "." as separator: the sign sets USD, the comma goes, "1234" and
// "5" are split, "5" is filled up to "50", and the amount is 1234 * 100 + 50 = 123450.
int ParseCurrencyText(std::u16string_view text, CurrencyAmount* out, std::u16string_view defaultCode,
                      int64_t defaultDecimals, std::u16string_view separator) {
  std::u16string_view t = TrimSpaces(text);
  if (t.empty()) return 0;
  const std::u16string sep = separator.empty() ? LocaleDecimalSeparator() : std::u16string(separator);
  std::u16string code(defaultCode);
  int64_t decimals = defaultDecimals;

  struct Symbol {
    std::u16string_view sign, code;
    bool noDecimals;
  };
  static const Symbol symbols[] = {{u"$", u"USD", false},      {u"\u20AC", u"EUR", false},
                                   {u"\u00A3", u"GBP", false}, {u"\u00A5", u"JPY", true},
                                   {u"\uFFE5", u"JPY", true},  {u"\u00C2\u00A5", u"JPY", true}};
  for (const Symbol& s : symbols) {
    if (t.substr(0, s.sign.size()) == s.sign) {
      code = s.code;
      if (s.noDecimals) decimals = 0;
      t.remove_prefix(s.sign.size());
      while (!t.empty() && t[0] == u' ') t.remove_prefix(1);
      break;
    }
  }

  std::u16string rest(t);
  const size_t blank = rest.find(u' ');
  if (blank != std::u16string::npos) {
    const std::u16string after = Utf16ToUpper(TrimSpaces(std::u16string_view(rest).substr(blank + 1)));
    // A code after the blank wins over the one from the sign: "12.50 eur" gives EUR. Anything not
    // three characters long stays in the text, where LenientInt stops at it.
    if (after.size() == 3) {
      code = after;
      rest = std::u16string(TrimSpaces(std::u16string_view(rest).substr(0, blank)));
    }
  }

  // Grouping has to go before the separator becomes a point. With ",", "1.234,56" turns into
  // "1234,56" and then "1234.56"; the other way round the new point would be removed too.
  ReplaceAll(rest, sep == u"," ? u"." : u",", u"");
  if (sep != u".") ReplaceAll(rest, sep, u".");

  const int64_t digits = std::max<int64_t>(decimals, 0);
  const size_t point = rest.find(u'.');
  std::u16string_view whole = rest;
  uint64_t fraction = 0;
  if (point != std::u16string::npos) {
    whole = std::u16string_view(rest).substr(0, point);
    std::u16string frac = rest.substr(point + 1);
    // Surplus digits are cut, not rounded: "1.239" with 2 decimals gives 123.
    if (int64_t(frac.size()) > digits) frac.resize(size_t(digits));
    while (int64_t(frac.size()) < digits) frac += u'0';
    fraction = static_cast<uint64_t>(LenientInt(frac));
  }
  const uint64_t scaled = static_cast<uint64_t>(LenientInt(whole)) * PowerOfTen(digits);
  // The fraction moves away from zero. For "-12.34" that is -1200 - 34 = -1234; for "-0.50" scaled
  // is 0 and the sign in the text still gives -50.
  const uint64_t amount = StartsNegative(whole) ? scaled - fraction : scaled + fraction;
  if (out) {
    out->amount = static_cast<int64_t>(amount);
    out->currencyCode = code;
    out->decimals = decimals;
  }
  return 1;
}

std::u16string FormatCurrencyAmount(const CurrencyAmount* amount, std::u16string_view separator) {
  if (!amount) return u"";
  // 10^18 is a divisor that fits 64 bits; more decimals than that are written as 18.
  const int64_t decimals = std::clamp<int64_t>(amount->decimals, 0, 18);
  const uint64_t power = PowerOfTen(decimals);
  const bool negative = amount->amount < 0;
  // Negated as unsigned, because the lowest int64 has no positive counterpart.
  const uint64_t magnitude = negative ? 0 - static_cast<uint64_t>(amount->amount) : uint64_t(amount->amount);
  std::u16string out = negative ? u"-" : u"";
  out += Widen(std::to_string(magnitude / power));
  if (decimals > 0) {
    // The remainder loses its leading zeros: 1205 with 2 decimals leaves 5, which must become "05"
    // to print 12.05.
    std::u16string frac = Widen(std::to_string(magnitude % power));
    while (int64_t(frac.size()) < decimals) frac.insert(frac.begin(), u'0');
    // An empty separator means a point here, while the parsers take it as the user's own.
    out += separator.empty() ? std::u16string_view(u".") : separator;
    out += frac;
  }
  if (!amount->currencyCode.empty()) out += u" " + amount->currencyCode;
  return out;
}

}  // namespace Dbb
