// Byte classes of one 64-byte block of UTF-8, as bit masks (bit i for byte i), for the scanners
// that check and count 64 bytes at a time: the decoded-length count (text_utf.cpp) and the scan
// of mapped text (core/buffer/mapped_text.cpp). SSE2 only; without it the callers go byte by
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

[[gnu::always_inline]] inline uint64_t Utf8Mask64(__m128i a, __m128i b, __m128i c, __m128i d) {
  return uint64_t(uint32_t(_mm_movemask_epi8(a)) & 0xFFFF) | uint64_t(uint32_t(_mm_movemask_epi8(b)) & 0xFFFF) << 16 |
         uint64_t(uint32_t(_mm_movemask_epi8(c)) & 0xFFFF) << 32 | uint64_t(uint32_t(_mm_movemask_epi8(d)) & 0xFFFF) << 48;
}

// The masks of q[0, 64). lead2 holds every lead byte (C0 and up), lead3 those from E0, lead4
// those from F0; bad holds C0, C1 and F5 and up, which begin no sequence.
[[gnu::always_inline]] inline Utf8BlockMasks Utf8MasksOf(const unsigned char* q) {
  __m128i raw[4], v[4];
  for (int k = 0; k < 4; ++k) {
    raw[k] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(q + 16 * k));
    v[k] = _mm_xor_si128(raw[k], _mm_set1_epi8(char(0x80)));
  }
  // Bytes are compared unsigned: flipping the top bit makes the signed compare do it.
  auto ge = [&](unsigned char k) {
    const __m128i t = _mm_set1_epi8(char((k - 1) ^ 0x80));
    return Utf8Mask64(_mm_cmpgt_epi8(v[0], t), _mm_cmpgt_epi8(v[1], t), _mm_cmpgt_epi8(v[2], t), _mm_cmpgt_epi8(v[3], t));
  };
  auto eq = [&](unsigned char k) {
    const __m128i t = _mm_set1_epi8(char(k ^ 0x80));
    return Utf8Mask64(_mm_cmpeq_epi8(v[0], t), _mm_cmpeq_epi8(v[1], t), _mm_cmpeq_epi8(v[2], t), _mm_cmpeq_epi8(v[3], t));
  };
  Utf8BlockMasks m;
  m.high = Utf8Mask64(raw[0], raw[1], raw[2], raw[3]);
  const uint64_t geC0 = ge(0xC0);
  m.cont = m.high & ~geC0;
  m.lead2 = geC0;
  m.lead3 = ge(0xE0);
  m.lead4 = ge(0xF0);
  m.bad = eq(0xC0) | eq(0xC1) | ge(0xF5);
  m.geA0 = ge(0xA0);
  m.ge90 = ge(0x90);
  m.e0 = eq(0xE0);
  m.ed = eq(0xED);
  m.f0 = eq(0xF0);
  m.f4 = eq(0xF4);
  m.lf = eq('\n');
  m.cr = eq('\r');
  return m;
}

// The same masks with AVX-512BW, one compare per mask (callers check the processor first).
#define QV_GE(k) uint64_t(_mm512_cmpge_epu8_mask(v, _mm512_set1_epi8(char(k))))
#define QV_EQ(k) uint64_t(_mm512_cmpeq_epi8_mask(v, _mm512_set1_epi8(char(k))))
[[gnu::target("avx512bw")]] inline Utf8BlockMasks Utf8MasksOf512(const unsigned char* q) {
  const __m512i v = _mm512_loadu_si512(q);
  Utf8BlockMasks m;
  m.high = uint64_t(_mm512_movepi8_mask(v));
  m.lead2 = QV_GE(0xC0);
  m.cont = m.high & ~m.lead2;
  m.lead3 = QV_GE(0xE0);
  m.lead4 = QV_GE(0xF0);
  m.bad = QV_EQ(0xC0) | QV_EQ(0xC1) | QV_GE(0xF5);
  m.geA0 = QV_GE(0xA0);
  m.ge90 = QV_GE(0x90);
  m.e0 = QV_EQ(0xE0);
  m.ed = QV_EQ(0xED);
  m.f0 = QV_EQ(0xF0);
  m.f4 = QV_EQ(0xF4);
  m.lf = QV_EQ('\n');
  m.cr = QV_EQ('\r');
  return m;
}
#undef QV_GE
#undef QV_EQ
#endif
