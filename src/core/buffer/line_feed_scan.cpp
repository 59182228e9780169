// Fast line-feed scans; see line_feed_scan.h.
#include "core/buffer/line_feed_scan.h"

#include <algorithm>
#include <cstring>
#include <atomic>
#include <new>

#include "platform/os/files/mapped_file.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace LargeFile_Buffer {

void CollectLineStarts(const unsigned char* bytes, int64_t from, int64_t to, std::vector<int64_t>& out) {
  int64_t i = from;
#if defined(__SSE2__)
  const __m128i lf = _mm_set1_epi8('\n');
  for (; i + 64 <= to; i += 64) {
    uint64_t mask = LineFeedMask64(bytes + i, lf);
    while (mask) {
      out.push_back(i + __builtin_ctzll(mask) + 1);
      mask &= mask - 1;
    }
  }
#endif
  for (; i < to; ++i)
    if (bytes[i] == '\n') out.push_back(i + 1);
}

int64_t CollectBreakStarts(const unsigned char* bytes, int64_t from, int64_t to, int64_t end,
                           std::vector<int64_t>& out) {
  int64_t i = from, lone = 0;
#if defined(__SSE2__)
  const __m128i lf = _mm_set1_epi8('\n'), cr = _mm_set1_epi8('\r');
  for (; i + 64 <= to; i += 64) {
    const uint64_t feeds = LineFeedMask64(bytes + i, lf);
    uint64_t breaks = feeds;
    // A CR is a break of its own unless an LF follows it (the byte after the round too).
    if (const uint64_t returns = LineFeedMask64(bytes + i, cr)) {
      const uint64_t lfAfter = i + 64 < end && bytes[i + 64] == '\n' ? uint64_t(1) << 63 : 0;
      const uint64_t alone = returns & ~((feeds >> 1) | lfAfter);
      breaks |= alone;
      lone += __builtin_popcountll(alone);
    }
    while (breaks) {
      out.push_back(i + __builtin_ctzll(breaks) + 1);
      breaks &= breaks - 1;
    }
  }
#endif
  for (; i < to; ++i) {
    const bool alone = bytes[i] == '\r' && !(i + 1 < end && bytes[i + 1] == '\n');
    if (alone || bytes[i] == '\n') out.push_back(i + 1);
    lone += alone;
  }
  return lone;
}

int64_t CountLineFeeds(const unsigned char* bytes, int64_t from, int64_t to) {
  int64_t i = from, count = 0;
#if defined(__SSE2__)
  // Per byte lane: +1 for each LF (compares give -1), two per round in each accumulator, summed
  // every 127 rounds before a lane can overflow. No bit count: the build targets no popcount
  // instruction, so each would be a library call.
  const __m128i lf = _mm_set1_epi8('\n'), zero = _mm_setzero_si128();
  while (i + 64 <= to) {
    __m128i acc0 = zero, acc1 = zero;
    for (int round = 0; round < 127 && i + 64 <= to; ++round, i += 64) {
      const auto* p = reinterpret_cast<const __m128i*>(bytes + i);
      acc0 = _mm_sub_epi8(acc0, _mm_cmpeq_epi8(_mm_loadu_si128(p), lf));
      acc1 = _mm_sub_epi8(acc1, _mm_cmpeq_epi8(_mm_loadu_si128(p + 1), lf));
      acc0 = _mm_sub_epi8(acc0, _mm_cmpeq_epi8(_mm_loadu_si128(p + 2), lf));
      acc1 = _mm_sub_epi8(acc1, _mm_cmpeq_epi8(_mm_loadu_si128(p + 3), lf));
    }
    const __m128i sums = _mm_add_epi64(_mm_sad_epu8(acc0, zero), _mm_sad_epu8(acc1, zero));
    count += _mm_cvtsi128_si64(sums) + _mm_cvtsi128_si64(_mm_srli_si128(sums, 8));
  }
#endif
  for (; i < to; ++i) count += bytes[i] == '\n';
  return count;
}

namespace {

int64_t AfterLineFeedsByBytes(const unsigned char* b, int64_t p, int64_t to, int64_t count) {
  for (; p < to; ++p)
    if (b[p] == '\n' && --count == 0) return p + 1;
  return to;
}

#if defined(__x86_64__)
__attribute__((target("avx2"))) inline uint64_t LineFeedBits(const unsigned char* at) {
  const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at));
  return uint32_t(_mm256_movemask_epi8(_mm256_cmpeq_epi8(v, _mm256_set1_epi8('\n'))));
}

__attribute__((target("avx2,popcnt"))) int64_t AfterLineFeedsAvx2(const unsigned char* b, int64_t p, int64_t to,
                                                                    int64_t count) {
  for (; p + 64 <= to; p += 64) {
    uint64_t feeds = LineFeedBits(b + p) | (LineFeedBits(b + p + 32) << 32);
    const int64_t here = __builtin_popcountll(feeds);
    if (here < count) {
      count -= here;
      continue;
    }
    for (; count > 1; --count) feeds &= feeds - 1;
    return p + __builtin_ctzll(feeds) + 1;
  }
  return AfterLineFeedsByBytes(b, p, to, count);
}

const bool g_skipInBlocks = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("popcnt");
#else
constexpr bool g_skipInBlocks = false;
#endif

}  // namespace

int64_t AfterLineFeeds(const unsigned char* bytes, int64_t from, int64_t to, int64_t count) {
#if defined(__x86_64__)
  if (g_skipInBlocks) return AfterLineFeedsAvx2(bytes, from, to, count);
#endif
  return AfterLineFeedsByBytes(bytes, from, to, count);
}

bool LineFeedSkipInBlocks() { return g_skipInBlocks; }

int64_t FindLineBreak(const unsigned char* bytes, int64_t from, int64_t to) {
  int64_t i = from;
#if defined(__SSE2__)
  const __m128i lf = _mm_set1_epi8('\n'), cr = _mm_set1_epi8('\r');
  for (; i + 16 <= to; i += 16) {
    const __m128i v = _mm_loadu_si128((const __m128i*)(bytes + i));
    const int mask = _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(v, lf), _mm_cmpeq_epi8(v, cr)));
    if (mask) return i + __builtin_ctz(unsigned(mask));
  }
#endif
  for (; i < to; ++i)
    if (bytes[i] == '\n' || bytes[i] == '\r') return i;
  return to;
}

int64_t CountLineBreaks(const unsigned char* bytes, int64_t from, int64_t to) {
  int64_t i = from, count = 0;
#if defined(__SSE2__)
  // Per byte lane: +1 for an LF, +1 for a CR that no LF follows (the byte after a round is read
  // unaligned); lanes are summed every 255 rounds, before they can overflow.
  const __m128i lf = _mm_set1_epi8('\n'), cr = _mm_set1_epi8('\r'), zero = _mm_setzero_si128();
  while (i + 17 <= to) {
    __m128i acc = zero;
    for (int round = 0; round < 255 && i + 17 <= to; ++round, i += 16) {
      const __m128i v = _mm_loadu_si128((const __m128i*)(bytes + i));
      const __m128i after = _mm_loadu_si128((const __m128i*)(bytes + i + 1));
      const __m128i lone = _mm_andnot_si128(_mm_cmpeq_epi8(after, lf), _mm_cmpeq_epi8(v, cr));
      acc = _mm_sub_epi8(acc, _mm_or_si128(_mm_cmpeq_epi8(v, lf), lone));
    }
    const __m128i sums = _mm_sad_epu8(acc, zero);
    count += _mm_cvtsi128_si32(sums) + _mm_cvtsi128_si32(_mm_srli_si128(sums, 8));
  }
#endif
  for (; i < to; ++i) {
    if (bytes[i] == '\n')
      ++count;
    else if (bytes[i] == '\r' && !(i + 1 < to && bytes[i + 1] == '\n'))
      ++count;
  }
  return count;
}

int64_t FindLastLineBreak(const unsigned char* bytes, int64_t from, int64_t to) {
  if (to <= from) return -1;
  const void* lf = memrchr(bytes + from, '\n', size_t(to - from));
  const int64_t after = lf ? static_cast<const unsigned char*>(lf) - bytes + 1 : from;
  const void* cr = after < to ? memrchr(bytes + after, '\r', size_t(to - after)) : nullptr;
  return cr ? static_cast<const unsigned char*>(cr) - bytes : after - 1 >= from ? after - 1 : -1;
}

int64_t FindLoneCr(const unsigned char* bytes, int64_t from, int64_t to, int64_t end) {
  int64_t i = from;
#if defined(__SSE2__)
  const __m128i lf = _mm_set1_epi8('\n'), cr = _mm_set1_epi8('\r');
  for (; i + 16 <= to && i + 17 <= end; i += 16) {
    const __m128i returns = _mm_cmpeq_epi8(_mm_loadu_si128((const __m128i*)(bytes + i)), cr);
    if (!_mm_movemask_epi8(returns)) continue;
    const __m128i after = _mm_loadu_si128((const __m128i*)(bytes + i + 1));
    const int lone = _mm_movemask_epi8(_mm_andnot_si128(_mm_cmpeq_epi8(after, lf), returns));
    if (lone) return i + __builtin_ctz(unsigned(lone));
  }
#endif
  for (; i < to; ++i)
    if (bytes[i] == '\r' && !(i + 1 < end && bytes[i + 1] == '\n')) return i;
  return to;
}

bool HoldsLoneCrInParts(const unsigned char* bytes, int64_t from, int64_t to) {
  if (to <= from) return false;
  const int n = ScanPartCount(to - from);
  std::atomic<bool> found{false};
  RunScanParts(n, [&](int k) {
    const int64_t a = ScanPartStart(from, to, k, n), b = ScanPartStart(from, to, k + 1, n);
    constexpr int64_t kSlice = 1 << 20;  // a part stops soon after another found one
    const bool readable = Platform_Files::GuardedMappedRead([&] {
      for (int64_t at = a; at < b && !found.load(std::memory_order_relaxed); at += kSlice) {
        const int64_t e = std::min(b, at + kSlice);
        if (FindLoneCr(bytes, at, e, to) < e) found.store(true);
      }
    });
    if (!readable) found.store(true);
  });
  return found.load();
}

namespace {

struct Part {
  int64_t from = 0, to = 0;
  bool ok = true;
  int64_t scannedTo = 0;  // when !ok: the part's entries cover the LFs below this
  int64_t loneCrs = 0;    // of its breaks below scannedTo, when lone CRs break lines
};

// The bytes end at `end` when lone CRs break lines too, or it is negative for LFs only.
void ScanPart(const unsigned char* bytes, int64_t end, Part& part, std::vector<int64_t>& result) {
  // Filled through a vector of this thread's own (the caller's buffer moved in and back out):
  // the parts' vectors stand side by side, and their ends written at every line would share
  // cache lines between the threads.
  std::vector<int64_t> out;
  out.swap(result);
  // Scanned in slices so a fault or a failed allocation leaves a known, consistent end.
  constexpr int64_t kSlice = 1 << 20;
  part.scannedTo = part.from;
  const bool readable = Platform_Files::GuardedMappedRead([&] {
    try {
      out.reserve(size_t((part.to - part.from) / 64 + 16));
      for (int64_t a = part.from; a < part.to; a += kSlice) {
        const int64_t b = std::min(part.to, a + kSlice);
        if (end < 0)
          CollectLineStarts(bytes, a, b, out);
        else
          part.loneCrs += CollectBreakStarts(bytes, a, b, end, out);
        part.scannedTo = b;
      }
    } catch (const std::bad_alloc&) {
      part.ok = false;
    }
  });
  if (!readable) part.ok = false;
  if (!part.ok)  // drop what the cut slice found past the consistent end
    while (!out.empty() && out.back() > part.scannedTo) out.pop_back();
  result.swap(out);
}

bool CollectInParts(const unsigned char* bytes, int64_t from, int64_t to, int64_t end,
                    std::vector<std::vector<int64_t>>& parts, int64_t* scannedTo, int64_t* loneCrs) {
  const int n = to > from ? ScanPartCount(to - from) : 1;
  std::vector<Part> spans;
  spans.resize(size_t(n));
  // Kept buffers are reused: fresh memory costs a page fault per page on first write.
  parts.resize(size_t(n));
  for (auto& p : parts) p.clear();
  for (int k = 0; k < n; ++k) {
    spans[size_t(k)].from = ScanPartStart(from, to, k, n);
    spans[size_t(k)].to = ScanPartStart(from, to, k + 1, n);
  }
  RunScanParts(n, [&](int k) { ScanPart(bytes, end, spans[size_t(k)], parts[size_t(k)]); });
  // The result is whole up to the first part that stopped short.
  if (loneCrs) *loneCrs = 0;
  for (int k = 0; k < n; ++k) {
    if (loneCrs) *loneCrs += spans[size_t(k)].loneCrs;
    if (!spans[size_t(k)].ok) {
      parts.resize(size_t(k) + 1);
      if (scannedTo) *scannedTo = spans[size_t(k)].scannedTo;
      return false;
    }
  }
  if (scannedTo) *scannedTo = to;
  return true;
}

}  // namespace

bool CollectLineStartsInParts(const unsigned char* bytes, int64_t from, int64_t to,
                              std::vector<std::vector<int64_t>>& parts, int64_t* scannedTo) {
  return CollectInParts(bytes, from, to, -1, parts, scannedTo, nullptr);
}

bool CollectBreakStartsInParts(const unsigned char* bytes, int64_t from, int64_t to, int64_t end,
                               std::vector<std::vector<int64_t>>& parts, int64_t* scannedTo, int64_t* loneCrs) {
  return CollectInParts(bytes, from, to, std::max(end, to), parts, scannedTo, loneCrs);
}

}  // namespace LargeFile_Buffer
