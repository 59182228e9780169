// Pattern and random texts; see check_text_builders.h.
#include "selfcheck/core/check_text_builders.h"

#include "selfcheck/common/check_random.h"

// Builds texts of an exact length, one predictable and one drawn from the seeded generator.
std::u16string MakeHexPatternText(int64_t n) {
  static const char16_t kPattern[] = u"0123456789abcdef";
  std::u16string out;
  if (n <= 0) return out;
  out.reserve(size_t(n));
  while (int64_t(out.size()) + 16 <= n) out.append(kPattern, 16);
  // The rest, 0 to 15 characters: n = 20 gives one whole block and then "0123".
  out.append(kPattern, size_t(n - int64_t(out.size())));
  return out;
}

std::u16string MakeRandomBmpText(int64_t n) {
  if (n <= 0) return {};
  std::u16string out(size_t(n), u' ');
  // The upper bound stops just below the surrogates, so each unit is a whole character.
  for (char16_t& unit : out) unit = char16_t(CheckRandomRange(0x20, 0xD7FF));
  return out;
}
