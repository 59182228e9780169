// A running well-formedness check of UTF-8 with AVX2, 32 bytes a step and no branch on the
// bytes: each byte is judged with the one to three bytes before it by three table look-ups (the
// high nibble of the byte before, its low nibble, and the byte's own high nibble each name the
// faults they allow; a fault is one all three allow), and the bytes that must be the third or
// fourth of a sequence are checked apart. Faults only gather: the caller asks once, after a run
// of blocks, whether any was seen, and then looks closer at that run its own way.
//
// Well formed is what Utf8SequenceLength (core/text/text_utf.h) takes whole: no overlong form,
// no surrogate, nothing above U+10FFFF. Callers check the processor first and compile their
// caller for the same target.
#pragma once

#if defined(__SSE2__)
#include <immintrin.h>

struct Utf8CheckAvx2 {
  __m256i before;  // the last 32 bytes fed
  __m256i faults;  // non-zero once any fault was seen
};

[[gnu::target("avx2"), gnu::always_inline]] inline void Utf8CheckStart(Utf8CheckAvx2& c) {
  c.before = _mm256_setzero_si256();  // as if ASCII came before
  c.faults = _mm256_setzero_si256();
}

// The 32 bytes ending `back` bytes before the first of `now` (1 to 3).
template <int back>
[[gnu::target("avx2"), gnu::always_inline]] inline __m256i Utf8Before(__m256i now, __m256i before) {
  return _mm256_alignr_epi8(now, _mm256_permute2x128_si256(before, now, 0x21), 16 - back);
}

[[gnu::target("avx2"), gnu::always_inline]] inline void Utf8CheckFeed(Utf8CheckAvx2& c, __m256i now) {
  constexpr char kShort = 1 << 0;     // a lead without its continuation, or a lead after a lead
  constexpr char kLong = 1 << 1;      // a continuation after ASCII
  constexpr char kOver3 = 1 << 2;     // E0 80..9F
  constexpr char kLarge = 1 << 3;     // F4 90..BF, F5 and up
  constexpr char kSurrogate = 1 << 4; // ED A0..BF
  constexpr char kOver2 = 1 << 5;     // C0, C1
  constexpr char kLarge80 = 1 << 6;   // F5 and up before 80..8F; also F0 80..8F (overlong)
  constexpr char kOver4 = 1 << 6;
  constexpr char kTwoConts = char(1 << 7);  // a continuation after a continuation: fine when a
                                            // lead two or three bytes back calls for it
  constexpr char kCarry = kShort | kLong | kTwoConts;
  const __m256i nibble = _mm256_set1_epi8(0x0F);
  const __m256i prev1 = Utf8Before<1>(now, c.before);
  const __m256i byte1High = _mm256_shuffle_epi8(
      _mm256_setr_epi8(kLong, kLong, kLong, kLong, kLong, kLong, kLong, kLong, kTwoConts, kTwoConts, kTwoConts,
                       kTwoConts, kShort | kOver2, kShort, kShort | kOver3 | kSurrogate,
                       kShort | kLarge | kLarge80 | kOver4, kLong, kLong, kLong, kLong, kLong, kLong, kLong, kLong,
                       kTwoConts, kTwoConts, kTwoConts, kTwoConts, kShort | kOver2, kShort,
                       kShort | kOver3 | kSurrogate, kShort | kLarge | kLarge80 | kOver4),
      _mm256_and_si256(_mm256_srli_epi16(prev1, 4), nibble));
  constexpr char kLargeAll = kCarry | kLarge | kLarge80;
  const __m256i byte1Low = _mm256_shuffle_epi8(
      _mm256_setr_epi8(kCarry | kOver3 | kOver2 | kOver4, kCarry | kOver2, kCarry, kCarry, kCarry | kLarge, kLargeAll,
                       kLargeAll, kLargeAll, kLargeAll, kLargeAll, kLargeAll, kLargeAll, kLargeAll,
                       kLargeAll | kSurrogate, kLargeAll, kLargeAll, kCarry | kOver3 | kOver2 | kOver4,
                       kCarry | kOver2, kCarry, kCarry, kCarry | kLarge, kLargeAll, kLargeAll, kLargeAll, kLargeAll,
                       kLargeAll, kLargeAll, kLargeAll, kLargeAll, kLargeAll | kSurrogate, kLargeAll, kLargeAll),
      _mm256_and_si256(prev1, nibble));
  constexpr char kCont80 = kLong | kOver2 | kTwoConts | kOver3 | kLarge80 | kOver4;
  constexpr char kCont90 = kLong | kOver2 | kTwoConts | kOver3 | kLarge;
  constexpr char kContA0 = kLong | kOver2 | kTwoConts | kSurrogate | kLarge;
  const __m256i byte2High = _mm256_shuffle_epi8(
      _mm256_setr_epi8(kShort, kShort, kShort, kShort, kShort, kShort, kShort, kShort, kCont80, kCont90, kContA0,
                       kContA0, kShort, kShort, kShort, kShort, kShort, kShort, kShort, kShort, kShort, kShort, kShort,
                       kShort, kCont80, kCont90, kContA0, kContA0, kShort, kShort, kShort, kShort),
      _mm256_and_si256(_mm256_srli_epi16(now, 4), nibble));
  const __m256i special = _mm256_and_si256(_mm256_and_si256(byte1High, byte1Low), byte2High);
  // Bytes two after a lead of three or more, or three after a lead of four: their top bit set.
  const __m256i third = _mm256_subs_epu8(Utf8Before<2>(now, c.before), _mm256_set1_epi8(char(0xE0 - 0x80)));
  const __m256i fourth = _mm256_subs_epu8(Utf8Before<3>(now, c.before), _mm256_set1_epi8(char(0xF0 - 0x80)));
  const __m256i must = _mm256_and_si256(_mm256_or_si256(third, fourth), _mm256_set1_epi8(char(0x80)));
  c.faults = _mm256_or_si256(c.faults, _mm256_xor_si256(must, special));
  c.before = now;
}

// Non-zero when the bytes fed last end inside a sequence (their last three bytes hold a lead
// that calls for more).
[[gnu::target("avx2"), gnu::always_inline]] inline __m256i Utf8CheckOpenEnd(const Utf8CheckAvx2& c) {
  const __m256i limits = _mm256_setr_epi8(-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
                                          -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, char(0xF0 - 1), char(0xE0 - 1),
                                          char(0xC0 - 1));
  return _mm256_subs_epu8(c.before, limits);
}

// The check of a step of ASCII: only a sequence the bytes before left open can be at fault.
[[gnu::target("avx2"), gnu::always_inline]] inline void Utf8CheckAscii(Utf8CheckAvx2& c, __m256i now) {
  c.faults = _mm256_or_si256(c.faults, Utf8CheckOpenEnd(c));
  c.before = now;
}

// Whether every byte fed so far was well formed and the last ends no sequence open.
[[gnu::target("avx2"), gnu::always_inline]] inline bool Utf8CheckWhole(const Utf8CheckAvx2& c) {
  const __m256i all = _mm256_or_si256(c.faults, Utf8CheckOpenEnd(c));
  return _mm256_testz_si256(all, all) != 0;
}
#endif
