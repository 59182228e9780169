// Message templates (see log_report_template.h and LogReport_MessageBody in log_report.h).
#include "logs/report/log_report_template.h"

#include <immintrin.h>

#include <algorithm>
#include <bit>
#include <cstring>

#include "core/text/text_utf.h"
#include "logs/report/log_report.h"

namespace {

constexpr size_t kTemplateLength = 100;

// The characters of a timestamp prefix: digits, "-", ":", ".", ",", blank, "T", "Z", "[", "]".
template <class C>
constexpr bool InPrefixSet(C c) {
  return (c >= '0' && c <= '9') || c == '-' || c == ':' || c == '.' || c == ',' || c == ' ' || c == 'T' ||
         c == 'Z' || c == '[' || c == ']';
}

template <class C>
C UpperAscii(C c) {
  return c >= 'a' && c <= 'z' ? C(c - 32) : c;
}

constexpr uint64_t WordBits(const char* w, size_t n) {
  uint64_t v = 0;
  for (size_t k = 0; k < n; ++k) v |= uint64_t(static_cast<unsigned char>(w[k])) << (8 * k);
  return v;
}

// The length of the level word a message starts with (5, 4 or 0), from its first five characters
// in upper case as one number (zeros past the end), compared with each word at once: the words
// take turns from line to line, so no branch can guess them.
inline size_t LevelWordLength(uint64_t upperFive, size_t size) {
  const uint64_t four = upperFive & 0xFFFFFFFFu;
  const bool five = size >= 5 && ((upperFive == WordBits("FATAL", 5)) | (upperFive == WordBits("ERROR", 5)) |
                                  (upperFive == WordBits("DEBUG", 5)) | (upperFive == WordBits("TRACE", 5)));
  const bool fourth = size >= 4 && ((four == WordBits("WARN", 4)) | (four == WordBits("INFO", 4)));
  return five ? 5 : fourth ? 4 : 0;
}

// Steps 3 and 4 once the level word's length is known: it goes, and a "-" or ":" after it, blanks
// trimmed.
template <class View>
View StripWord(View m, size_t word) {
  auto trim = [](View v) {
    while (!v.empty() && v.front() == ' ') v.remove_prefix(1);
    while (!v.empty() && v.back() == ' ') v.remove_suffix(1);
    return v;
  };
  m.remove_prefix(word);
  m = trim(m);
  if (!m.empty() && (m.front() == '-' || m.front() == ':')) m = trim(m.substr(1));
  return m;
}

// Steps 3 and 4 on a message view.
template <class View>
View StripLevelWord(View m) {
  uint64_t word = 0;
  for (size_t k = 0; k < 5 && k < m.size(); ++k) word |= uint64_t(static_cast<unsigned char>(UpperAscii(m[k]))) << (8 * k);
  return StripWord(m, LevelWordLength(word, m.size()));
}

// The same on bytes that may be read eight past the message's start (a line's padding): the five
// characters in one load, bit 5 of each cleared. That gives the upper case of an ASCII letter and
// turns no other byte into an upper-case letter, so the words compare as above.
std::string_view StripLevelWordPadded(std::string_view m) {
  uint64_t bytes;
  std::memcpy(&bytes, m.data(), 8);
  return StripWord(m, LevelWordLength(bytes & 0xDFDFDFDFDFull, m.size()));
}

template <class View>
View SkipPrefix(View line) {
  size_t i = 0;
  while (i < line.size() && InPrefixSet(line[i])) ++i;  // the leading blanks are in the set
  return line.substr(i);
}

// Step 5: every run of ASCII digits becomes "<N>"; step 6 is the caller's.
template <class View, class Out>
void ReplaceDigitRuns(View m, Out& out) {
  for (size_t i = 0; i < m.size();) {
    if (m[i] >= '0' && m[i] <= '9') {
      while (i < m.size() && m[i] >= '0' && m[i] <= '9') ++i;
      out.push_back('<');
      out.push_back('N');
      out.push_back('>');
    } else {
      out.push_back(m[i++]);
    }
  }
}

}  // namespace

std::u16string LogReport_MessageBody(std::u16string_view line) {
  if (line.empty()) return {};
  const std::u16string_view message = StripLevelWord(SkipPrefix(line));
  std::u16string out;
  out.reserve(message.size() + 8);
  ReplaceDigitRuns(message, out);
  if (out.size() > kTemplateLength) {
    // Never half a surrogate pair: that would print as U+FFFD.
    size_t cut = kTemplateLength;
    if (IsHighSurrogate(out[cut - 1]) && IsLowSurrogate(out[cut])) --cut;
    out.resize(cut);
    out += u"...";
  }
  return out;
}

namespace {

// The 16 bytes of a line at i, zeros past its end (a line may end where its buffer does). The
// last bytes are read in two overlapping pieces of eight (or four), the second shifted into place.
inline __m128i Load16(const char* p, size_t i, size_t n) {
  if (i + 16 <= n) return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
  p += i;
  const size_t len = n - i;
  uint64_t lo = 0, hi = 0;
  if (len >= 8) {
    std::memcpy(&lo, p, 8);
    if (len > 8) {
      std::memcpy(&hi, p + len - 8, 8);
      hi >>= 8 * (16 - len);
    }
  } else if (len >= 4) {
    uint32_t a, b;
    std::memcpy(&a, p, 4);
    std::memcpy(&b, p + len - 4, 4);
    lo = a | (uint64_t(b) << (8 * (len - 4)));
  } else {
    for (size_t k = 0; k < len; ++k) lo |= uint64_t(static_cast<unsigned char>(p[k])) << (8 * k);
  }
  return _mm_set_epi64x(int64_t(hi), int64_t(lo));
}

// The same where the 16 bytes at i may be read whatever the line's end (its buffer goes on):
// one load, the bytes past the end zeroed.
alignas(16) constexpr unsigned char kIota[16] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
inline __m128i Load16Padded(const char* p, size_t i, size_t n) {
  const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
  const __m128i left = _mm_set1_epi8(char(std::min<size_t>(n - i, 16)));
  return _mm_and_si128(v, _mm_cmpgt_epi8(left, _mm_load_si128(reinterpret_cast<const __m128i*>(kIota))));
}

// The 16 bytes at i of a line of n bytes, zeros past its end, by the load that fits the line's
// buffer.
template <bool kPadded>
inline __m128i LineBlock(const char* p, size_t i, size_t n) {
  return kPadded ? Load16Padded(p, i, n) : Load16(p, i, n);
}

// The length of the timestamp prefix (SkipPrefix's), 16 bytes a step: "," to ":" but "/", and
// the blank, "T", "Z", "[" and "]" (a zero past the end is none of them).
template <bool kPadded>
size_t PrefixLength(std::string_view line) {
  const char* p = line.data();
  const size_t n = line.size();
  for (size_t i = 0; i < n; i += 16) {
    const __m128i v = LineBlock<kPadded>(p, i, n);
    auto is = [&](char c) { return _mm_cmpeq_epi8(v, _mm_set1_epi8(c)); };
    const __m128i range = _mm_andnot_si128(
        is('/'), _mm_and_si128(_mm_cmpgt_epi8(v, _mm_set1_epi8(',' - 1)), _mm_cmplt_epi8(v, _mm_set1_epi8(':' + 1))));
    const __m128i in = _mm_or_si128(_mm_or_si128(range, _mm_or_si128(is(' '), is('T'))),
                                    _mm_or_si128(is('Z'), _mm_or_si128(is('['), is(']'))));
    const auto outside = unsigned(~_mm_movemask_epi8(in)) & 0xFFFFu;
    if (outside) return std::min(n, i + size_t(__builtin_ctz(outside)));
  }
  return n;
}

// The bytes of a line are ASCII when no byte has its high bit set (16 at a step).
template <bool kPadded>
bool IsAscii(std::string_view v) {
  __m128i any = _mm_setzero_si128();
  for (size_t i = 0; i < v.size(); i += 16) any = _mm_or_si128(any, LineBlock<kPadded>(v.data(), i, v.size()));
  return _mm_movemask_epi8(any) == 0;
}

// ReplaceDigitRuns of an ASCII message into `out`, stopping once more than kTemplateLength bytes
// are written (the template is cut there): the bytes between digits are copied 16 at a time.
template <bool kPadded>
size_t AsciiDigitRuns(std::string_view m, char* out) {
  const char* p = m.data();
  const size_t n = m.size();
  const __m128i belowZero = _mm_set1_epi8('0' - 1), aboveNine = _mm_set1_epi8('9' + 1);
  size_t i = 0, o = 0;
  while (i < n && o <= kTemplateLength) {
    const __m128i v = LineBlock<kPadded>(p, i, n);
    const auto digits =
        unsigned(_mm_movemask_epi8(_mm_and_si128(_mm_cmpgt_epi8(v, belowZero), _mm_cmplt_epi8(v, aboveNine))));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + o), v);
    const size_t plain = std::min(n - i, digits ? size_t(__builtin_ctz(digits)) : size_t(16));
    o += plain;
    i += plain;
    if (!digits) continue;
    // The run of digits from `plain` (the bits past the block's sixteen are no digits).
    const size_t run = size_t(__builtin_ctz(~(digits >> plain)));
    i += run;
    if (plain + run == 16)  // it goes on past the block
      while (i < n && p[i] >= '0' && p[i] <= '9') ++i;
    std::memcpy(out + o, "<N>", 3);
    o += 3;
  }
  return o;
}

template <bool kPadded>
std::string_view TemplateOf(std::string_view line, LogTemplateBuffer& buffer) {
  static_assert(sizeof buffer.text >= kTemplateLength + 3 + 16);
  if (line.empty()) return {};
  const std::string_view rest = line.substr(PrefixLength<kPadded>(line));
  if (!IsAscii<kPadded>(rest)) {
    buffer.other = Utf16ToUtf8(LogReport_MessageBody(Utf8ToUtf16(line)));
    return buffer.other;
  }
  const size_t length = AsciiDigitRuns<kPadded>(StripLevelWord(rest), buffer.text);
  if (length <= kTemplateLength) return {buffer.text, length};
  std::memcpy(buffer.text + kTemplateLength, "...", 3);
  return {buffer.text, kTemplateLength + 3};
}

}  // namespace

std::string_view LogTemplateOfLine(std::string_view line, LogTemplateBuffer& buffer, bool padded) {
  return padded ? TemplateOf<true>(line, buffer) : TemplateOf<false>(line, buffer);
}

void LogTemplateOfBytes(std::string_view line, std::string& out) {
  LogTemplateBuffer buffer;
  out.assign(LogTemplateOfLine(line, buffer, false));
}

namespace {

// The key of a template: every "<N>" (leftmost first) as kLogTemplateNumber. In a template, a
// "<N>" is either the whole of a digit run's or made of the message's own bytes, so this is the
// key the one-pass road makes of a message that holds no "<N>" of its own.
void KeyOfTemplate(std::string_view text, std::string& key) {
  key.clear();
  for (size_t i = 0; i < text.size();) {
    if (text.compare(i, 3, "<N>") == 0) {
      key.push_back(kLogTemplateNumber);
      i += 3;
    } else {
      key.push_back(text[i++]);
    }
  }
}

// For each 8-bit mask, the positions of its set bits one after the other (the rest 0x80, which a
// shuffle turns into a zero byte): the shuffle that keeps those bytes of eight.
struct KeepShuffles {
  uint64_t of[256] = {};
};
constexpr KeepShuffles MakeKeepShuffles() {
  KeepShuffles t;
  for (unsigned mask = 0; mask < 256; ++mask) {
    uint64_t v = 0x8080808080808080ull;
    unsigned k = 0;
    for (unsigned bit = 0; bit < 8; ++bit)
      if (mask & (1u << bit)) {
        v &= ~(uint64_t(0xFF) << (8 * k));
        v |= uint64_t(bit) << (8 * k);
        ++k;
      }
    t.of[mask] = v;
  }
  return t;
}
constexpr KeepShuffles kKeepShuffles = MakeKeepShuffles();

// The key of an ASCII message into `out` in blocks of 16: a digit becomes kLogTemplateNumber (its
// bytes ORed with the digit mask), the digits after the first of a run are dropped, and the kept
// bytes of each half are packed by one shuffle. False, with `out` of no use, when the message is
// not ASCII or its template is longer than kTemplateLength (it is cut: the caller builds it).
// `angle` tells that it holds a "<": a "<N>" of the message's own would read as a number in the
// key, so the caller looks.
template <bool kPadded>
__attribute__((target("ssse3,popcnt"))) bool AsciiKey(std::string_view m, char* out, size_t* length, bool* angle) {
  const char* p = m.data();
  const size_t n = m.size();
  const __m128i belowZero = _mm_set1_epi8('0' - 1), aboveNine = _mm_set1_epi8('9' + 1), less = _mm_set1_epi8('<');
  __m128i before = _mm_setzero_si128(), high = _mm_setzero_si128(), angles = _mm_setzero_si128();
  size_t o = 0, numbers = 0;
  for (size_t i = 0; i < n; i += 16) {
    if (o + 2 * numbers > kTemplateLength) return false;
    const __m128i v = LineBlock<kPadded>(p, i, n);
    const __m128i digits = _mm_and_si128(_mm_cmpgt_epi8(v, belowZero), _mm_cmplt_epi8(v, aboveNine));
    const __m128i follows = _mm_alignr_epi8(digits, before, 15);  // the byte before is a digit
    before = digits;
    high = _mm_or_si128(high, v);
    angles = _mm_or_si128(angles, _mm_cmpeq_epi8(v, less));
    const unsigned inLine = n - i >= 16 ? 0xFFFFu : (1u << (n - i)) - 1;
    const unsigned keep = ~unsigned(_mm_movemask_epi8(_mm_and_si128(digits, follows))) & inLine;
    numbers += unsigned(__builtin_popcount(unsigned(_mm_movemask_epi8(_mm_andnot_si128(follows, digits))) & inLine));
    const __m128i shuffle = _mm_set_epi64x(int64_t(kKeepShuffles.of[keep >> 8] + 0x0808080808080808ull),
                                           int64_t(kKeepShuffles.of[keep & 0xFF]));
    const __m128i packed = _mm_shuffle_epi8(_mm_or_si128(v, digits), shuffle);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out + o), packed);
    o += size_t(__builtin_popcount(keep & 0xFF));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out + o), _mm_srli_si128(packed, 8));
    o += size_t(__builtin_popcount(keep >> 8));
  }
  *angle = _mm_movemask_epi8(angles) != 0;
  if (_mm_movemask_epi8(high) || o + 2 * numbers > kTemplateLength) return false;
  *length = o;
  return true;
}

const bool g_ssse3 = __builtin_cpu_supports("ssse3") && __builtin_cpu_supports("popcnt");
const bool g_avx2 = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("popcnt");

// The 32 bytes of a padded line at i, the bytes past its end zeroed.
alignas(32) constexpr unsigned char kIota32[32] = {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15,
                                                   16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31};
__attribute__((target("avx2"))) inline __m256i Load32Padded(const char* p, size_t i, size_t n) {
  const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + i));
  const __m256i left = _mm256_set1_epi8(char(std::min<size_t>(n - i, 32)));
  return _mm256_and_si256(v, _mm256_cmpgt_epi8(left, _mm256_load_si256(reinterpret_cast<const __m256i*>(kIota32))));
}

__attribute__((target("avx2"))) inline __m256i BytesEqual32(__m256i v, char c) {
  return _mm256_cmpeq_epi8(v, _mm256_set1_epi8(c));
}

// PrefixLength of a padded line, 32 bytes a step.
__attribute__((target("avx2"))) size_t PrefixLength32(std::string_view line) {
  const char* p = line.data();
  const size_t n = line.size();
  for (size_t i = 0; i < n; i += 32) {
    const __m256i v = Load32Padded(p, i, n);
    const __m256i range = _mm256_andnot_si256(
        BytesEqual32(v, '/'), _mm256_and_si256(_mm256_cmpgt_epi8(v, _mm256_set1_epi8(',' - 1)),
                                               _mm256_cmpgt_epi8(_mm256_set1_epi8(':' + 1), v)));
    const __m256i in =
        _mm256_or_si256(_mm256_or_si256(range, _mm256_or_si256(BytesEqual32(v, ' '), BytesEqual32(v, 'T'))),
                        _mm256_or_si256(BytesEqual32(v, 'Z'), _mm256_or_si256(BytesEqual32(v, '['), BytesEqual32(v, ']'))));
    const auto outside = ~uint32_t(_mm256_movemask_epi8(in));
    if (outside) return std::min(n, i + size_t(__builtin_ctz(outside)));
  }
  return n;
}

// AsciiKey of a padded message, 32 bytes a step, the digit runs found from the block's digit
// bits (the last bit of a block carried into the next).
__attribute__((target("avx2,popcnt"))) bool AsciiKey32(std::string_view m, char* out, size_t* length, bool* angle) {
  const char* p = m.data();
  const size_t n = m.size();
  const __m256i belowZero = _mm256_set1_epi8('0' - 1), aboveNine = _mm256_set1_epi8('9' + 1);
  const __m256i less = _mm256_set1_epi8('<');
  // Each lane's upper eight bytes are shuffled from its upper half.
  const __m256i upperHalves = _mm256_set_epi64x(0x0808080808080808ll, 0, 0x0808080808080808ll, 0);
  __m256i high = _mm256_setzero_si256(), angles = _mm256_setzero_si256();
  size_t o = 0, numbers = 0;
  uint32_t carry = 0;
  for (size_t i = 0; i < n; i += 32) {
    if (o + 2 * numbers > kTemplateLength) return false;
    const __m256i v = Load32Padded(p, i, n);
    const __m256i digits = _mm256_and_si256(_mm256_cmpgt_epi8(v, belowZero), _mm256_cmpgt_epi8(aboveNine, v));
    const auto digitBits = uint32_t(_mm256_movemask_epi8(digits));
    const uint32_t follows = (digitBits << 1) | carry;  // the byte before is a digit
    carry = digitBits >> 31;
    high = _mm256_or_si256(high, v);
    angles = _mm256_or_si256(angles, _mm256_cmpeq_epi8(v, less));
    const uint32_t inLine = n - i >= 32 ? ~uint32_t(0) : (uint32_t(1) << (n - i)) - 1;
    const uint32_t keep = ~(digitBits & follows) & inLine;
    numbers += unsigned(__builtin_popcount(digitBits & ~follows & inLine));
    const __m256i shuffle = _mm256_add_epi8(
        _mm256_set_epi64x(int64_t(kKeepShuffles.of[keep >> 24]), int64_t(kKeepShuffles.of[(keep >> 16) & 0xFF]),
                          int64_t(kKeepShuffles.of[(keep >> 8) & 0xFF]), int64_t(kKeepShuffles.of[keep & 0xFF])),
        upperHalves);
    const __m256i packed = _mm256_shuffle_epi8(_mm256_or_si256(v, digits), shuffle);
    const __m128i low = _mm256_castsi256_si128(packed), top = _mm256_extracti128_si256(packed, 1);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out + o), low);
    o += size_t(__builtin_popcount(keep & 0xFF));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out + o), _mm_srli_si128(low, 8));
    o += size_t(__builtin_popcount((keep >> 8) & 0xFF));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out + o), top);
    o += size_t(__builtin_popcount((keep >> 16) & 0xFF));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out + o), _mm_srli_si128(top, 8));
    o += size_t(__builtin_popcount(keep >> 24));
  }
  *angle = _mm256_movemask_epi8(angles) != 0;
  if (_mm256_movemask_epi8(high) || o + 2 * numbers > kTemplateLength) return false;
  *length = o;
  return true;
}

template <bool kPadded>
std::string_view KeyOf(std::string_view line, LogTemplateBuffer& buffer) {
  static_assert(sizeof buffer.key >= kTemplateLength + 32 + 8);
  if (line.empty()) return {};
  if (kPadded && g_avx2) {
    const std::string_view message = StripLevelWordPadded(line.substr(PrefixLength32(line)));
    size_t length = 0;
    bool angle = false;
    if (AsciiKey32(message, buffer.key, &length, &angle) && (!angle || message.find("<N>") == std::string_view::npos))
      return {buffer.key, length};
  } else if (g_ssse3) {
    const std::string_view rest = line.substr(PrefixLength<kPadded>(line));
    const std::string_view message = kPadded ? StripLevelWordPadded(rest) : StripLevelWord(rest);
    size_t length = 0;
    bool angle = false;
    if (AsciiKey<kPadded>(message, buffer.key, &length, &angle) &&
        (!angle || message.find("<N>") == std::string_view::npos))
      return {buffer.key, length};
  }
  KeyOfTemplate(TemplateOf<kPadded>(line, buffer), buffer.otherKey);
  return buffer.otherKey;
}

}  // namespace

std::string_view LogTemplateKeyOfLine(std::string_view line, LogTemplateBuffer& buffer, bool padded) {
  return padded ? KeyOf<true>(line, buffer) : KeyOf<false>(line, buffer);
}

std::string LogTemplateKeyText(std::string_view key) {
  std::string text;
  text.reserve(key.size() + 16);
  for (char c : key) {
    if (c == kLogTemplateNumber) text += "<N>";
    else text += c;
  }
  return text;
}


namespace {

uint64_t Word(const char* q) {
  uint64_t w;
  std::memcpy(&w, q, 8);
  return w;
}

// The last 1 to 16 bytes of a text as two words: two overlapping pieces of eight (or four), or
// the first, middle and last byte (no copy of a variable length).
void LastWords(const char* p, size_t n, uint64_t& last, uint64_t& more) {
  last = more = 0;
  if (n > 8) {
    last = Word(p);
    more = Word(p + n - 8);
  } else if (n >= 4) {
    uint32_t x, y;
    std::memcpy(&x, p, 4);
    std::memcpy(&y, p + n - 4, 4);
    last = x | (uint64_t(y) << 32);
  } else if (n > 0) {
    last = uint64_t(static_cast<unsigned char>(p[0])) | uint64_t(static_cast<unsigned char>(p[n / 2])) << 8 |
           uint64_t(static_cast<unsigned char>(p[n - 1])) << 16;
  }
}

// Two lanes of eight bytes a step, each waiting only on its own steps, then a full mix folded to
// 32 bits (the table's order never depends on the hash). The processor's CRC step where it has
// one (one cycle of throughput, three of latency), else a multiply and a rotation.
__attribute__((target("sse4.2"))) uint32_t CrcHash(const char* p, size_t n) {
  uint64_t a = n, b = 0x9E3779B97F4A7C15ull, last, more;
  for (; n > 16; p += 16, n -= 16) {
    a = _mm_crc32_u64(a, Word(p));
    b = _mm_crc32_u64(b, Word(p + 8));
  }
  LastWords(p, n, last, more);
  const uint64_t h = ((_mm_crc32_u64(a, last) << 32) | _mm_crc32_u64(b, more)) * 0x9E3779B97F4A7C15ull;
  return uint32_t(h >> 32);
}

uint32_t MultiplyHash(const char* p, size_t n) {
  constexpr uint64_t kMul = 0x9E3779B97F4A7C15ull, kMul2 = 0xC2B2AE3D27D4EB4Full;
  uint64_t a = uint64_t(n) * kMul, b = kMul2, last, more;
  for (; n > 16; p += 16, n -= 16) {
    a = std::rotl((a ^ Word(p)) * kMul, 31);
    b = std::rotl((b ^ Word(p + 8)) * kMul2, 29);
  }
  LastWords(p, n, last, more);
  a = std::rotl((a ^ last) * kMul, 31);
  b = std::rotl((b ^ more) * kMul2, 29);
  uint64_t h = a ^ std::rotl(b, 17);
  h ^= h >> 33;
  h *= 0xFF51AFD7ED558CCDull;
  h ^= h >> 33;
  h *= 0xC4CEB9FE1A85EC53ull;
  h ^= h >> 33;
  return uint32_t(h ^ (h >> 32));
}

const bool g_crc = __builtin_cpu_supports("sse4.2");

// Equal texts of n bytes, eight at a step (the last word overlaps): keys are short, and a call
// of memcmp costs more than the compare.
bool SameBytes(const char* a, const char* b, size_t n) {
  if (n < 8) return std::memcmp(a, b, n) == 0;
  for (size_t i = 0; i + 8 < n; i += 8)
    if (Word(a + i) != Word(b + i)) return false;
  return Word(a + n - 8) == Word(b + n - 8);
}

}  // namespace

uint32_t LogTemplateTable::HashOf(std::string_view text) {
  return g_crc ? CrcHash(text.data(), text.size()) : MultiplyHash(text.data(), text.size());
}

const LogTemplateTable::Entry* LogTemplateTable::Find(std::string_view text, uint32_t hash) const {
  if (slots_.empty()) return nullptr;
  const size_t mask = slots_.size() - 1;
  for (size_t i = hash & mask; slots_[i] != 0; i = (i + 1) & mask) {
    const Entry& e = entries[slots_[i] - 1];
    if (e.hash == hash && e.length == text.size() && SameBytes(e.text, text.data(), text.size())) return &e;
  }
  return nullptr;
}

const char* LogTemplateTable::Keep(std::string_view text) {
  constexpr size_t kBlockBytes = size_t(64) << 10;
  if (blocks_.empty() || blockSize_ - blockUsed_ < text.size()) {
    blockSize_ = std::max(kBlockBytes, text.size());
    blocks_.push_back(std::make_unique<char[]>(blockSize_));
    blockUsed_ = 0;
  }
  char* at = blocks_.back().get() + blockUsed_;
  std::memcpy(at, text.data(), text.size());
  blockUsed_ += text.size();
  return at;
}

void LogTemplateTable::Grow() {
  // Sized for the cap at once (at most half full), so a table never rehashes on the way there.
  std::vector<uint32_t> bigger(slots_.empty() ? 2 * std::bit_ceil(kLogTemplateCap) : slots_.size() * 2, 0);
  const size_t mask = bigger.size() - 1;
  for (size_t n = 0; n < entries.size(); ++n) {
    size_t i = entries[n].hash & mask;
    while (bigger[i] != 0) i = (i + 1) & mask;
    bigger[i] = uint32_t(n + 1);
  }
  slots_.swap(bigger);
  if (entries.capacity() < kLogTemplateCap) entries.reserve(kLogTemplateCap);
}

uint32_t LogTemplateTable::Count(std::string_view text) {
  if (Closed() || text.empty()) return kNoEntry;
  uint32_t& recent = recent_[text.size() % kRecentLengths];
  if (recent != 0) {
    Entry& e = entries[recent - 1];
    if (e.length == text.size() && SameBytes(e.text, text.data(), text.size())) {
      ++e.count;
      return recent - 1;
    }
  }
  recent = uint32_t(Add(text, 1) + 1);
  return recent - 1;
}

size_t LogTemplateTable::Add(std::string_view text, int64_t n) {
  const uint32_t hash = HashOf(text);
  if (const Entry* found = Find(text, hash)) {
    const size_t number = size_t(found - entries.data());
    entries[number].count += n;
    return number;
  }
  if ((entries.size() + 1) * 2 > slots_.size()) Grow();
  entries.push_back({Keep(text), uint32_t(text.size()), hash, n});
  const size_t mask = slots_.size() - 1;
  size_t i = hash & mask;
  while (slots_[i] != 0) i = (i + 1) & mask;
  slots_[i] = uint32_t(entries.size());
  return entries.size() - 1;
}
