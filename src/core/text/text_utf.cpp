// UTF-8 <-> UTF-16 conversion; the rules are described in text_utf.h.
#include "core/text/text_utf.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "core/text/encodings/utf8_block_masks.h"

namespace {

inline bool IsContinuation(unsigned char b) { return (b & 0xC0) == 0x80; }

// Decodes the well-formed sequence of `len` bytes at p (len from Utf8SequenceLength, > 1).
inline char32_t DecodeSequence(const unsigned char* p, int len) {
  switch (len) {
    case 2: return char32_t(p[0] & 0x1F) << 6 | (p[1] & 0x3F);
    case 3: return char32_t(p[0] & 0x0F) << 12 | char32_t(p[1] & 0x3F) << 6 | (p[2] & 0x3F);
    default:
      return char32_t(p[0] & 0x07) << 18 | char32_t(p[1] & 0x3F) << 12 | char32_t(p[2] & 0x3F) << 6 |
             (p[3] & 0x3F);
  }
}

// The first byte at or after i that is not ASCII, eight bytes at a time (the common case of logs
// and CSV); n when there is none.
inline int64_t SkipAscii(const unsigned char* p, int64_t i, int64_t n) {
  while (i + 32 <= n) {  // four words a step: long runs of ASCII are the common case
    uint64_t w[4];
    std::memcpy(w, p + i, 32);
    if ((w[0] | w[1] | w[2] | w[3]) & 0x8080808080808080ULL) break;
    i += 32;
  }
  while (i + 8 <= n) {
    uint64_t chunk;
    std::memcpy(&chunk, p + i, 8);
    if (chunk & 0x8080808080808080ULL) break;
    i += 8;
  }
  while (i < n && p[i] < 0x80) ++i;
  return i;
}

#if defined(__SSE2__)
// The decoded length of p[0, n) when every byte belongs to a well-formed sequence and the range
// neither begins nor ends inside one; false otherwise (the caller then counts byte by byte).
// Checked 64 bytes at a time: the continuation bytes must be exactly those the lead bytes before
// them call for, no byte may be C0, C1 or F5 and above, and the second byte after E0, ED, F0
// and F4 must lie in the narrower range those leads allow.
bool WellFormedUnits(const unsigned char* p, int64_t n, int64_t* units) {
  uint64_t carry = 0, afterE0 = 0, afterED = 0, afterF0 = 0, afterF4 = 0;
  int64_t count = 0;
  unsigned char tail[64];
  for (int64_t i = 0; i < n; i += 64) {
    const unsigned char* q = p + i;
    uint64_t valid = ~uint64_t(0);
    if (n - i < 64) {  // the last block, padded with NULs (ASCII: no sequence can go on into them)
      std::memset(tail, 0, sizeof tail);
      std::memcpy(tail, q, size_t(n - i));
      q = tail;
      valid = (uint64_t(1) << (n - i)) - 1;
    }
    const Utf8BlockMasks m = Utf8MasksOf(q);
    const uint64_t expected = (m.lead2 << 1) | (m.lead3 << 2) | (m.lead4 << 3) | carry;
    if (expected != m.cont || m.bad) return false;
    const uint64_t e0 = (m.e0 << 1) | afterE0, ed = (m.ed << 1) | afterED, f0 = (m.f0 << 1) | afterF0,
                   f4 = (m.f4 << 1) | afterF4;
    if ((e0 & ~m.geA0) || (ed & m.geA0) || (f0 & ~m.ge90) || (f4 & m.ge90)) return false;
    carry = (m.lead2 >> 63) | (m.lead3 >> 62) | (m.lead4 >> 61);
    afterE0 = m.e0 >> 63;
    afterED = m.ed >> 63;
    afterF0 = m.f0 >> 63;
    afterF4 = m.f4 >> 63;
    // An all-ASCII block (most of every log) needs no count of its bits: the build targets CPUs
    // without a popcount instruction, where each count is a library call.
    if ((m.cont | m.lead2 | m.lead3 | m.lead4) == 0) count += n - i < 64 ? n - i : 64;
    else count += __builtin_popcountll(~m.cont & valid) + __builtin_popcountll(m.lead4 & valid);
  }
  if (carry) return false;  // the range ends inside a sequence
  *units = count;
  return true;
}
#endif

}  // namespace

int64_t Utf8AsciiPrefixLength(std::string_view bytes) {
  return SkipAscii(reinterpret_cast<const unsigned char*>(bytes.data()), 0, int64_t(bytes.size()));
}

int64_t Utf8DecodedLength(std::string_view bytes) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const int64_t n = int64_t(bytes.size());
  // The ASCII before the first other byte needs no sequence check.
  const int64_t lead = SkipAscii(p, 0, n);
  if (lead == n) return n;
  int64_t units = 0;
#if defined(__SSE2__)
  if (n - lead >= 64 && WellFormedUnits(p + lead, n - lead, &units)) return lead + units;
#endif
  units = lead;
  for (int64_t i = lead; i < n;) {
    const int64_t ascii = SkipAscii(p, i, n);
    units += ascii - i;
    i = ascii;
    if (i >= n) break;
    const int len = Utf8SequenceLength(p, i, n);
    units += len == 4 ? 2 : 1;
    i += len;
  }
  return units;
}

int64_t Utf8FirstInvalid(std::string_view bytes) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const int64_t n = int64_t(bytes.size());
  const int64_t lead = SkipAscii(p, 0, n);
  if (lead == n) return -1;
#if defined(__SSE2__)
  int64_t units = 0;
  if (n - lead >= 64 && WellFormedUnits(p + lead, n - lead, &units)) return -1;
#endif
  for (int64_t i = lead; i < n;) {
    i = SkipAscii(p, i, n);
    if (i >= n) break;
    const int len = Utf8SequenceLength(p, i, n);
    if (len == 1) return i;
    i += len;
  }
  return -1;
}

char32_t Utf8DecodeAt(const unsigned char* bytes, int64_t i, int64_t end, int* length) {
  const int len = Utf8SequenceLength(bytes, i, end);
  if (length) *length = len;
  if (len == 1) return bytes[i] < 0x80 ? char32_t(bytes[i]) : char32_t(0xFFFD);
  return DecodeSequence(bytes + i, len);
}

void AppendUtf8AsUtf16(std::u16string& out, std::string_view bytes) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const int64_t n = int64_t(bytes.size());
  // Every sequence decodes to no more units than it has bytes, so one resize is enough.
  const size_t base = out.size();
  out.resize(base + bytes.size());
  char16_t* w = out.data() + base;
  for (int64_t i = 0; i < n;) {
    // ASCII runs, sixteen or eight bytes at a time: the common case of logs and CSV.
#if defined(__SSE2__)
    while (i + 16 <= n) {
      const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
      if (_mm_movemask_epi8(chunk) != 0) break;
      const __m128i zero = _mm_setzero_si128();
      _mm_storeu_si128(reinterpret_cast<__m128i*>(w), _mm_unpacklo_epi8(chunk, zero));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(w + 8), _mm_unpackhi_epi8(chunk, zero));
      w += 16;
      i += 16;
    }
#endif
    while (i + 8 <= n) {
      uint64_t chunk;
      std::memcpy(&chunk, p + i, 8);
      if (chunk & 0x8080808080808080ULL) break;
      for (int k = 0; k < 8; ++k) w[k] = char16_t(p[i + k]);
      w += 8;
      i += 8;
    }
    if (i >= n) break;
    const unsigned char b = p[i];
    if (b < 0x80) {
      *w++ = char16_t(b);
      ++i;
      continue;
    }
    const int len = Utf8SequenceLength(p, i, n);
    if (len == 1) {
      *w++ = u'\uFFFD';
    } else {
      const char32_t cp = DecodeSequence(p + i, len);
      if (cp >= 0x10000) {
        *w++ = char16_t(0xD800 + ((cp - 0x10000) >> 10));
        *w++ = char16_t(0xDC00 + ((cp - 0x10000) & 0x3FF));
      } else {
        *w++ = char16_t(cp);
      }
    }
    i += len;
  }
  out.resize(size_t(w - out.data()));
}

std::u16string Utf8ToUtf16(std::string_view bytes) {
  std::u16string out;
  AppendUtf8AsUtf16(out, bytes);
  return out;
}

void AppendUtf16AsUtf8(std::string& out, std::u16string_view text) {
  // Written through a pointer into room for the worst case (three bytes a unit; a surrogate pair
  // takes four for its two), then cut to what was written: no per-byte growth checks.
  const size_t n = text.size();
  const size_t old = out.size();
  out.resize(old + 3 * n);
  char* q = out.data() + old;
  for (size_t i = 0; i < n; ++i) {
    char32_t cp = text[i];
    if (cp < 0x80) {
      *q++ = char(cp);
      continue;
    }
    if (IsHighSurrogate(char16_t(cp)) && i + 1 < n && IsLowSurrogate(text[i + 1])) {
      cp = 0x10000 + ((cp - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      ++i;
    } else if (IsHighSurrogate(char16_t(cp)) || IsLowSurrogate(char16_t(cp))) {
      cp = 0xFFFD;  // an unpaired surrogate has no UTF-8 form
    }
    if (cp < 0x800) {
      *q++ = char(0xC0 | (cp >> 6));
      *q++ = char(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
      *q++ = char(0xE0 | (cp >> 12));
      *q++ = char(0x80 | ((cp >> 6) & 0x3F));
      *q++ = char(0x80 | (cp & 0x3F));
    } else {
      *q++ = char(0xF0 | (cp >> 18));
      *q++ = char(0x80 | ((cp >> 12) & 0x3F));
      *q++ = char(0x80 | ((cp >> 6) & 0x3F));
      *q++ = char(0x80 | (cp & 0x3F));
    }
  }
  out.resize(size_t(q - out.data()));
}

std::string Utf16ToUtf8(std::u16string_view text) {
  std::string out;
  AppendUtf16AsUtf8(out, text);
  return out;
}

std::u16string AsciiToUtf16(std::string_view ascii) {
  std::u16string out(ascii.size(), u'\0');
  for (size_t i = 0; i < ascii.size(); ++i) out[i] = char16_t(static_cast<unsigned char>(ascii[i]));
  return out;
}
