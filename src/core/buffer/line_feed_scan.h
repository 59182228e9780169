// Finding the line feeds of mapped bytes fast: one core scans 64 bytes per round with SSE2
// compares and bit masks (no call per line), and a range can be split across cores, each part
// into its own list, the lists then taken in order.
//
// Every read of the mapped bytes runs guarded (platform/os/files/mapped_file.h): a file truncated by
// another process ends the scan where the pages went away instead of crashing the program.
#pragma once

#include <cstdint>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "core/buffer/scan_parts.h"

namespace LargeFile_Buffer {

#if defined(__SSE2__)
// One bit for each of the 64 bytes at p, set where the byte is the one in `lf` (16 copies of it): a line
// feed, or a carriage return where the scan looks for those.
inline uint64_t LineFeedMask64(const unsigned char* p, __m128i lf) {
  uint64_t mask = 0;
  for (int k = 0; k < 4; ++k)
    mask |= uint64_t(uint32_t(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_loadu_si128((const __m128i*)(p + 16 * k)), lf))))
            << (16 * k);
  return mask;
}
#endif

// Appends base-relative offset + 1 of every LF in [from, to) of `bytes` to `out`, ascending.
// Unguarded: the caller guards the read. Throws std::bad_alloc when `out` cannot grow.
void CollectLineStarts(const unsigned char* bytes, int64_t from, int64_t to, std::vector<int64_t>& out);

// The number of LFs in [from, to) of `bytes`, 64 bytes per round. Unguarded, as above.
int64_t CountLineFeeds(const unsigned char* bytes, int64_t from, int64_t to);

// The offset right after the `count`-th LF (count >= 1) from `from`, or `to` when there are
// fewer: where LineFeedSkipInBlocks() holds, 64 bytes a round without a step for each line (the
// log index skips to a line this way), else byte by byte. Unguarded, as above.
int64_t AfterLineFeeds(const unsigned char* bytes, int64_t from, int64_t to, int64_t count);
// True when the processor has what AfterLineFeeds' block road needs (AVX2 and a bit count).
bool LineFeedSkipInBlocks();

// Line breaks as the text store breaks mapped text: LF, CR LF, or a CR that no LF follows.
// The offset of the first CR or LF in [from, to), or `to` when there is none; 16 bytes per
// round. Unguarded, as above.
int64_t FindLineBreak(const unsigned char* bytes, int64_t from, int64_t to);
// The offset of the last CR or LF in [from, to), or -1. Unguarded, as above.
int64_t FindLastLineBreak(const unsigned char* bytes, int64_t from, int64_t to);
// Where the line after the break at `at` (a CR or an LF) starts: past the LF of a CR LF, which is
// one break. The bytes end at `end`.
inline int64_t AfterLineBreak(const unsigned char* bytes, int64_t at, int64_t end) {
  return bytes[at] == '\r' && at + 1 < end && bytes[at + 1] == '\n' ? at + 2 : at + 1;
}
// The number of line breaks in [from, to) (each CR LF once). A CR at to - 1 counts as a lone CR
// unless the caller ends ranges after an LF. Unguarded, as above.
int64_t CountLineBreaks(const unsigned char* bytes, int64_t from, int64_t to);

// Appends offset + 1 of every line break in [from, to) of `bytes`, ascending, where a break is an
// LF, a CR LF (once, after its LF) or a CR that no LF follows: the lines the editor shows. `end`
// is where the bytes end: a CR at to - 1 reads the byte at `to` when to < end, and a CR at
// end - 1 is a break. Answers how many of the breaks were lone CRs. Unguarded, as above; throws
// std::bad_alloc like CollectLineStarts.
int64_t CollectBreakStarts(const unsigned char* bytes, int64_t from, int64_t to, int64_t end,
                           std::vector<int64_t>& out);

// The offset of the first CR in [from, to) that no LF follows (the byte at `to` read when
// to < end; a CR at end - 1 is one), or `to` when there is none; 16 bytes per round. Unguarded,
// as above.
int64_t FindLoneCr(const unsigned char* bytes, int64_t from, int64_t to, int64_t end);
// Whether [from, to) holds such a CR, the range scanned in parts on several cores (bytes end at
// `to`). Guarded: pages gone away answer true, the answer that never lets a reader skip a break.
bool HoldsLoneCrInParts(const unsigned char* bytes, int64_t from, int64_t to);

// The parts and their cores follow core/buffer/scan_parts.h (bench/line_index.cpp measures 1, 2,
// 4 and 8 cores).

// The line starts of [from, to), in order, scanned in parts on several cores. `scannedTo`
// receives the offset below which every LF was found (pass the same `parts` again to reuse its
// buffers): `to`, or less when the mapped pages went
// away or memory ran out (the answer is then false).
bool CollectLineStartsInParts(const unsigned char* bytes, int64_t from, int64_t to,
                              std::vector<std::vector<int64_t>>& parts, int64_t* scannedTo);
// The same with the breaks of CollectBreakStarts (bytes end at `end`); `loneCrs` (when given)
// receives how many of the breaks below `scannedTo` were lone CRs.
bool CollectBreakStartsInParts(const unsigned char* bytes, int64_t from, int64_t to, int64_t end,
                               std::vector<std::vector<int64_t>>& parts, int64_t* scannedTo,
                               int64_t* loneCrs = nullptr);

}  // namespace LargeFile_Buffer
