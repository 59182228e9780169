// Finding a literal in UTF-8 bytes; see byte_literal.h for why the answers equal those of a
// search of the decoded text.
//
// Shape of a search: the candidates are the positions b where both anchor bytes of the fixed run
// (the run of needle characters whose byte length is the same in every match) have one of their
// values. A candidate is checked against the byte sets of the whole run, then confirmed: where
// the whole needle is fixed the sets are the comparison itself; otherwise the match's start is
// found by stepping back over as many units as the needle has before its run, and every
// character from there is decoded, lower-cased and compared.
#include "core/text/byte_literal.h"

#include <algorithm>
#include <array>
#include <vector>

#include "core/text/text_case.h"
#include "core/text/text_utf.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define QUORVEX_X86_SIMD 1
#endif

namespace {

constexpr int64_t kMaxUnitBytes = 3;  // no UTF-16 unit takes more than 3 bytes (a pair takes 4)

int Commonness(unsigned char b) {
  static const auto table = [] {
    std::array<unsigned char, 256> t{};
    for (int c = 0; c < 256; ++c) t[size_t(c)] = 1;
    const char* lowerOrder = "etaoinsrhldcumfpgwybvkxjqz";  // most common first
    for (int i = 0; lowerOrder[i]; ++i) {
      const int v = 200 - i * 7;
      t[size_t(lowerOrder[i])] = static_cast<unsigned char>(v);
      t[size_t(lowerOrder[i] - 32)] = static_cast<unsigned char>(v / 3);
    }
    for (int d = '0'; d <= '9'; ++d) t[size_t(d)] = d <= '2' ? 150 : 115;  // logs are full of numbers
    const struct {
      char c;
      unsigned char v;
    } other[] = {{' ', 255}, {'\n', 120}, {'\r', 40}, {'\t', 50}, {'.', 100}, {',', 80}, {':', 90}, {'-', 90},
                 {'_', 60},  {'=', 70},   {'/', 70},  {'"', 60},  {'\'', 50}, {'(', 50}, {')', 50}, {'[', 45},
                 {']', 45},  {'{', 30},   {'}', 30},  {';', 40},  {'<', 30},  {'>', 30}, {'!', 20}, {'?', 15},
                 {'@', 15},  {'#', 20},   {'$', 15},  {'%', 15},  {'&', 15},  {'*', 20}, {'+', 25}, {'|', 15},
                 {'\\', 15}, {'~', 5},    {'^', 5},   {'`', 5}};
    for (const auto& o : other) t[static_cast<unsigned char>(o.c)] = o.v;
    for (int c = 0x80; c <= 0xBF; ++c) t[size_t(c)] = 60;  // continuation bytes of any script
    for (int c = 0xC2; c <= 0xEF; ++c) t[size_t(c)] = 40;  // lead bytes
    t[0xD0] = t[0xD1] = 70;                                // Cyrillic
    t[0xE3] = t[0xE4] = t[0xE5] = t[0xE6] = t[0xE7] = t[0xE8] = t[0xE9] = 55;  // CJK
    for (int c = 0xF0; c <= 0xF4; ++c) t[size_t(c)] = 10;
    return t;
  }();
  return table[b];
}

bool InSet(const uint64_t* set, unsigned char b) { return (set[b >> 6] >> (b & 63)) & 1; }
void AddToSet(uint64_t* set, unsigned char b) { set[b >> 6] |= uint64_t(1) << (b & 63); }

bool AnchorHit(const ByteAnchor& a, unsigned char b) {
  if (a.fold) return static_cast<unsigned char>(b | 0x20) == a.values[0];
  for (int k = 0; k < a.count; ++k)
    if (b == a.values[k]) return true;
  return false;
}

// The anchor a byte set makes, and its cost (how often it is expected to fire); false when the set
// is too large to test with a few compares.
bool AnchorFromSet(const uint64_t* set, int64_t offset, ByteAnchor& a, int& cost) {
  unsigned char vals[4];
  int n = 0;
  for (int b = 0; b < 256 && n < 4; ++b)
    if (InSet(set, static_cast<unsigned char>(b))) vals[n++] = static_cast<unsigned char>(b);
  if (n == 0 || n == 4) return false;
  a = ByteAnchor{};
  a.offset = offset;
  if (n == 2 && vals[0] >= 'A' && vals[0] <= 'Z' && vals[1] == vals[0] + 32) {
    a.fold = true;
    a.count = 1;
    a.values[0] = vals[1];
  } else {
    a.count = n;
    for (int k = 0; k < n; ++k) a.values[k] = vals[k];
  }
  cost = 0;
  for (int k = 0; k < n; ++k) cost += Commonness(vals[k]);
  return true;
}

// Picks the two rarest anchors of the run (one when the run is one byte, or when every other byte
// is too loose to test).
bool ChooseAnchors(ByteLiteral& lit) {
  struct Choice {
    ByteAnchor a;
    int cost;
  };
  std::vector<Choice> all;
  for (int64_t j = 0; j < lit.runBytes; ++j) {
    Choice c;
    if (AnchorFromSet(lit.runSets.data() + 4 * j, j, c.a, c.cost)) all.push_back(c);
  }
  if (all.empty()) return false;
  std::stable_sort(all.begin(), all.end(), [](const Choice& x, const Choice& y) { return x.cost < y.cost; });
  lit.anchors[0] = all[0].a;
  lit.anchorCount = 1;
  for (size_t k = 1; k < all.size(); ++k) {
    // A second anchor with the same values as the first adds little (runs like "aaaa").
    const bool same = all[k].a.fold == all[0].a.fold && all[k].a.count == all[0].a.count &&
                      std::equal(all[k].a.values, all[k].a.values + all[k].a.count, all[0].a.values);
    if (!same || k + 1 == all.size()) {
      lit.anchors[1] = all[k].a;
      lit.anchorCount = 2;
      break;
    }
  }
  if (lit.anchorCount == 2 && lit.anchors[1].offset < lit.anchors[0].offset) std::swap(lit.anchors[0], lit.anchors[1]);
  return true;
}

// Code points of a well-formed UTF-16 text with the unit width of each; false for an unpaired
// surrogate or a U+FFFD (which decoding also makes of broken bytes).
bool CodePointsOf(std::u16string_view text, std::vector<char32_t>& cps) {
  cps.clear();
  for (size_t i = 0; i < text.size(); ++i) {
    char32_t c = text[i];
    if (IsHighSurrogate(text[i]) && i + 1 < text.size() && IsLowSurrogate(text[i + 1])) {
      c = 0x10000 + ((c - 0xD800) << 10) + (char32_t(text[i + 1]) - 0xDC00);
      ++i;
    } else if (IsHighSurrogate(text[i]) || IsLowSurrogate(text[i]) || c == 0xFFFD) {
      return false;
    }
    cps.push_back(c);
  }
  return true;
}

int64_t UnitsOf(char32_t c) { return c >= 0x10000 ? 2 : 1; }

std::string Utf8Of(char32_t c) {
  std::u16string u;
  if (c >= 0x10000) {
    u.push_back(char16_t(0xD800 + ((c - 0x10000) >> 10)));
    u.push_back(char16_t(0xDC00 + ((c - 0x10000) & 0x3FF)));
  } else {
    u.push_back(char16_t(c));
  }
  return Utf16ToUtf8(u);
}

// The start of the sequence that ends at boundary x (> lo).
int64_t SequenceStartBefore(const unsigned char* t, int64_t lo, int64_t hi, int64_t x) {
  for (int64_t j = x - 1; j >= lo && j >= x - 4; --j) {
    if (Utf8IsContinuation(t[j])) continue;
    return j + Utf8SequenceLength(t, j, hi) == x ? j : x - 1;
  }
  return x - 1;  // a stray continuation byte is a character of its own
}

// Confirms a candidate run at b; the match's start and end, or false.
bool Confirm(const ByteLiteral& lit, const unsigned char* t, int64_t lo, int64_t hi, int64_t b, int64_t* start,
             int64_t* end) {
  if (b + lit.runBytes > hi) return false;
  for (int64_t j = 0; j < lit.runBytes; ++j)
    if (!InSet(lit.runSets.data() + 4 * j, t[b + j])) return false;
  if (lit.fixedBytes) {
    *start = b;
    *end = b + lit.runBytes;
    return true;
  }
  // Step back over the units before the run.
  int64_t s = b, back = 0;
  while (back < lit.runUnitFrom) {
    if (s <= lo) return false;
    const int64_t prev = SequenceStartBefore(t, lo, hi, s);
    back += Utf8SequenceLength(t, prev, hi) == 4 ? 2 : 1;
    s = prev;
  }
  if (back != lit.runUnitFrom) return false;  // the match would begin inside a surrogate pair
  int64_t pos = s;
  for (char32_t want : lit.comparedCodePoints) {
    if (pos >= hi) return false;
    int len = 1;
    const char32_t got = Utf8DecodeAt(t, pos, hi, &len);
    if (LowerCodePoint(got) != want) return false;
    pos += len;
  }
  *start = s;
  *end = pos;
  return true;
}

int64_t NextCandidateScalar(const ByteLiteral& lit, const unsigned char* t, int64_t from, int64_t to) {
  const ByteAnchor& a0 = lit.anchors[0];
  const ByteAnchor& a1 = lit.anchors[lit.anchorCount > 1 ? 1 : 0];
  for (int64_t b = from; b < to; ++b)
    if (AnchorHit(a0, t[b + a0.offset]) && AnchorHit(a1, t[b + a1.offset])) return b;
  return -1;
}

#if QUORVEX_X86_SIMD
struct Sse2Anchor {
  __m128i v[3];
  int count;
  bool fold;
};
inline Sse2Anchor PrepareSse2(const ByteAnchor& a) {
  Sse2Anchor p;
  for (int k = 0; k < 3; ++k) p.v[k] = _mm_set1_epi8(static_cast<char>(a.values[k]));
  p.count = a.count;
  p.fold = a.fold;
  return p;
}
inline __m128i TestSse2(const Sse2Anchor& a, __m128i x) {
  if (a.fold) return _mm_cmpeq_epi8(_mm_or_si128(x, _mm_set1_epi8(0x20)), a.v[0]);
  __m128i m = _mm_cmpeq_epi8(x, a.v[0]);
  if (a.count > 1) m = _mm_or_si128(m, _mm_cmpeq_epi8(x, a.v[1]));
  if (a.count > 2) m = _mm_or_si128(m, _mm_cmpeq_epi8(x, a.v[2]));
  return m;
}

int64_t NextCandidateSse2(const ByteLiteral& lit, const unsigned char* t, int64_t from, int64_t to) {
  const ByteAnchor& a0 = lit.anchors[0];
  const ByteAnchor& a1 = lit.anchors[lit.anchorCount > 1 ? 1 : 0];
  const Sse2Anchor p0 = PrepareSse2(a0), p1 = PrepareSse2(a1);
  int64_t b = from;
  for (; b + 16 <= to; b += 16) {
    const __m128i m0 = TestSse2(p0, _mm_loadu_si128(reinterpret_cast<const __m128i*>(t + b + a0.offset)));
    const __m128i m1 = TestSse2(p1, _mm_loadu_si128(reinterpret_cast<const __m128i*>(t + b + a1.offset)));
    const unsigned mask = unsigned(_mm_movemask_epi8(_mm_and_si128(m0, m1)));
    if (mask) return b + __builtin_ctz(mask);
  }
  return NextCandidateScalar(lit, t, b, to);
}

struct Avx2Anchor {
  __m256i v[3];
  int count;
  bool fold;
};
__attribute__((target("avx2"))) inline Avx2Anchor PrepareAvx2(const ByteAnchor& a) {
  Avx2Anchor p;
  for (int k = 0; k < 3; ++k) p.v[k] = _mm256_set1_epi8(static_cast<char>(a.values[k]));
  p.count = a.count;
  p.fold = a.fold;
  return p;
}
__attribute__((target("avx2"))) inline __m256i TestAvx2(const Avx2Anchor& a, __m256i x) {
  if (a.fold) return _mm256_cmpeq_epi8(_mm256_or_si256(x, _mm256_set1_epi8(0x20)), a.v[0]);
  __m256i m = _mm256_cmpeq_epi8(x, a.v[0]);
  if (a.count > 1) m = _mm256_or_si256(m, _mm256_cmpeq_epi8(x, a.v[1]));
  if (a.count > 2) m = _mm256_or_si256(m, _mm256_cmpeq_epi8(x, a.v[2]));
  return m;
}

__attribute__((target("avx2"))) int64_t NextCandidateAvx2(const ByteLiteral& lit, const unsigned char* t,
                                                          int64_t from, int64_t to) {
  const ByteAnchor& a0 = lit.anchors[0];
  const ByteAnchor& a1 = lit.anchors[lit.anchorCount > 1 ? 1 : 0];
  const Avx2Anchor p0 = PrepareAvx2(a0), p1 = PrepareAvx2(a1);
  const unsigned char* t0 = t + a0.offset;
  const unsigned char* t1 = t + a1.offset;
  int64_t b = from;
  // Two vectors per round: a miss costs one test of the combined mask.
  for (; b + 64 <= to; b += 64) {
    const __m256i x0 = _mm256_and_si256(TestAvx2(p0, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(t0 + b))),
                                        TestAvx2(p1, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(t1 + b))));
    const __m256i x1 =
        _mm256_and_si256(TestAvx2(p0, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(t0 + b + 32))),
                         TestAvx2(p1, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(t1 + b + 32))));
    if (_mm256_testz_si256(_mm256_or_si256(x0, x1), _mm256_or_si256(x0, x1))) continue;
    const uint64_t mask = uint64_t(uint32_t(_mm256_movemask_epi8(x0))) | uint64_t(uint32_t(_mm256_movemask_epi8(x1))) << 32;
    return b + __builtin_ctzll(mask);
  }
  for (; b + 32 <= to; b += 32) {
    const __m256i x = _mm256_and_si256(TestAvx2(p0, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(t0 + b))),
                                       TestAvx2(p1, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(t1 + b))));
    const unsigned mask = unsigned(_mm256_movemask_epi8(x));
    if (mask) return b + __builtin_ctz(mask);
  }
  return NextCandidateSse2(lit, t, b, to);
}

bool HasAvx2() {
  static const bool yes = __builtin_cpu_supports("avx2");
  return yes;
}
#endif

// The first candidate base in [from, to); every read stays below to + runBytes - 1.
int64_t NextCandidate(const ByteLiteral& lit, const unsigned char* t, int64_t from, int64_t to) {
#if QUORVEX_X86_SIMD
  return HasAvx2() ? NextCandidateAvx2(lit, t, from, to) : NextCandidateSse2(lit, t, from, to);
#else
  return NextCandidateScalar(lit, t, from, to);
#endif
}

}  // namespace

int ByteCommonness(unsigned char b) { return Commonness(b); }

bool PrepareByteLiteral(std::u16string_view needle, int caseSensitive, ByteLiteral& out) {
  out = ByteLiteral{};
  out.caseSensitive = caseSensitive ? 1 : 0;
  out.units = int64_t(needle.size());
  std::vector<char32_t> cps;
  if (needle.empty() || !CodePointsOf(needle, cps)) return false;
  out.compared = caseSensitive ? std::u16string(needle) : Utf16ToLower(needle);
  if (!caseSensitive && !CodePointsOf(out.compared, cps)) return false;
  out.comparedCodePoints = cps;  // case-sensitive: the needle's own
  // What may stand for each character: its own bytes, or the bytes of everything lowering to it.
  std::vector<std::vector<std::string>> forms(cps.size());
  for (size_t i = 0; i < cps.size(); ++i) {
    if (caseSensitive) {
      forms[i].push_back(Utf8Of(cps[i]));
      continue;
    }
    for (char32_t x : CodePointsLoweringTo(cps[i])) forms[i].push_back(Utf8Of(x));
    if (forms[i].empty()) {
      out.usable = 1;
      out.never = 1;
      return true;
    }
  }
  // The longest run of characters whose byte length is the same in every match.
  auto rigid = [&](size_t i) {
    return std::all_of(forms[i].begin(), forms[i].end(), [&](const std::string& f) { return f.size() == forms[i][0].size(); });
  };
  size_t bestFrom = 0, bestTo = 0, bestBytes = 0;
  for (size_t i = 0; i < cps.size();) {
    if (!rigid(i)) {
      ++i;
      continue;
    }
    size_t j = i, bytes = 0;
    while (j < cps.size() && rigid(j)) bytes += forms[j++][0].size();
    if (bytes > bestBytes) {
      bestFrom = i;
      bestTo = j;
      bestBytes = bytes;
    }
    i = j;
  }
  if (bestBytes == 0) return false;
  out.fixedBytes = bestFrom == 0 && bestTo == cps.size() ? 1 : 0;
  for (size_t i = 0; i < bestFrom; ++i) out.runUnitFrom += UnitsOf(cps[i]);
  out.runUnitTo = out.runUnitFrom;
  for (size_t i = bestFrom; i < bestTo; ++i) out.runUnitTo += UnitsOf(cps[i]);
  out.runBytes = int64_t(bestBytes);
  out.runSets.assign(size_t(4 * bestBytes), 0);
  int64_t at = 0;
  for (size_t i = bestFrom; i < bestTo; ++i) {
    for (const std::string& f : forms[i])
      for (size_t k = 0; k < f.size(); ++k) AddToSet(out.runSets.data() + 4 * (at + int64_t(k)), static_cast<unsigned char>(f[k]));
    at += int64_t(forms[i][0].size());
  }
  if (out.fixedBytes) {
    // The sets are the whole comparison only when each byte's set is one value, or an ASCII
    // letter in both cases: otherwise bytes of different characters could be mixed.
    for (size_t i = 0; i < cps.size() && out.fixedBytes; ++i) {
      const bool exact = forms[i].size() == 1 || (cps[i] < 0x80 && std::all_of(forms[i].begin(), forms[i].end(),
                                                                                 [](const std::string& f) { return f.size() == 1; }));
      if (!exact) out.fixedBytes = 0;
    }
  }
  if (out.fixedBytes) out.bytes = caseSensitive ? Utf16ToUtf8(needle) : Utf16ToUtf8(out.compared);
  if (!ChooseAnchors(out)) return false;
  out.usable = 1;
  return true;
}

int64_t FindByteLiteral(const ByteLiteral& lit, const unsigned char* text, int64_t lo, int64_t hi, int64_t from,
                        int64_t startLimit, int64_t* endByte) {
  if (!lit.usable || lit.never || !text) return -1;
  from = std::max(from, lo);
  startLimit = std::min(startLimit, hi);
  if (from >= startLimit) return -1;
  const int64_t unitsAfter = lit.units - lit.runUnitTo;
  // The run begins between runUnitFrom and 3 x runUnitFrom bytes after the match's start.
  int64_t b = from + lit.runUnitFrom;
  const int64_t lastBase = std::min(hi - lit.runBytes - unitsAfter, startLimit - 1 + kMaxUnitBytes * lit.runUnitFrom);
  if (b > lastBase) return -1;
  while (b <= lastBase) {
    const int64_t c = NextCandidate(lit, text, b, lastBase + 1);
    if (c < 0) return -1;
    int64_t s = 0, e = 0;
    if (Confirm(lit, text, lo, hi, c, &s, &e)) {
      if (s >= startLimit) return -1;
      if (s >= from) {
        if (endByte) *endByte = e;
        return s;
      }
    }
    b = c + 1;
  }
  return -1;
}
