// ASCII case folding and trimming; see ascii_text.h.
#include "core/text/ascii_text.h"

// Folds, compares, searches and trims text by looking at ASCII characters alone. The folding
// functions return new strings, while the trims return views into the caller's text, which must
// outlive them.
std::u16string AsciiUpperCopy(std::u16string_view text) {
  std::u16string out(text);
  for (char16_t& c : out) c = AsciiUpper(c);
  return out;
}

std::u16string AsciiLowerCopy(std::u16string_view text) {
  std::u16string out(text);
  for (char16_t& c : out) c = AsciiLower(c);
  return out;
}

std::string AsciiUpperBytes(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = char(c - 32);
  return out;
}

std::string AsciiLowerBytes(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = char(c + 32);
  return out;
}

// The length test also keeps b[i] in range.
bool AsciiEqualIgnoreCase(std::u16string_view a, std::u16string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (AsciiUpper(a[i]) != AsciiUpper(b[i])) return false;
  }
  return true;
}

size_t AsciiFindIgnoreCase(std::u16string_view haystack, std::u16string_view needle, size_t from) {
  // Testing `from` first keeps the unsigned subtraction from wrapping when it lies past the end.
  if (from > haystack.size() || needle.size() > haystack.size() - from) return std::u16string_view::npos;
  // The last start where the needle still fits: 10 characters and a needle of 3 give 7.
  const size_t last = haystack.size() - needle.size();
  for (size_t p = from; p <= last; ++p) {
    if (AsciiEqualIgnoreCase(haystack.substr(p, needle.size()), needle)) return p;
  }
  return std::u16string_view::npos;
}

// Text made only of blanks moves b up to e, so the second loop does not run and the view is empty.
std::u16string_view TrimSpacesAndTabs(std::u16string_view text) {
  size_t b = 0, e = text.size();
  while (b < e && (text[b] == u' ' || text[b] == u'\t')) ++b;
  while (e > b && (text[e - 1] == u' ' || text[e - 1] == u'\t')) --e;
  return text.substr(b, e - b);
}

std::u16string_view TrimBlanks(std::u16string_view text) {
  auto blank = [](char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; };
  size_t b = 0, e = text.size();
  while (b < e && blank(text[b])) ++b;
  while (e > b && blank(text[e - 1])) --e;
  return text.substr(b, e - b);
}

// For example, 'b' gives 1 + 10 = 11.
int AsciiHexDigitValue(char16_t c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  return -1;
}

bool AsciiStartsWithIgnoreCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  // Going through unsigned char keeps bytes from 0x80 up at 0x80-0xFF, outside the folded letters,
  // so they must match exactly.
  for (size_t i = 0; i < prefix.size(); ++i)
    if (AsciiLower(char16_t(static_cast<unsigned char>(text[i]))) !=
        AsciiLower(char16_t(static_cast<unsigned char>(prefix[i]))))
      return false;
  return true;
}
