// Byte classes of one 64-byte block of UTF-8, as bit masks (bit i for byte i), for the scanners
// that check and count 64 bytes at a time: the decoded-length count (text_utf.cpp) and the scan
// of mapped text (core/buffer/mapped/mapped_text.cpp). SSE2, with AVX2 and AVX-512BW forms for
// callers that check the processor; without SSE2 the callers go byte by byte.
#pragma once

#include <cstdint>

#if defined(__SSE2__)
#include <immintrin.h>

struct Utf8BlockMasks {
  uint64_t cont, lead2, lead3, lead4, bad, geA0, ge90, e0, ed, f0, f4;
  uint64_t high;    // bytes >= 0x80
  uint64_t lf, cr;  // line feeds and carriage returns
};

// The compares every road makes: bytes >= a value, then bytes == a value.
inline constexpr unsigned char kUtf8GeBytes[] = {0x80, 0xC0, 0xE0, 0xF0, 0xF5, 0xA0, 0x90};
inline constexpr unsigned char kUtf8EqBytes[] = {0xC0, 0xC1, 0xE0, 0xED, 0xF0, 0xF4, '\n', '\r'};
inline constexpr int kUtf8Compares = int(sizeof kUtf8GeBytes + sizeof kUtf8EqBytes);

// The masks from the compares' results, in the order of the two tables. lead2 holds every lead
// byte (C0 and up), lead3 those from E0, lead4 those from F0; bad holds C0, C1 and F5 and up,
// which begin no sequence.
[[gnu::always_inline]] inline Utf8BlockMasks Utf8AssembleMasks(const uint64_t* r) {
  const uint64_t* eq = r + sizeof kUtf8GeBytes;
  Utf8BlockMasks m;
  m.high = r[0];
  m.lead2 = r[1];
  m.lead3 = r[2];
  m.lead4 = r[3];
  m.cont = m.high & ~m.lead2;
  m.bad = eq[0] | eq[1] | r[4];
  m.geA0 = r[5];
  m.ge90 = r[6];
  m.e0 = eq[2];
  m.ed = eq[3];
  m.f0 = eq[4];
  m.f4 = eq[5];
  m.lf = eq[6];
  m.cr = eq[7];
  return m;
}

[[gnu::always_inline]] inline uint64_t Utf8Mask64(__m128i a, __m128i b, __m128i c, __m128i d) {
  return uint64_t(uint32_t(_mm_movemask_epi8(a)) & 0xFFFF) | uint64_t(uint32_t(_mm_movemask_epi8(b)) & 0xFFFF) << 16 |
         uint64_t(uint32_t(_mm_movemask_epi8(c)) & 0xFFFF) << 32 | uint64_t(uint32_t(_mm_movemask_epi8(d)) & 0xFFFF) << 48;
}

// The masks of q[0, 64) with SSE2.
[[gnu::always_inline]] inline Utf8BlockMasks Utf8MasksOf(const unsigned char* q) {
  __m128i v[4];
  for (int k = 0; k < 4; ++k)
    v[k] = _mm_xor_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(q + 16 * k)), _mm_set1_epi8(char(0x80)));
  // Bytes are compared unsigned: flipping the top bit makes the signed compare do it.
  uint64_t r[kUtf8Compares];
  int at = 0;
#pragma GCC unroll 8
  for (const unsigned char b : kUtf8GeBytes) {
    const __m128i t = _mm_set1_epi8(char((b - 1) ^ 0x80));
    r[at++] = Utf8Mask64(_mm_cmpgt_epi8(v[0], t), _mm_cmpgt_epi8(v[1], t), _mm_cmpgt_epi8(v[2], t), _mm_cmpgt_epi8(v[3], t));
  }
#pragma GCC unroll 8
  for (const unsigned char b : kUtf8EqBytes) {
    const __m128i t = _mm_set1_epi8(char(b ^ 0x80));
    r[at++] = Utf8Mask64(_mm_cmpeq_epi8(v[0], t), _mm_cmpeq_epi8(v[1], t), _mm_cmpeq_epi8(v[2], t), _mm_cmpeq_epi8(v[3], t));
  }
  return Utf8AssembleMasks(r);
}

// Only the bytes >= 0x80, the LFs and the CRs of q[0, 64), with SSE2: what a block needs when it
// turns out to be ASCII.
[[gnu::always_inline]] inline void Utf8LineMasksOf(const unsigned char* q, uint64_t& high, uint64_t& lf, uint64_t& cr) {
  __m128i v[4];
  for (int k = 0; k < 4; ++k) v[k] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(q + 16 * k));
  const __m128i n = _mm_set1_epi8('\n'), r = _mm_set1_epi8('\r');
  high = Utf8Mask64(v[0], v[1], v[2], v[3]);
  lf = Utf8Mask64(_mm_cmpeq_epi8(v[0], n), _mm_cmpeq_epi8(v[1], n), _mm_cmpeq_epi8(v[2], n), _mm_cmpeq_epi8(v[3], n));
  cr = Utf8Mask64(_mm_cmpeq_epi8(v[0], r), _mm_cmpeq_epi8(v[1], r), _mm_cmpeq_epi8(v[2], r), _mm_cmpeq_epi8(v[3], r));
}

// The same with AVX2: two 32-byte halves per compare (callers check the processor first, and
// compile their caller for the same target).
[[gnu::target("avx2"), gnu::always_inline]] inline uint64_t Utf8Mask64Of256(__m256i lo, __m256i hi) {
  return uint64_t(uint32_t(_mm256_movemask_epi8(lo))) | uint64_t(uint32_t(_mm256_movemask_epi8(hi))) << 32;
}

// The bytes >= b, and those == b, of two flipped halves.
[[gnu::target("avx2"), gnu::always_inline]] inline uint64_t Utf8GeMask256(__m256i lo, __m256i hi, unsigned char b) {
  const __m256i t = _mm256_set1_epi8(char((b - 1) ^ 0x80));
  return Utf8Mask64Of256(_mm256_cmpgt_epi8(lo, t), _mm256_cmpgt_epi8(hi, t));
}
[[gnu::target("avx2"), gnu::always_inline]] inline uint64_t Utf8EqMask256(__m256i lo, __m256i hi, unsigned char b) {
  const __m256i t = _mm256_set1_epi8(char(b ^ 0x80));
  return Utf8Mask64Of256(_mm256_cmpeq_epi8(lo, t), _mm256_cmpeq_epi8(hi, t));
}

// Whether any byte of the 32 is one of those that only rare or ill-formed text holds: C0, C1, E0,
// ED, F0 and up (the bytes `flipped` have their top bit flipped).
[[gnu::target("avx2"), gnu::always_inline]] inline __m256i Utf8RareBytes256(__m256i flipped) {
  const __m256i leadC0 = _mm256_cmpeq_epi8(_mm256_and_si256(flipped, _mm256_set1_epi8(char(0xFE))),
                                           _mm256_set1_epi8(char(0xC0 ^ 0x80)));
  const __m256i e0 = _mm256_cmpeq_epi8(flipped, _mm256_set1_epi8(char(0xE0 ^ 0x80)));
  const __m256i ed = _mm256_cmpeq_epi8(flipped, _mm256_set1_epi8(char(0xED ^ 0x80)));
  const __m256i f0 = _mm256_cmpgt_epi8(flipped, _mm256_set1_epi8(char(0xEF ^ 0x80)));
  return _mm256_or_si256(_mm256_or_si256(leadC0, e0), _mm256_or_si256(ed, f0));
}

[[gnu::target("avx2"), gnu::always_inline]] inline Utf8BlockMasks Utf8MasksOf256(const unsigned char* q) {
  const __m256i flip = _mm256_set1_epi8(char(0x80));
  const __m256i lo = _mm256_xor_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(q)), flip);
  const __m256i hi = _mm256_xor_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(q + 32)), flip);
  const __m256i rare = _mm256_or_si256(Utf8RareBytes256(lo), Utf8RareBytes256(hi));
  if (_mm256_testz_si256(rare, rare)) {
    // The common block: no lead of four bytes, none that begins nothing and none whose second
    // byte has a narrower range, so the masks those would need are all empty.
    Utf8BlockMasks m{};
    m.high = Utf8Mask64Of256(lo, hi) ^ ~uint64_t(0);  // the flipped top bits
    m.lead2 = Utf8GeMask256(lo, hi, 0xC0);
    m.lead3 = Utf8GeMask256(lo, hi, 0xE0);
    m.cont = m.high & ~m.lead2;
    m.lf = Utf8EqMask256(lo, hi, '\n');
    m.cr = Utf8EqMask256(lo, hi, '\r');
    return m;
  }
  uint64_t r[kUtf8Compares];
  int at = 0;
#pragma GCC unroll 8
  for (const unsigned char b : kUtf8GeBytes) {
    const __m256i t = _mm256_set1_epi8(char((b - 1) ^ 0x80));
    r[at++] = Utf8Mask64Of256(_mm256_cmpgt_epi8(lo, t), _mm256_cmpgt_epi8(hi, t));
  }
#pragma GCC unroll 8
  for (const unsigned char b : kUtf8EqBytes) {
    const __m256i t = _mm256_set1_epi8(char(b ^ 0x80));
    r[at++] = Utf8Mask64Of256(_mm256_cmpeq_epi8(lo, t), _mm256_cmpeq_epi8(hi, t));
  }
  return Utf8AssembleMasks(r);
}

[[gnu::target("avx2"), gnu::always_inline]] inline void Utf8LineMasksOf256(const unsigned char* q, uint64_t& high,
                                                                          uint64_t& lf, uint64_t& cr) {
  const __m256i lo = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(q));
  const __m256i hi = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(q + 32));
  const __m256i n = _mm256_set1_epi8('\n'), r = _mm256_set1_epi8('\r');
  high = Utf8Mask64Of256(lo, hi);
  lf = Utf8Mask64Of256(_mm256_cmpeq_epi8(lo, n), _mm256_cmpeq_epi8(hi, n));
  cr = Utf8Mask64Of256(_mm256_cmpeq_epi8(lo, r), _mm256_cmpeq_epi8(hi, r));
}

// The same with AVX-512BW, one compare per mask (callers check the processor first, and compile
// their caller for the same target).
[[gnu::target("avx512bw"), gnu::always_inline]] inline Utf8BlockMasks Utf8MasksOf512(const unsigned char* q) {
  const __m512i v = _mm512_loadu_si512(q);
  uint64_t r[kUtf8Compares];
  int at = 0;
  // Unrolled, the compares take their constants from registers and their masks stay in them.
#pragma GCC unroll 8
  for (const unsigned char b : kUtf8GeBytes) r[at++] = uint64_t(_mm512_cmpge_epu8_mask(v, _mm512_set1_epi8(char(b))));
#pragma GCC unroll 8
  for (const unsigned char b : kUtf8EqBytes) r[at++] = uint64_t(_mm512_cmpeq_epi8_mask(v, _mm512_set1_epi8(char(b))));
  return Utf8AssembleMasks(r);
}

[[gnu::target("avx512bw"), gnu::always_inline]] inline void Utf8LineMasksOf512(const unsigned char* q, uint64_t& high,
                                                                               uint64_t& lf, uint64_t& cr) {
  const __m512i v = _mm512_loadu_si512(q);
  high = uint64_t(_mm512_movepi8_mask(v));
  lf = uint64_t(_mm512_cmpeq_epi8_mask(v, _mm512_set1_epi8('\n')));
  cr = uint64_t(_mm512_cmpeq_epi8_mask(v, _mm512_set1_epi8('\r')));
}
#endif
