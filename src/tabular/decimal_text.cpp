// Decimal number texts taken apart exactly (see decimal_text.h).
#include "tabular/decimal_text.h"

#include <charconv>
#include <cmath>
#include <string>

#include "tabular/number_grammar.h"

namespace {

constexpr int64_t kMaxIntegerExponent = 19;  // 10^20 > 2^64
constexpr int64_t kExponentCap = 1000000;   // far past the double range either way

template <typename Unit>
bool Split(const Unit* p, int64_t count, DecimalParts& out) {
  out = DecimalParts{};
  const Unit* c = p;
  const Unit* const end = p + count;
  out.negative = ReadNumberSign(c, end);
  int64_t anyDigits = 0;
  int64_t pendingZeros = 0;  // zeros after the last non-zero digit, not yet in the mantissa
  int64_t dropped = 0;       // significant digits past the 19 kept
  int64_t scale = 0;         // digits read after the point (they lower the exponent)
  // Digits join the mantissa while it has room; once one is dropped, all after it are.
  auto push = [&](uint64_t d) {
    if (dropped == 0 && out.mantissa <= (~uint64_t(0) - d) / 10) out.mantissa = out.mantissa * 10 + d;
    else ++dropped;
    ++out.digits;
  };
  auto digit = [&](int d) {
    ++anyDigits;
    if (d == 0) {
      if (!out.zero) ++pendingZeros;
      return;
    }
    for (; pendingZeros > 0; --pendingZeros) push(0);
    push(uint64_t(d));
    out.zero = false;
  };
  while (c < end && *c >= Unit('0') && *c <= Unit('9')) digit(int(*c++ - Unit('0')));
  if (c < end && *c == Unit('.')) {
    ++c;
    while (c < end && *c >= Unit('0') && *c <= Unit('9')) {
      digit(int(*c++ - Unit('0')));
      ++scale;
    }
  }
  if (anyDigits == 0) return false;
  int64_t exponent = 0;
  if (!ReadNumberExponent(c, end, kExponentCap, &exponent) || c != end) return false;
  // Dropped digits always end in a non-zero one (zeros join only in front of a non-zero digit).
  out.longDigits = dropped > 0;
  out.exponent = out.zero ? 0 : exponent - scale + pendingZeros + dropped;
  return true;
}

constexpr double kExactPowers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                   1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// The integer value when it is one below 2^64 (sign apart).
bool IntegerMagnitude(const DecimalParts& parts, unsigned __int128& magnitude) {
  if (parts.zero) {
    magnitude = 0;
    return true;
  }
  if (parts.longDigits || parts.exponent < 0 || parts.exponent > kMaxIntegerExponent) return false;
  unsigned __int128 v = parts.mantissa;
  for (int64_t i = 0; i < parts.exponent; ++i) v *= 10;
  if (v > ~uint64_t(0)) return false;
  magnitude = v;
  return true;
}

}  // namespace

bool SplitDecimal(std::string_view text, DecimalParts& parts) {
  return Split(text.data(), int64_t(text.size()), parts);
}

bool SplitDecimal(std::u16string_view text, DecimalParts& parts) {
  return Split(text.data(), int64_t(text.size()), parts);
}

double DecimalToDouble(const DecimalParts& parts, std::string_view text) {
  const double sign = parts.negative ? -1.0 : 1.0;
  if (parts.zero) return sign * 0.0;
  // Far outside the range the value is infinity or zero whatever its digits (the first digit
  // is worth 10^(digits - 1 + exponent)); this also keeps the text below short.
  const int64_t magnitude = parts.digits - 1 + parts.exponent;
  if (magnitude > 400) return sign * HUGE_VAL;
  if (magnitude < -400) return sign * 0.0;
  // Mantissa and power are both exact doubles here, so the one operation rounds once.
  if (!parts.longDigits && parts.mantissa < (uint64_t(1) << 53) && parts.exponent >= -22 &&
      parts.exponent <= 22) {
    const double m = double(parts.mantissa);
    return sign * (parts.exponent >= 0 ? m * kExactPowers[parts.exponent] : m / kExactPowers[-parts.exponent]);
  }
  // The library's correctly rounded reading: of the text itself when it is at hand (it has no
  // "+" sign in front), else of the digits kept, where a final 1 stands for the dropped ones.
  std::string digits;
  if (!text.empty() && (text[0] == '+' || text[0] == '-')) text.remove_prefix(1);
  if (!parts.longDigits || text.empty()) {
    digits = std::to_string(parts.mantissa);
    int64_t exponent = parts.exponent;
    if (parts.longDigits) {
      digits.push_back('1');
      --exponent;
    }
    digits += "e" + std::to_string(exponent);
    text = digits;
  }
  double v = 0;
  const auto r = std::from_chars(text.data(), text.data() + text.size(), v);
  if (r.ec == std::errc::result_out_of_range) v = magnitude > 0 ? HUGE_VAL : 0.0;
  return sign * v;
}

bool DecimalIsExactDouble(const DecimalParts& parts) {
  if (parts.zero) return true;
  // The shortest form of a double has at most 17 significant digits.
  if (parts.longDigits || parts.digits > 17) return false;
  // Up to 15 significant digits every decimal in the normal range survives the trip through a
  // double (no two of them share one), so its shortest form is itself.
  const int64_t magnitude = parts.digits - 1 + parts.exponent;
  if (parts.digits <= 15 && magnitude >= -307 && magnitude <= 307) return true;
  const double d = DecimalToDouble(parts);
  if (!std::isfinite(d) || d == 0.0) return false;
  char buffer[64];
  // Scientific form: the plain one may print an integer's exact digits instead of the shortest.
  const auto r = std::to_chars(buffer, buffer + sizeof buffer, std::fabs(d), std::chars_format::scientific);
  DecimalParts back;
  if (r.ec != std::errc() || !SplitDecimal(std::string_view(buffer, size_t(r.ptr - buffer)), back)) return false;
  return back.mantissa == parts.mantissa && back.exponent == parts.exponent;
}

bool DecimalToInt64(const DecimalParts& parts, int64_t* value) {
  unsigned __int128 magnitude;
  if (!IntegerMagnitude(parts, magnitude)) return false;
  const unsigned __int128 limit = parts.negative ? (unsigned __int128)(uint64_t(1) << 63)
                                                 : (unsigned __int128)((uint64_t(1) << 63) - 1);
  if (magnitude > limit) return false;
  if (value) *value = parts.negative ? int64_t(-(__int128)magnitude) : int64_t(magnitude);
  return true;
}

void DecimalSortKey(const DecimalParts& parts, double* value, int32_t* remainder, std::string_view text) {
  unsigned __int128 magnitude;
  double v;
  int32_t rest = 0;
  if (parts.zero) {
    v = 0.0;  // -0 is 0, as any number-aware comparison has it
  } else if (IntegerMagnitude(parts, magnitude)) {
    // Converting rounds to the nearest double; what it rounded away is at most half a unit in
    // the last place, 1,024 below 2^64.
    const double nearest = double(uint64_t(magnitude));
    const __int128 diff = (__int128)magnitude - (__int128)nearest;
    v = parts.negative ? -nearest : nearest;
    rest = int32_t(parts.negative ? -diff : diff);
  } else {
    v = DecimalToDouble(parts, text);
  }
  if (value) *value = v;
  if (remainder) *remainder = rest;
}
