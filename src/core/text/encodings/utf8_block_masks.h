// Byte classes of one 64-byte block of UTF-8, as bit masks (bit i for byte i), for the scanners
// that check and count 64 bytes at a time: the decoded-length count (text_utf.cpp) and the scan
// of mapped text (core/buffer/mapped/mapped_text.cpp). SSE2 only; without it the callers go byte by
// byte.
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
