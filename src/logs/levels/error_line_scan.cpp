// The error-word line scan; see error_line_scan.h.
#include "logs/levels/error_line_scan.h"

#include <immintrin.h>

namespace {

// Finds the first three letters of the error words at 32 positions at once, then confirms each
// candidate letter by letter. ScanErrorLines cuts the bytes into pieces of 1 MiB; Blocks takes the
// bulk of a piece where the CPU has AVX2, and a byte loop takes the rest. Both drive one Cursor in
// ascending byte order. It carries the line number, line start and hit flag across blocks and
// pieces, so a line that crosses a border is still listed once.
constexpr int64_t kCancelEveryBytes = int64_t(1) << 20;

// Setting bit 0x20 turns 'E' (0x45) into 'e' (0x65), and no third byte gives the code of a
// lower-case letter. LF turns into '*', so line ends have to be tested on the raw byte.
inline unsigned char Lower(unsigned char c) { return c | 0x20; }

// The length of the error word starting at `at` (its first three letters matched), or 0.
inline int64_t WordAt(const unsigned char* p, int64_t n, int64_t at) {
  const unsigned char first = Lower(p[at]);
  if (first == 'e') return 3;
  const char* rest = first == 'f' ? "al" : "tical";
  int64_t k = at + 3;
  for (; *rest; ++rest, ++k)
    if (k >= n || Lower(p[k]) != static_cast<unsigned char>(*rest)) return 0;
  return k - at;
}

inline bool ThreeLetters(const unsigned char* p, int64_t n, int64_t at) {
  if (at + 3 > n) return false;
  const unsigned char a = Lower(p[at]), b = Lower(p[at + 1]), c = Lower(p[at + 2]);
  return (a == 'e' && b == 'r' && c == 'r') || (a == 'f' && b == 'a' && c == 't') || (a == 'c' && b == 'r' && c == 'i');
}

struct Cursor {
  int64_t line = 0, lineStart = 0;
  bool lineHit = false;

  void Feed(int64_t at) {
    ++line;
    lineStart = at + 1;
    lineHit = false;
  }
  // The cap applies to the end of the word: with cap 10, "fatal" at column 5 ends at 10 and
  // counts, at column 6 it does not.
  void Candidate(const unsigned char* p, int64_t n, int64_t at, int64_t cap, ErrorLineScan& out) {
    if (lineHit) return;
    const int64_t length = WordAt(p, n, at);
    if (length == 0 || at + length - lineStart > cap) return;
    lineHit = true;
    out.lines.push_back(line);
  }
};

__attribute__((target("avx2"))) int64_t Blocks(const unsigned char* p, int64_t n, int64_t from, int64_t to,
                                                int64_t cap, Cursor& cur, ErrorLineScan& out) {
  const __m256i lower = _mm256_set1_epi8(0x20), lf = _mm256_set1_epi8('\n');
  const __m256i e = _mm256_set1_epi8('e'), r = _mm256_set1_epi8('r'), f = _mm256_set1_epi8('f');
  const __m256i a = _mm256_set1_epi8('a'), t = _mm256_set1_epi8('t'), c = _mm256_set1_epi8('c');
  const __m256i i = _mm256_set1_epi8('i');
  int64_t at = from;
  // The load for the third letter reaches byte at + 33, hence 34 and not 32. The 33 bytes or fewer
  // that remain go to the caller's byte loop.
  for (; at + 34 <= to; at += 32) {
    const __m256i raw = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + at));
    const __m256i x = _mm256_or_si256(raw, lower);
    const __m256i y = _mm256_or_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + at + 1)), lower);
    const __m256i z = _mm256_or_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + at + 2)), lower);
    const __m256i err = _mm256_and_si256(_mm256_and_si256(_mm256_cmpeq_epi8(x, e), _mm256_cmpeq_epi8(y, r)),
                                         _mm256_cmpeq_epi8(z, r));
    const __m256i fat = _mm256_and_si256(_mm256_and_si256(_mm256_cmpeq_epi8(x, f), _mm256_cmpeq_epi8(y, a)),
                                         _mm256_cmpeq_epi8(z, t));
    const __m256i cri = _mm256_and_si256(_mm256_and_si256(_mm256_cmpeq_epi8(x, c), _mm256_cmpeq_epi8(y, r)),
                                         _mm256_cmpeq_epi8(z, i));
    const uint32_t feeds = uint32_t(_mm256_movemask_epi8(_mm256_cmpeq_epi8(raw, lf)));
    const uint32_t words = uint32_t(_mm256_movemask_epi8(_mm256_or_si256(_mm256_or_si256(err, fat), cri)));
    if (!words) {
      if (feeds) {
        cur.line += __builtin_popcount(feeds);
        // The highest set bit is the last LF of the block: at bit 5, clz gives 26 and the line
        // starts at + 6.
        cur.lineStart = at + 32 - __builtin_clz(feeds);
        cur.lineHit = false;
      }
      continue;
    }
    // Feeds and words are walked together in byte order, because an LF decides which line a later
    // word belongs to.
    for (uint32_t all = feeds | words; all; all &= all - 1) {
      const int k = __builtin_ctz(all);
      if (feeds & (uint32_t(1) << k))
        cur.Feed(at + k);
      else
        cur.Candidate(p, n, at + k, cap, out);
    }
  }
  return at;
}

const bool g_avx2 = __builtin_cpu_supports("avx2");

}  // namespace

bool ScanErrorLines(const unsigned char* p, int64_t n, int64_t cap, const std::atomic<int>& cancel,
                    ErrorLineScan& out) {
  Cursor cur;
  for (int64_t from = 0; from < n;) {
    if (cancel.load(std::memory_order_relaxed)) return false;
    const int64_t to = std::min(n, from + kCancelEveryBytes);
    // The helpers get n, not `to`, so a word that crosses the end of a piece is still read whole.
    int64_t at = g_avx2 ? Blocks(p, n, from, to, cap, cur, out) : from;
    for (; at < to; ++at) {
      if (p[at] == '\n')
        cur.Feed(at);
      else if (ThreeLetters(p, n, at))
        cur.Candidate(p, n, at, cap, out);
    }
    from = to;
  }
  out.lineFeeds = cur.line;
  return true;
}
