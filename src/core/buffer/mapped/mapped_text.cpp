// Counting, locating and decoding UTF-8 text in place; see mapped_text.h.
#include "core/buffer/mapped/mapped_text.h"

#include <algorithm>
#include <cstring>
#include <string.h>

#include "core/text/text_utf.h"
#include "core/text/encodings/utf8_block_masks.h"
#include "core/text/encodings/utf8_check_avx2.h"
#include "platform/os/files/mapped_file.h"

namespace Document_Core {
namespace {

inline bool HasCrOrLfOrHigh(uint64_t chunk) {
  // A byte >= 0x80, or a byte equal to 0x0A or 0x0D (the classic "has zero byte" trick).
  constexpr uint64_t ones = 0x0101010101010101ULL, highs = 0x8080808080808080ULL;
  const uint64_t lf = chunk ^ (ones * 0x0A), cr = chunk ^ (ones * 0x0D);
  return ((chunk | ((lf - ones) & ~lf) | ((cr - ones) & ~cr)) & highs) != 0;
}

// The set bit of `mask` with k set bits below it, one bit cleared at a time.
inline int NthSetBitLoop(uint64_t mask, int k) {
  for (; k > 0; --k) mask &= mask - 1;
  return __builtin_ctzll(mask);
}

// Utf8SequenceLength with the well-formed two- and three-byte sequences of most non-ASCII text
// (no lead with a narrower second-byte range) decided in line.
inline int CommonSequenceLength(const unsigned char* text, int64_t b, int64_t n) {
  const unsigned char c = text[b];
  if (c >= 0xC2 && c <= 0xDF && b + 1 < n && (text[b + 1] & 0xC0) == 0x80) return 2;
  if (c >= 0xE1 && c <= 0xEF && c != 0xED && b + 2 < n && (text[b + 1] & 0xC0) == 0x80 && (text[b + 2] & 0xC0) == 0x80)
    return 3;
  return Utf8SequenceLength(text, b, n);
}

// The body per processor road: AVX-512BW (a mask is one compare), AVX2 (a mask is two compares,
// and BMI2 finds a block's n-th sequence in one step), the POPCNT instruction (the block scan
// counts bits per 64 bytes), else portable. The first two take well-formed text by the chunk
// road, in AVX2.
#define MAPPED_SCAN_WHOLE_CHUNKS 0
namespace portable {
#if defined(__SSE2__)
[[gnu::always_inline]] inline Utf8BlockMasks BlockMasks(const unsigned char* q) { return Utf8MasksOf(q); }
[[gnu::always_inline]] inline void LineMasks(const unsigned char* q, uint64_t& high, uint64_t& lf, uint64_t& cr) { Utf8LineMasksOf(q, high, lf, cr); }
inline int NthSetBit(uint64_t mask, int k) { return NthSetBitLoop(mask, k); }
#endif
#include "core/buffer/mapped_scan_body.inc"
}  // namespace portable
#if defined(__SSE2__)
#pragma GCC push_options
#pragma GCC target("popcnt")
namespace popcnt {
[[gnu::always_inline]] inline Utf8BlockMasks BlockMasks(const unsigned char* q) { return Utf8MasksOf(q); }
[[gnu::always_inline]] inline void LineMasks(const unsigned char* q, uint64_t& high, uint64_t& lf, uint64_t& cr) { Utf8LineMasksOf(q, high, lf, cr); }
inline int NthSetBit(uint64_t mask, int k) { return NthSetBitLoop(mask, k); }
#include "core/buffer/mapped_scan_body.inc"
}  // namespace popcnt
#pragma GCC pop_options
#pragma GCC push_options
#pragma GCC target("avx2,bmi,bmi2,popcnt")
#undef MAPPED_SCAN_WHOLE_CHUNKS
#define MAPPED_SCAN_WHOLE_CHUNKS 1
namespace avx2 {
[[gnu::always_inline]] inline Utf8BlockMasks BlockMasks(const unsigned char* q) { return Utf8MasksOf256(q); }
[[gnu::always_inline]] inline void LineMasks(const unsigned char* q, uint64_t& high, uint64_t& lf, uint64_t& cr) {
  Utf8LineMasksOf256(q, high, lf, cr);
}
inline int NthSetBit(uint64_t mask, int k) { return __builtin_ctzll(_pdep_u64(uint64_t(1) << k, mask)); }
#include "core/buffer/mapped_scan_body.inc"
}  // namespace avx2
#pragma GCC pop_options
#pragma GCC push_options
#pragma GCC target("avx512bw,bmi,bmi2,popcnt")
namespace wide {
[[gnu::always_inline]] inline Utf8BlockMasks BlockMasks(const unsigned char* q) { return Utf8MasksOf512(q); }
[[gnu::always_inline]] inline void LineMasks(const unsigned char* q, uint64_t& high, uint64_t& lf, uint64_t& cr) {
  Utf8LineMasksOf512(q, high, lf, cr);
}
inline int NthSetBit(uint64_t mask, int k) { return __builtin_ctzll(_pdep_u64(uint64_t(1) << k, mask)); }
#include "core/buffer/mapped_scan_body.inc"
}  // namespace wide
#pragma GCC pop_options
#endif
#undef MAPPED_SCAN_WHOLE_CHUNKS

// The processor road: 3 AVX-512BW, 2 AVX2, 1 POPCNT, 0 portable.
int Road() {
#if defined(__SSE2__)
  static const int road = __builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("bmi2") ? 3
                          : __builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi2")   ? 2
                          : __builtin_cpu_supports("popcnt")                                   ? 1
                                                                                               : 0;
  return road;
#else
  return 0;
#endif
}

int64_t WalkBlocksOnRoad(const unsigned char* p, int64_t n, int64_t* byte, int64_t* units) {
#if defined(__SSE2__)
  const int road = Road();
  if (road == 3 && G_MappedScanWide) return wide::WalkBlocks(p, n, byte, units);
  if (road >= 2 && G_MappedScanAvx2) return avx2::WalkBlocks(p, n, byte, units);
  if (road >= 1) return popcnt::WalkBlocks(p, n, byte, units);
  return portable::WalkBlocks(p, n, byte, units);
#else
  (void)p;
  (void)n;
  (void)byte;
  (void)units;
  return -1;
#endif
}

// The roads with the chunk road walk well-formed bytes the quick way; the others leave the
// walk where it was.
int64_t WalkWellFormedOnRoad(const unsigned char* p, int64_t n, int64_t* byte, int64_t* units) {
#if defined(__SSE2__)
  const int road = Road();
  if (road == 3 && G_MappedScanWide) return wide::WalkWellFormedBlocks(p, n, byte, units);
  if (road >= 2 && G_MappedScanAvx2) return avx2::WalkWellFormedBlocks(p, n, byte, units);
#endif
  (void)p;
  (void)n;
  (void)byte;
  (void)units;
  return -1;
}

void ScanSlice(MappedTextScan& s, int64_t stop) {
#if defined(__SSE2__)
  const int road = Road();
  if (road == 3 && G_MappedScanWide) return wide::ScanSlice(s, stop);
  if (road >= 2 && G_MappedScanAvx2) return avx2::ScanSlice(s, stop);
  if (road >= 1) return popcnt::ScanSlice(s, stop);
#endif
  portable::ScanSlice(s, stop);
}

}  // namespace

void BeginMappedScan(MappedTextScan& scan, const unsigned char* text, int64_t byteCount) {
  scan = MappedTextScan{};
  scan.text = text;
  scan.byteCount = text ? byteCount : 0;
}

bool StepMappedScan(MappedTextScan& scan, int64_t maxBytes) {
  if (scan.Done()) {
    if (scan.checkpoints.empty()) scan.checkpoints.push_back(0);
    return true;
  }
  const int64_t stop = maxBytes <= 0 || maxBytes >= scan.byteCount - scan.bytePos ? scan.byteCount
                                                                                   : scan.bytePos + maxBytes;
  if (!Platform_Files::GuardedMappedRead([&] { ScanSlice(scan, stop); })) scan.readError = true;
  if (scan.Done() && scan.checkpoints.empty()) scan.checkpoints.push_back(0);
  return scan.Done();
}

int64_t MappedCheckpointByte(const unsigned char* text, int64_t byteCount, int64_t fromByte, int64_t units) {
  int64_t byte = fromByte, left = units;
  const int64_t found = WalkBlocksOnRoad(text, byteCount, &byte, &left);
  if (found >= 0) return found;
  if (left <= 0) return byte;
  MappedLocateCache from{0, byte};
  const MappedUnitPos at = LocateMappedUnit(text, byteCount, {}, false, left, &from);
  return at.byte + (at.second ? 2 : 0);
}

int64_t WellFormedCheckpointByte(const unsigned char* text, int64_t byteCount, int64_t fromByte, int64_t units) {
  int64_t byte = fromByte, left = units;
  const int64_t found = WalkWellFormedOnRoad(text, byteCount, &byte, &left);
  return found >= 0 ? found : MappedCheckpointByte(text, byteCount, byte, left);
}

MappedUnitPos LocateMappedUnit(const unsigned char* text, int64_t byteCount, const std::vector<int64_t>& checkpoints,
                               bool isAscii, int64_t unit, MappedLocateCache* cache) {
  MappedUnitPos r;
  if (unit <= 0 || !text || byteCount <= 0) return r;
  if (isAscii) {
    r.byte = unit < byteCount ? unit : byteCount;
    return r;
  }
  int64_t k = unit / kCheckpointUnits;
  int64_t b = 0, u = 0;
  if (!checkpoints.empty()) {
    if (k >= int64_t(checkpoints.size())) k = int64_t(checkpoints.size()) - 1;
    b = checkpoints[size_t(k)];
    u = k * kCheckpointUnits;
    if (b >= 2 && b - 2 < byteCount && Utf8SequenceLength(text, b - 2, byteCount) == 4) {
      b -= 2;  // the checkpoint stands for the second half of this pair
      u -= 1;
    }
  }
  if (cache && cache->unit >= u && cache->unit <= unit) {  // nearer than the checkpoint
    u = cache->unit;
    b = cache->byte;
  }
  if (b > byteCount) b = byteCount;
  while (u < unit && b < byteCount) {
    if (text[b] < 0x80) {
      ++b;
      ++u;
      continue;
    }
    const int len = CommonSequenceLength(text, b, byteCount);
    if (len == 4) {
      if (u + 1 == unit) {
        r.byte = b;
        r.second = 1;
        if (cache) *cache = MappedLocateCache{u, b};
        return r;
      }
      u += 2;
    } else {
      ++u;
    }
    b += len;
  }
  r.byte = b;
  if (cache && u == unit) *cache = MappedLocateCache{u, b};
  return r;
}

int64_t MappedUnitCounter::UnitAt(int64_t byte) {
  if (byte <= 0 || !text) return 0;
  if (byte > byteCount) byte = byteCount;
  if (isAscii) return byte;
  int64_t b = 0, u = 0;
  if (checkpoints && !checkpoints->empty()) {
    const auto it = std::upper_bound(checkpoints->begin(), checkpoints->end(), byte);
    const int64_t k = int64_t(it - checkpoints->begin()) - 1;
    if (k >= 0) {
      b = (*checkpoints)[size_t(k)];
      u = k * kCheckpointUnits;
      if (b >= 2 && b - 2 < byteCount && Utf8SequenceLength(text, b - 2, byteCount) == 4) {
        b -= 2;  // the checkpoint stands for the second half of this pair
        u -= 1;
      }
    }
  }
  if (lastByte >= b && lastByte <= byte) {
    b = lastByte;
    u = lastUnit;
  }
  u += Utf8DecodedLength(std::string_view(reinterpret_cast<const char*>(text + b), size_t(byte - b)));
  lastByte = byte;
  lastUnit = u;
  return u;
}

bool AppendMappedUnits(std::u16string& out, const unsigned char* text, int64_t byteCount,
                       const std::vector<int64_t>& checkpoints, bool isAscii, int64_t a, int64_t z,
                       MappedLocateCache* cache) {
  if (z <= a) return true;
  const size_t base = out.size();
  const size_t want = size_t(z - a);
  bool ok = Platform_Files::GuardedMappedRead([&] {
    const MappedUnitPos A = LocateMappedUnit(text, byteCount, checkpoints, isAscii, a, cache);
    const MappedUnitPos Z = LocateMappedUnit(text, byteCount, checkpoints, isAscii, z, cache);
    int64_t endByte = Z.byte + (Z.second ? 4 : 0);
    if (endByte > byteCount) endByte = byteCount;
    if (endByte < A.byte) endByte = A.byte;
    AppendUtf8AsUtf16(out, std::string_view(reinterpret_cast<const char*>(text + A.byte), size_t(endByte - A.byte)));
    if (Z.second && out.size() > base) out.pop_back();         // keep only the pair's first half
    if (A.second && out.size() > base) out.erase(base, 1);     // start at the pair's second half
  });
  if (!ok || out.size() - base != want) {
    // The pages went away (or the range lay outside the view): keep the length, mark the loss.
    out.resize(base);
    out.append(want, u'\uFFFD');
    return false;
  }
  return true;
}

}  // namespace Document_Core
