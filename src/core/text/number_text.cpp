// Locale-free number formatting and parsing on std::to_chars / std::from_chars.
#include "core/text/number_text.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace {

// Narrows a UTF-16 view to ASCII for number parsing; characters outside ASCII become a byte
// that no number grammar accepts, so they end or fail a parse.
std::string NarrowForNumber(std::u16string_view text) {
  // One byte per code unit, so lengths and offsets agree with the input. A plain cast would cut
  // U+0131 down to 0x31 and let it pass as the digit "1"; the 0x7f byte prevents that.
  std::string out(text.size(), '\0');
  for (size_t i = 0; i < text.size(); ++i) out[i] = text[i] < 0x80 ? char(text[i]) : '\x7f';
  return out;
}

// Copies byte by byte, which is right only for ASCII; the callers here pass nothing but the
// formatters' own output.
std::u16string Widen(const std::string& ascii) { return std::u16string(ascii.begin(), ascii.end()); }

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// from_chars takes no '+': drop one, but never let a second sign through after it.
bool StripPlusSign(std::string_view& text) {
  if (!text.empty() && text.front() == '+') {
    text.remove_prefix(1);
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) return false;
  }
  // An empty text and a lone "+" both fail here.
  return !text.empty();
}

}  // namespace

std::string FormatInt(int64_t value) {
  // INT64_MIN needs 20 characters, so the conversion cannot run out of room and res.ec goes
  // unchecked.
  char buf[24];
  auto res = std::to_chars(buf, buf + sizeof buf, value);
  return std::string(buf, res.ptr);
}

std::u16string FormatIntU16(int64_t value) { return Widen(FormatInt(value)); }

std::string FormatHexUpper(uint64_t value) {
  static const char kDigits[] = "0123456789ABCDEF";
  std::string out;
  // The body runs before the test, so 0 still yields "0". Digits come lowest first and go in at
  // the front: 0x1F gives "F", then "1F".
  do {
    out.insert(out.begin(), kDigits[value & 15]);
    value >>= 4;
  } while (value);
  return out;
}

std::u16string FormatHexUpperU16(uint64_t value) { return Widen(FormatHexUpper(value)); }

std::string FormatDouble(double value, int decimals) {
  if (std::isnan(value)) return "nan";
  if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
  char buf[400];
  std::to_chars_result res;
  if (decimals < 0) {
    res = std::to_chars(buf, buf + sizeof buf, value);
  } else {
    // More than 60 decimals are cut to 60. The longest fixed text is then a sign, 309 integer
    // digits, the point and 60 decimals, 371 characters, which fits buf.
    if (decimals > 60) decimals = 60;
    res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, decimals);
  }
  if (res.ec != std::errc()) return "nan";
  return std::string(buf, res.ptr);
}

std::u16string FormatDoubleU16(double value, int decimals) { return Widen(FormatDouble(value, decimals)); }

std::optional<int64_t> ParseInt(std::string_view text) {
  if (!StripPlusSign(text)) return std::nullopt;
  int64_t value = 0;
  auto res = std::from_chars(text.data(), text.data() + text.size(), value);
  // The pointer test rejects trailing characters ("12x"); the error code rejects texts without
  // digits and values outside int64.
  if (res.ec != std::errc() || res.ptr != text.data() + text.size()) return std::nullopt;
  return value;
}

// The narrowed temporary lives until the call returns, and the result holds no view into it.
std::optional<int64_t> ParseInt(std::u16string_view text) { return ParseInt(NarrowForNumber(text)); }

std::optional<double> ParseDouble(std::string_view text) {
  if (!StripPlusSign(text)) return std::nullopt;
  double value = 0;
  // The general format takes "1e5" as well as "inf" and "nan", so those FormatDouble texts parse
  // back; "1e999" is out of range and gives nullopt.
  auto res = std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::general);
  if (res.ec != std::errc() || res.ptr != text.data() + text.size()) return std::nullopt;
  return value;
}

std::optional<double> ParseDouble(std::u16string_view text) { return ParseDouble(NarrowForNumber(text)); }

int64_t LeadingInt(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  bool negative = false;
  // The sign is read before the base prefix: "-$FF" is -255, while "$-FF" stops at once and gives
  // 0.
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  int base = 10;
  if (i < text.size() && text[i] == '$') base = 16, ++i;
  else if (i < text.size() && text[i] == '%') base = 2, ++i;
  // Accumulate as a negative number so that INT64_MIN is reachable, saturating on overflow.
  const int64_t min = std::numeric_limits<int64_t>::min();
  int64_t acc = 0;
  bool saturated = false;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    int digit;
    if (IsDigit(c)) digit = c - '0';
    else if (base == 16 && c >= 'a' && c <= 'f') digit = c - 'a' + 10;
    else if (base == 16 && c >= 'A' && c <= 'F') digit = c - 'A' + 10;
    else break;
    // Ends a binary number at the first digit above 1: "%12" reads as 1.
    if (digit >= base) break;
    if (saturated) continue;
    // Tests before multiplying, so acc never overflows. Division truncates toward zero: with acc
    // at -922337203685477580 in base 10, digit 8 gives a bound equal to acc and lands exactly on
    // min, while digit 9 gives -922337203685477579 and saturates.
    if (acc < (min + digit) / base) saturated = true;
    else acc = acc * base - digit;
  }
  if (saturated) return negative ? min : std::numeric_limits<int64_t>::max();
  if (negative) return acc;
  // Negating min would overflow, so "9223372036854775808" becomes the int64 maximum.
  return acc == min ? std::numeric_limits<int64_t>::max() : -acc;
}

int64_t LeadingInt(std::u16string_view text) { return LeadingInt(NarrowForNumber(text)); }

double LeadingDouble(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  // Only digits, one point and an exponent with digits: "1e" reads as 1, "inf" as 0.
  size_t end = i;
  bool digits = false;
  while (end < text.size() && IsDigit(text[end])) ++end, digits = true;
  // Digits on either side of the point are enough: "5." and ".5" are numbers, "." alone is 0.
  if (end < text.size() && text[end] == '.') {
    ++end;
    while (end < text.size() && IsDigit(text[end])) ++end, digits = true;
  }
  if (!digits) return 0.0;
  if (end < text.size() && (text[end] == 'e' || text[end] == 'E')) {
    // Looks ahead with a separate index; end moves only once an exponent digit is found, so "2e+"
    // keeps just the "2".
    size_t e = end + 1;
    if (e < text.size() && (text[e] == '-' || text[e] == '+')) ++e;
    if (e < text.size() && IsDigit(text[e])) {
      while (e < text.size() && IsDigit(text[e])) ++e;
      end = e;
    }
  }
  double value = 0;
  // The range begins after the sign, because from_chars refuses "+"; negating afterwards turns
  // "-0" into negative zero.
  std::from_chars(text.data() + i, text.data() + end, value, std::chars_format::general);
  return negative ? -value : value;
}

double LeadingDouble(std::u16string_view text) { return LeadingDouble(NarrowForNumber(text)); }

std::u16string CountedNoun(int64_t count, std::u16string_view one, std::u16string_view many) {
  // Only exactly 1 takes `one`; 0 and negative counts take `many`.
  return FormatIntU16(count) + u" " + std::u16string(count == 1 ? one : many);
}
