// Case mapping through glibc's built-in C.UTF-8 tables (towupper_l / towlower_l), which do not
// depend on which locales are installed nor on the locale the process has set.
#include "core/text/text_case.h"

#include <locale.h>
#include <wctype.h>

#include <algorithm>
#include <unordered_map>

#include "core/text/text_utf.h"

namespace {

locale_t CaseLocale() {
  static const locale_t loc = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
  return loc;
}

char32_t MapChar(char32_t c, bool upper) {
  if (c < 0x80) {
    if (upper && c >= 'a' && c <= 'z') return c - 32;
    if (!upper && c >= 'A' && c <= 'Z') return c + 32;
    return c;
  }
  locale_t loc = CaseLocale();
  if (loc == static_cast<locale_t>(nullptr)) return c;
  wint_t mapped = upper ? towupper_l(static_cast<wint_t>(c), loc) : towlower_l(static_cast<wint_t>(c), loc);
  // Keep the length in code units: a mapping that crosses the BMP boundary is not taken.
  if ((c > 0xFFFF) != (mapped > 0xFFFF)) return c;
  return static_cast<char32_t>(mapped);
}

std::u16string MapText(std::u16string_view text, bool upper) {
  std::u16string out(text);
  for (size_t i = 0; i < out.size(); ++i) {
    char16_t c = out[i];
    if (c < 0x80) {
      out[i] = static_cast<char16_t>(MapChar(c, upper));
    } else if (IsHighSurrogate(c) && i + 1 < out.size() && IsLowSurrogate(out[i + 1])) {
      char32_t cp = 0x10000 + ((char32_t(c) - 0xD800) << 10) + (char32_t(out[i + 1]) - 0xDC00);
      char32_t m = MapChar(cp, upper) - 0x10000;
      out[i] = static_cast<char16_t>(0xD800 + (m >> 10));
      out[i + 1] = static_cast<char16_t>(0xDC00 + (m & 0x3FF));
      ++i;
    } else if (!IsHighSurrogate(c) && !IsLowSurrogate(c)) {
      out[i] = static_cast<char16_t>(MapChar(c, upper));
    }
  }
  return out;
}

}  // namespace

std::u16string Utf16ToUpper(std::u16string_view text) { return MapText(text, true); }
std::u16string Utf16ToLower(std::u16string_view text) { return MapText(text, false); }

char32_t LowerCodePoint(char32_t c) { return MapChar(c, false); }

std::vector<char32_t> CodePointsLoweringTo(char32_t c) {
  // Only code points that some other code point lowers to get an entry; the rest answer {c} or {}.
  static const auto* table = [] {
    auto* t = new std::unordered_map<char32_t, std::vector<char32_t>>();
    for (char32_t x = 0; x <= 0x10FFFF; ++x) {
      if (x == 0xD800) x = 0xE000;
      const char32_t lower = MapChar(x, false);
      if (lower == x) continue;
      auto& list = (*t)[lower];
      if (list.empty() && MapChar(lower, false) == lower) list.push_back(lower);
      list.push_back(x);
    }
    for (auto& entry : *t) std::sort(entry.second.begin(), entry.second.end());
    return t;
  }();
  auto it = table->find(c);
  if (it != table->end()) return it->second;
  std::vector<char32_t> single;
  if ((c < 0xD800 || (c > 0xDFFF && c <= 0x10FFFF)) && MapChar(c, false) == c) single.push_back(c);
  return single;
}
