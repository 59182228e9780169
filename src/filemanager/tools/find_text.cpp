// The content test of Find Files; see find_text.h.
#include "filemanager/tools/find_text.h"

#include <algorithm>
#include <cstring>

#include "core/text/regex/regex.h"
#include "core/text/text_case.h"
#include "core/text/text_utf.h"
#include "platform/os/code_pages.h"

namespace {

bool IsWordChar(char16_t c) {
  return c >= 128 || c == u'_' || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9');
}

unsigned char FoldAscii(unsigned char b) { return b >= 'a' && b <= 'z' ? static_cast<unsigned char>(b - 32) : b; }

int64_t ZeroByteEnd(const unsigned char* bytes, int64_t length) {
  const void* z = std::memchr(bytes, 0, size_t(length));
  return z ? static_cast<const unsigned char*>(z) - bytes : length;
}

std::u16string DecodeUtf16Le(const unsigned char* bytes, int64_t length) {
  std::u16string out;
  out.reserve(size_t(length / 2));
  for (int64_t i = 0; i + 1 < length; i += 2) {
    const char16_t u = char16_t(bytes[i] | (bytes[i + 1] << 8));
    if (u == 0) break;
    out.push_back(u);
  }
  return out;
}

std::u16string DecodeCodePage(uint32_t codePage, const unsigned char* bytes, int64_t length) {
  std::u16string out;
  const int64_t end = ZeroByteEnd(bytes, length);
  if (!Platform_CodePages::Decode(codePage, std::string_view(reinterpret_cast<const char*>(bytes), size_t(end)), out))
    out.clear();
  return out;
}

// Whether every byte is below 0x80.
bool AllAscii(const unsigned char* bytes, int64_t length) {
  int64_t i = 0;
  for (; i + 8 <= length; i += 8) {
    uint64_t w;
    std::memcpy(&w, bytes + i, 8);
    if (w & 0x8080808080808080ULL) return false;
  }
  for (; i < length; ++i)
    if (bytes[i] & 0x80) return false;
  return true;
}

// The decoded test of the plain search on one text.
bool TextTest(const FindTextMatcher& m, std::u16string_view text) {
  if (text.empty()) return false;
  if (m.WholeWord) return FindWholeWord(text, m.Text, m.CaseSensitive);
  if (m.CaseSensitive) return text.find(m.Text) != std::u16string_view::npos;
  return Utf16ToLower(text).find(m.Compared) != std::u16string::npos;
}

// 1 match, 0 none, -1 the match or depth limit was hit.
int RegexMatchUtf8(const FindTextMatcher& m, const unsigned char* bytes, int64_t length) {
  if (length <= 0) return 0;
  int64_t s = 0, e = 0;
  return m.Regex->Match(bytes, length, 0, &s, &e);
}

int RegexMatch(const FindTextMatcher& m, std::u16string_view text) {
  if (text.empty()) return 0;
  const std::string utf8 = Utf16ToUtf8(text);
  return RegexMatchUtf8(m, reinterpret_cast<const unsigned char*>(utf8.data()), int64_t(utf8.size()));
}

bool RegexTest(const FindTextMatcher& m, std::u16string_view text) { return RegexMatch(m, text) == 1; }

// The UTF-8 range of a window with characters cut by its edges left out: a window inside a file
// may begin in the middle of a character and end before the end of one.
void TrimCutCharacters(const unsigned char* bytes, int64_t& from, int64_t& to, const FindWindow& w) {
  if (!w.AtFileStart)
    for (int k = 0; k < 3 && from < to && Utf8IsContinuation(bytes[from]); ++k) ++from;
  if (!w.AtFileEnd) {
    for (int k = 1; k <= 3 && to - k >= from; ++k) {
      const unsigned char b = bytes[to - k];
      if (Utf8IsContinuation(b)) continue;
      const int need = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
      if (need > k) to -= k;
      break;
    }
  }
}

bool ApplyBomTest(const FindTextMatcher& m, const unsigned char* bytes, int64_t length, const FindWindow& w) {
  const int64_t skip = w.AtFileStart ? (w.Bom == FindBom_Utf8 ? 3 : 2) : 0;
  bytes += skip;
  length -= skip;
  if (length <= 0) return false;
  if (w.Bom == FindBom_Utf16) {
    const std::u16string text = DecodeUtf16Le(bytes, length);
    return m.UseRegex ? RegexTest(m, text) : TextTest(m, text);
  }
  int64_t from = 0, to = ZeroByteEnd(bytes, length);
  TrimCutCharacters(bytes, from, to, w);
  const std::u16string text = Utf8ToUtf16(std::string_view(reinterpret_cast<const char*>(bytes + from), size_t(to - from)));
  return m.UseRegex ? RegexTest(m, text) : TextTest(m, text);
}

// The UTF-8 decoding of the plain search: run when the buffer is valid UTF-8.
bool Utf8PlainTest(const FindTextMatcher& m, const unsigned char* bytes, int64_t from, int64_t to) {
  if (to <= from) return false;
  if (m.Literal.usable && !m.WholeWord) {
    if (m.Literal.never) return false;
    int64_t end = 0;
    return FindByteLiteral(m.Literal, bytes, from, to, from, to, &end) >= 0;
  }
  return TextTest(m, Utf8ToUtf16(std::string_view(reinterpret_cast<const char*>(bytes + from), size_t(to - from))));
}

// Whether the text's UTF-8 bytes begin in [from, limit) of the buffer: the prepared literal's
// SIMD scan where it compares exactly those bytes, else the plain byte search.
bool RawUtf8Search(const FindTextMatcher& m, const unsigned char* bytes, int64_t length, int64_t from, int64_t limit) {
  if (m.RawUtf8Literal) {
    int64_t end = 0;
    return FindByteLiteral(m.Literal, bytes, 0, length, from, limit, &end) >= 0;
  }
  const int64_t n = int64_t(m.Utf8Bytes.size());
  return FindBytes(bytes + from, std::min(length, limit + n - 1) - from,
                   reinterpret_cast<const unsigned char*>(m.Utf8Bytes.data()), n, m.CaseSensitive) >= 0;
}

bool RawSearch(const FindTextMatcher& m, const unsigned char* bytes, int64_t length) {
  // The UTF-16 bytes of most texts hold a zero byte, which most buffers do not. The buffer is
  // looked at for both in chunks that stay in cache, so the zero-byte test reads no memory twice.
  constexpr int64_t kChunk = 64 * 1024;
  bool zeroSeen = m.Utf16Bytes.find('\0') == std::string::npos;  // or not needed
  for (int64_t from = 0; from < length; from += kChunk) {
    const int64_t limit = std::min(length, from + kChunk);
    if (RawUtf8Search(m, bytes, length, from, limit)) return true;
    if (!zeroSeen) zeroSeen = std::memchr(bytes + from, 0, size_t(limit - from)) != nullptr;
  }
  return zeroSeen && FindBytes(bytes, length, reinterpret_cast<const unsigned char*>(m.Utf16Bytes.data()),
                               int64_t(m.Utf16Bytes.size()), m.CaseSensitive) >= 0;
}

bool ReadableAnsiAsAscii(uint32_t codePage) { return codePage == 1251 || codePage == 1252; }

}  // namespace

void PrepareFindText(std::u16string_view text, bool caseSensitive, bool wholeWord, bool useRegex, FindTextMatcher& m) {
  m.Text.assign(text);
  m.CaseSensitive = caseSensitive;
  m.WholeWord = wholeWord;
  m.UseRegex = useRegex;
  m.Compared = caseSensitive ? m.Text : Utf16ToLower(text);
  m.Utf8Bytes = Utf16ToUtf8(text);
  m.Utf16Bytes.clear();
  for (char16_t u : text) {
    m.Utf16Bytes.push_back(char(u & 0xFF));
    m.Utf16Bytes.push_back(char(u >> 8));
  }
  m.Literal = ByteLiteral{};
  if (!useRegex && !text.empty()) PrepareByteLiteral(text, caseSensitive ? 1 : 0, m.Literal);
  // A fixed literal compares its bytes as FindBytes does (exactly, or up to ASCII case): where
  // they are the text's UTF-8 bytes, its scan is the raw one.
  const auto sameBytes = [caseSensitive](char a, char b) {
    return caseSensitive ? a == b : FoldAscii(static_cast<unsigned char>(a)) == FoldAscii(static_cast<unsigned char>(b));
  };
  m.RawUtf8Literal = m.Literal.usable && !m.Literal.never && m.Literal.fixedBytes &&
                     std::equal(m.Literal.bytes.begin(), m.Literal.bytes.end(), m.Utf8Bytes.begin(),
                                m.Utf8Bytes.end(), sameBytes);
  m.Regex.reset();
  if (useRegex && !text.empty()) {
    auto regex = std::make_unique<ByteRegex>();
    const uint32_t flags = (caseSensitive ? 0u : Regex_NoCase) | Regex_MultiLine | Regex_DotAll;
    if (regex->Compile(text, flags, false)) m.Regex = std::move(regex);
  }
  bool ascii = !text.empty();
  for (char16_t u : m.Compared) {
    if (u >= 0x80) ascii = false;
    // U+0130 and U+212A lower to "i" and "k".
    if (!caseSensitive && (u == u'i' || u == u'k')) ascii = false;
  }
  m.RawIsSuperset = !useRegex && ascii && ReadableAnsiAsAscii(Platform_CodePages::AnsiCodePage());
}

FindBom FindBomOf(const unsigned char* bytes, int64_t length) {
  if (length >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF) return FindBom_Utf8;
  if (length >= 2 && bytes[0] == 0xFF && bytes[1] == 0xFE) return FindBom_Utf16;
  return FindBom_None;
}

bool BufferContainsText(const FindTextMatcher& m, const unsigned char* bytes, int64_t length) {
  FindWindow w;
  if (bytes && length > 0) w.Bom = FindBomOf(bytes, length);
  return BufferContainsText(m, bytes, length, w);
}

int RawBufferDecision(const FindTextMatcher& m, const unsigned char* bytes, int64_t length, const FindWindow& w) {
  if (m.Text.empty()) return 1;
  if (!bytes || length <= 0) return 0;
  if (m.UseRegex) return m.Regex ? -1 : 0;
  if (!m.RawIsSuperset && m.WholeWord) return -1;
  const bool rawHit = RawSearch(m, bytes, length);
  if (m.RawIsSuperset && !rawHit) return 0;
  if (w.Bom != FindBom_None) return -1;  // a marked file answers from its decoded text alone
  return rawHit && !m.WholeWord ? 1 : -1;
}

bool BufferContainsText(const FindTextMatcher& m, const unsigned char* bytes, int64_t length, const FindWindow& w) {
  const int raw = RawBufferDecision(m, bytes, length, w);
  return raw >= 0 ? raw == 1 : DecodedBufferContainsText(m, bytes, length, w);
}

bool DecodedBufferContainsText(const FindTextMatcher& m, const unsigned char* bytes, int64_t length,
                               const FindWindow& w) {
  if (w.Bom != FindBom_None) return ApplyBomTest(m, bytes, length, w);
  const int64_t zero = ZeroByteEnd(bytes, length);
  int64_t from = 0, to = length;
  TrimCutCharacters(bytes, from, to, w);
  const bool valid = FindIsValidUtf8(bytes + from, to - from);
  const bool ascii = valid && AllAscii(bytes, zero);
  const uint32_t ansi = Platform_CodePages::AnsiCodePage();
  if (m.UseRegex) {
    // The decodings in order; the first match answers, and so does a limit hit (no match for
    // the whole buffer: a pattern that runs away on one decoding would on the next).
    const int64_t end = std::min(to, zero);
    const std::string_view piece(reinterpret_cast<const char*>(bytes + from), size_t(std::max<int64_t>(0, end - from)));
    int r = Utf8FirstInvalid(piece) < 0 ? RegexMatchUtf8(m, bytes + from, int64_t(piece.size()))
                                        : RegexMatch(m, Utf8ToUtf16(piece));
    if (r == 0) r = RegexMatch(m, DecodeUtf16Le(bytes, length));
    if (r == 0 && !(ascii && ReadableAnsiAsAscii(ansi))) {  // else 1251 and ANSI read it as UTF-8 did
      r = RegexMatch(m, DecodeCodePage(1251, bytes, length));
      if (r == 0 && ansi != 1251) r = RegexMatch(m, DecodeCodePage(ansi, bytes, length));
    }
    return r == 1;
  }
  if (valid && Utf8PlainTest(m, bytes, from, std::min(to, zero))) return true;
  // An ASCII text: the UTF-16 test finds nothing the raw UTF-16 search did not.
  if (!(m.RawIsSuperset && !m.WholeWord) && TextTest(m, DecodeUtf16Le(bytes, length))) return true;
  if (ascii && ReadableAnsiAsAscii(ansi)) return false;
  if (TextTest(m, DecodeCodePage(1251, bytes, length))) return true;
  if (ansi != 1251 && TextTest(m, DecodeCodePage(ansi, bytes, length))) return true;
  return false;
}

bool FindWholeWord(std::u16string_view text, std::u16string_view word, bool caseSensitive) {
  if (word.empty()) return false;
  std::u16string loweredText, loweredWord;
  if (!caseSensitive) {
    loweredText = Utf16ToLower(text);
    loweredWord = Utf16ToLower(word);
    text = loweredText;
    word = loweredWord;
  }
  for (size_t at = text.find(word); at != std::u16string_view::npos; at = text.find(word, at + 1)) {
    const size_t after = at + word.size();
    if ((at == 0 || !IsWordChar(text[at - 1])) && (after >= text.size() || !IsWordChar(text[after]))) return true;
  }
  return false;
}

bool FindIsValidUtf8(const unsigned char* bytes, int64_t length) {
  int64_t i = 0;
  while (i < length) {
    if (i + 8 <= length) {
      uint64_t w;
      std::memcpy(&w, bytes + i, 8);
      if (!(w & 0x8080808080808080ULL)) {
        i += 8;
        continue;
      }
    }
    const unsigned char b = bytes[i];
    int need = 0;
    unsigned char secondMin = 0x80;
    if (b < 0x80) {
      ++i;
      continue;
    } else if (b >= 0xC2 && b <= 0xDF) {
      need = 1;
    } else if ((b & 0xF0) == 0xE0) {
      need = 2;
      if (b == 0xE0) secondMin = 0xA0;
    } else if ((b & 0xF8) == 0xF0) {
      need = 3;
      if (b == 0xF0) secondMin = 0x90;
    } else {
      return false;
    }
    if (length - i <= need) return false;
    for (int k = 1; k <= need; ++k)
      if (!Utf8IsContinuation(bytes[i + k])) return false;
    if (bytes[i + 1] < secondMin) return false;
    i += need + 1;
  }
  return true;
}

int64_t FindBytes(const unsigned char* haystack, int64_t length, const unsigned char* needle, int64_t needleLength,
                  bool caseSensitive) {
  if (!haystack || !needle || needleLength <= 0 || length < needleLength) return -1;
  // Candidates come from the needle's rarest byte (without case, both cases of a letter), found
  // with memchr, which runs far faster than a byte loop.
  int64_t k = 0;
  for (int64_t i = 1; i < needleLength; ++i)
    if (ByteCommonness(needle[i]) < ByteCommonness(needle[k])) k = i;
  const unsigned char upper = caseSensitive ? needle[k] : FoldAscii(needle[k]);
  const unsigned char lower =
      !caseSensitive && upper >= 'A' && upper <= 'Z' ? static_cast<unsigned char>(upper + 32) : upper;
  const unsigned char* const first = haystack + k;            // where the anchor of start 0 lies
  const unsigned char* const none = haystack + length;        // past the anchor of the last start
  const unsigned char* next[2] = {nullptr, lower == upper ? none : nullptr};
  for (int64_t from = 0; from <= length - needleLength;) {
    // The next anchor of either case at or after the anchor of `from`; each run redone once passed.
    const unsigned char* const at = first + from;
    const size_t span = size_t(length - needleLength - from + 1);
    for (int c = 0; c < 2; ++c) {
      if (next[c] == none || (next[c] && next[c] >= at)) continue;
      const void* found = std::memchr(at, c == 0 ? upper : lower, span);
      next[c] = found ? static_cast<const unsigned char*>(found) : none;
    }
    const unsigned char* candidate = std::min(next[0], next[1]);
    if (candidate == none) return -1;
    const int64_t start = (candidate - haystack) - k;
    if (caseSensitive) {
      if (std::memcmp(haystack + start, needle, size_t(needleLength)) == 0) return start;
    } else {
      int64_t i = 0;
      while (i < needleLength && FoldAscii(haystack[start + i]) == FoldAscii(needle[i])) ++i;
      if (i == needleLength) return start;
    }
    from = start + 1;
  }
  return -1;
}
