// Log levels of single lines (see log_levels.h).
#include "logs/log_levels.h"

#include <immintrin.h>

#include <algorithm>
#include <cstring>

#include "core/text/ascii_text.h"

namespace {

// Rank of a level word in the classifier's order; kNone when none was seen.
enum Rank : int { kFatalRank = 0, kErrorRank, kWarnRank, kInfoRank, kDebugRank, kTraceRank, kNone };
constexpr int64_t kRankFlag[] = {kLevelFatal, kLevelError, kLevelWarn, kLevelInfo, kLevelDebug, kLevelTrace, 0};

// Whether the bytes after p[i] read `rest` (lower case), ignoring ASCII case.
inline bool Follows(const unsigned char* p, size_t n, size_t i, const char* rest) {
  size_t k = i + 1;
  for (; *rest; ++rest, ++k) {
    if (k >= n || (p[k] | 0x20) != static_cast<unsigned char>(*rest)) return false;
  }
  return true;
}

}  // namespace

int64_t ClassifyLogLevel(std::u16string_view text) {
  static constexpr const char16_t* kWords[] = {u"FATAL", u"CRITICAL", u"ERR", u"WARN", u"INFO", u"DEBUG", u"TRACE"};
  static constexpr int64_t kFlags[] = {kLevelFatal, kLevelFatal, kLevelError, kLevelWarn,
                                       kLevelInfo,  kLevelDebug, kLevelTrace};
  // "ERROR", "WARNING" and "INFORMATION" hold "ERR", "WARN" and "INFO", so the short words decide.
  for (size_t k = 0; k < 7; ++k)
    if (AsciiFindIgnoreCase(text, kWords[k]) != std::u16string_view::npos) return kFlags[k];
  return 0;
}

namespace {

// The level words by rank, lower case, with their first three letters for the block search.
struct LevelWord {
  const char* word;
  size_t length;
  int rank;
};
constexpr LevelWord kWords[] = {{"fatal", 5, kFatalRank}, {"critical", 8, kFatalRank}, {"err", 3, kErrorRank},
                                {"warn", 4, kWarnRank},   {"info", 4, kInfoRank},      {"debug", 5, kDebugRank},
                                {"trace", 5, kTraceRank}};

inline bool WordAt(const unsigned char* p, size_t n, size_t i, const LevelWord& w) {
  if (i + w.length > n) return false;
  for (size_t k = 3; k < w.length; ++k)
    if ((p[i + k] | 0x20) != static_cast<unsigned char>(w.word[k])) return false;
  return true;
}

// The scalar road for the last bytes of a line (and lines shorter than a block).
int ScanTail(const unsigned char* p, size_t n, size_t from, int best) {
  for (size_t i = from; i < n; ++i) {
    switch (p[i] | 0x20) {
      case 'f':
        if (Follows(p, n, i, "atal")) return kFatalRank;
        break;
      case 'c':
        if (Follows(p, n, i, "ritical")) return kFatalRank;
        break;
      case 'e':
        if (best > kErrorRank && Follows(p, n, i, "rr")) best = kErrorRank;
        break;
      case 'w':
        if (best > kWarnRank && Follows(p, n, i, "arn")) best = kWarnRank;
        break;
      case 'i':
        if (best > kInfoRank && Follows(p, n, i, "nfo")) best = kInfoRank;
        break;
      case 'd':
        if (best > kDebugRank && Follows(p, n, i, "ebug")) best = kDebugRank;
        break;
      case 't':
        if (best > kTraceRank && Follows(p, n, i, "race")) best = kTraceRank;
        break;
      default:
        break;
    }
  }
  return best;
}

}  // namespace

namespace {

// The block road: the three first letters of every word that could still lower the rank are
// compared at all positions of a block at once (bytes ORed with 0x20: the lower case of an ASCII
// letter, and no other byte turns into a lower-case letter), then the rest of each candidate word
// is checked. A block reads two bytes past its last position; the last positions of a line are
// covered by one more block that ends there, with the positions already seen masked off.
// `keep` selects the positions of the block to look at; answers the new best rank.
#define QV_LEVEL_BLOCK(Vec, Load, Or, Eq, And, Set1, MoveMask)                                          \
  const Vec lowerBits = Set1(0x20);                                                                      \
  const Vec a = Or(Load(reinterpret_cast<const Vec*>(p + at)), lowerBits);                             \
  const Vec b = Or(Load(reinterpret_cast<const Vec*>(p + at + 1)), lowerBits);                         \
  const Vec c = Or(Load(reinterpret_cast<const Vec*>(p + at + 2)), lowerBits);                         \
  for (const LevelWord& w : kWords) {                                                                    \
    if (w.rank >= best) continue;                                                                        \
    const Vec hit = And(And(Eq(a, Set1(w.word[0])), Eq(b, Set1(w.word[1]))), Eq(c, Set1(w.word[2])));   \
    for (uint32_t mask = uint32_t(MoveMask(hit)) & keep; mask; mask &= mask - 1) {                       \
      if (!WordAt(p, n, at + size_t(__builtin_ctz(mask)), w)) continue;                                 \
      best = w.rank;                                                                                     \
      if (best == kFatalRank) return best;                                                               \
      break;                                                                                             \
    }                                                                                                    \
  }                                                                                                      \
  return best;

int Block16(const unsigned char* p, size_t n, size_t at, uint32_t keep, int best) {
  QV_LEVEL_BLOCK(__m128i, _mm_loadu_si128, _mm_or_si128, _mm_cmpeq_epi8, _mm_and_si128, _mm_set1_epi8,
                 _mm_movemask_epi8)
}

#undef QV_LEVEL_BLOCK

// For the letter at `position` of the words: by a byte's low (or high) nibble, the words (bit k:
// kWords[k]) whose letter there has that nibble. A byte is word k's letter iff bit k is set in
// both its nibbles' entries; a word shorter than that takes any byte there.
struct NibbleTable {
  alignas(16) unsigned char low[16] = {}, high[16] = {};
};
constexpr NibbleTable LetterTable(int position) {
  NibbleTable t;
  for (int k = 0; k < 7; ++k) {
    const auto bit = static_cast<unsigned char>(1 << k);
    if (size_t(position) >= kWords[k].length) {
      for (int x = 0; x < 16; ++x) {
        t.low[x] |= bit;
        t.high[x] |= bit;
      }
      continue;
    }
    const auto letter = static_cast<unsigned char>(kWords[k].word[position]);
    t.low[letter & 15] |= bit;
    t.high[letter >> 4] |= bit;
  }
  return t;
}
constexpr NibbleTable kLetterTables[3] = {LetterTable(0), LetterTable(1), LetterTable(2)};

// The same tables for the first five letters, each half twice (for both lanes of a 32-byte
// shuffle), so that a block reads them straight from memory.
struct WideNibbleTable {
  alignas(32) unsigned char low[32] = {}, high[32] = {};
};
constexpr WideNibbleTable WideLetterTable(int position) {
  const NibbleTable t = LetterTable(position);
  WideNibbleTable w;
  for (int x = 0; x < 32; ++x) {
    w.low[x] = t.low[x & 15];
    w.high[x] = t.high[x & 15];
  }
  return w;
}
constexpr WideNibbleTable kWideLetterTables[5] = {WideLetterTable(0), WideLetterTable(1), WideLetterTable(2),
                                                  WideLetterTable(3), WideLetterTable(4)};
// kWords[1], "critical", the one word longer than the five letters the wide tables look at.
constexpr unsigned char kCriticalBit = 1 << 1;

// The words whose rank is below `best`, as bits.
constexpr unsigned char WordsBelow(int best) {
  unsigned char bits = 0;
  for (int k = 0; k < 7; ++k)
    if (kWords[k].rank < best) bits |= static_cast<unsigned char>(1 << k);
  return bits;
}
constexpr unsigned char kWordsBelow[kNone + 1] = {WordsBelow(0), WordsBelow(1), WordsBelow(2), WordsBelow(3),
                                                  WordsBelow(4), WordsBelow(5), WordsBelow(6)};

// The processor's road looks the words' letters up for a whole block at once: each byte's two
// nibbles index a table of the words that have a letter there (one shuffle each).
// The words (as bits) whose letter at the table's position each byte of the block at p is.
__attribute__((target("avx2"))) inline __m256i LetterWords(const unsigned char* p, const NibbleTable& t) {
  const __m256i nibble = _mm256_set1_epi8(0x0F);
  const __m256i x = _mm256_or_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)), _mm256_set1_epi8(0x20));
  const __m256i low = _mm256_broadcastsi128_si256(_mm_load_si128(reinterpret_cast<const __m128i*>(t.low)));
  const __m256i high = _mm256_broadcastsi128_si256(_mm_load_si128(reinterpret_cast<const __m128i*>(t.high)));
  return _mm256_and_si256(_mm256_shuffle_epi8(low, _mm256_and_si256(x, nibble)),
                          _mm256_shuffle_epi8(high, _mm256_and_si256(_mm256_srli_epi16(x, 4), nibble)));
}

template <size_t kWidth, int (*kBlock)(const unsigned char*, size_t, size_t, uint32_t, int)>
int ClassifyBlocks(const unsigned char* p, size_t n) {
  if (n < kWidth + 2) return ScanTail(p, n, 0, kNone);
  constexpr uint32_t kAll = kWidth == 32 ? ~uint32_t{0} : (uint32_t{1} << kWidth) - 1;
  int best = kNone;
  size_t i = 0;
  for (; i + kWidth + 2 <= n; i += kWidth) {
    best = kBlock(p, n, i, kAll, best);
    if (best == kFatalRank) return best;
  }
  if (i + 2 < n) {
    const size_t at = n - kWidth - 2;  // its last position is n - 3, the last a word can begin at
    best = kBlock(p, n, at, kAll & (kAll << (i - at)), best);
  }
  return best;
}

const bool g_avx2 = __builtin_cpu_supports("avx2");

// The words (as bits) whose letter at a wide table's position each of the 32 bytes at p is.
__attribute__((target("avx2"))) inline __m256i WideLetterWords(const unsigned char* p, const WideNibbleTable& t) {
  const __m256i nibble = _mm256_set1_epi8(0x0F);
  const __m256i x = _mm256_or_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)), _mm256_set1_epi8(0x20));
  return _mm256_and_si256(
      _mm256_shuffle_epi8(_mm256_load_si256(reinterpret_cast<const __m256i*>(t.low)), _mm256_and_si256(x, nibble)),
      _mm256_shuffle_epi8(_mm256_load_si256(reinterpret_cast<const __m256i*>(t.high)),
                          _mm256_and_si256(_mm256_srli_epi16(x, 4), nibble)));
}

// Adds to `found` the words (as bits) that begin at the 32 positions from `at` of a line (a
// position seen before may come again: a word found twice is found); it reads four bytes past
// them. The tables test a word's first five letters, all of every word but "critical", whose
// rest is checked where it begins; true once it is found, which nothing outranks.
__attribute__((target("avx2"))) inline bool AddBlockWords(const unsigned char* p, size_t n, size_t at,
                                                         __m256i& found) {
  const unsigned char* q = p + at;
  __m256i hits = _mm256_and_si256(_mm256_and_si256(WideLetterWords(q, kWideLetterTables[0]),
                                                   WideLetterWords(q + 1, kWideLetterTables[1])),
                                  WideLetterWords(q + 2, kWideLetterTables[2]));
  // Most blocks hold no word's first three letters at all.
  if (_mm256_testz_si256(hits, hits)) return false;
  hits = _mm256_and_si256(hits, _mm256_and_si256(WideLetterWords(q + 3, kWideLetterTables[3]),
                                                 WideLetterWords(q + 4, kWideLetterTables[4])));
  const __m256i critical = _mm256_set1_epi8(char(kCriticalBit));
  for (auto c = uint32_t(_mm256_movemask_epi8(_mm256_cmpeq_epi8(_mm256_and_si256(hits, critical), critical))); c;
       c &= c - 1)
    if (WordAt(p, n, at + size_t(__builtin_ctz(c)), kWords[1])) return true;
  found = _mm256_or_si256(found, _mm256_andnot_si256(critical, hits));
  return false;
}

// The lowest rank of the words that begin in a line's last four bytes, which the blocks leave
// out: only "err" (at either of the first two) and "warn" or "info" (filling them) fit there.
// Looked up without a branch on the bytes, which vary from line to line.
inline int TailRank(const unsigned char* p, size_t n) {
  uint32_t x = 0;
  std::memcpy(&x, p + n - 4, 4);
  x |= 0x20202020u;  // the lower case of ASCII letters (little-endian: p[n - 4] lowest)
  constexpr uint32_t kInfo = 'i' | 'n' << 8 | 'f' << 16 | uint32_t('o') << 24;
  constexpr uint32_t kWarn = 'w' | 'a' << 8 | 'r' << 16 | uint32_t('n') << 24;
  constexpr uint32_t kErr = 'e' | 'r' << 8 | 'r' << 16;
  int rank = kNone;
  rank = x == kInfo ? kInfoRank : rank;
  rank = x == kWarn ? kWarnRank : rank;
  rank = (x & 0xFFFFFFu) == kErr || (x >> 8) == kErr ? kErrorRank : rank;
  return rank;
}

// The words of a line gathered block by block without a branch on which they are (a log's level
// words change from line to line, which no branch predicts); the lowest word found decides at
// the end. The last positions of a line, where a block could not read four bytes past them, go
// to the scalar road.
__attribute__((target("avx2"), flatten)) int ClassifyAvx2(const unsigned char* p, size_t n) {
  constexpr size_t kReach = 4;
  if (n < 32 + kReach) return ScanTail(p, n, 0, kNone);
  __m256i found = _mm256_setzero_si256();
  size_t i = 0;
  for (; i + 32 + kReach <= n; i += 32)
    if (AddBlockWords(p, n, i, found)) return kFatalRank;
  if (i + kReach < n && AddBlockWords(p, n, n - 32 - kReach, found)) return kFatalRank;
  __m128i x = _mm_or_si128(_mm256_castsi256_si128(found), _mm256_extracti128_si256(found, 1));
  x = _mm_or_si128(x, _mm_srli_si128(x, 8));
  x = _mm_or_si128(x, _mm_srli_si128(x, 4));
  x = _mm_or_si128(x, _mm_srli_si128(x, 2));
  x = _mm_or_si128(x, _mm_srli_si128(x, 1));
  const unsigned bits = unsigned(_mm_cvtsi128_si32(x)) & 0xFF;
  return std::min(bits ? kWords[__builtin_ctz(bits)].rank : kNone, TailRank(p, n));
}

int ClassifySse2(const unsigned char* p, size_t n) { return ClassifyBlocks<16, Block16>(p, n); }

}  // namespace

int64_t ClassifyLogLevelBytes(std::string_view bytes) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const size_t n = bytes.size();
  return kRankFlag[g_avx2 ? ClassifyAvx2(p, n) : ClassifySse2(p, n)];
}

namespace {

constexpr int64_t kCancelEveryBytes = int64_t(1) << 20;

// The line being read by ClassifyLogLevelLines: where it starts and the lowest rank of the words
// found in it so far. A word's letters are never a line break, so every word found lies inside
// the line it starts in.
struct LevelLineCursor {
  const unsigned char* p;
  int64_t readable, cap;
  std::vector<uint8_t>& flags;
  int64_t start = 0;
  int best = kNone;

  void Flag(int64_t end) {
    const int64_t length = end - start;
    const int64_t flag = length > cap ? ClassifyLogLevelBytes({reinterpret_cast<const char*>(p + start), size_t(cap)})
                                      : kRankFlag[best];
    flags.push_back(uint8_t(flag));
  }
  void LineFeed(int64_t at) {
    Flag(at > start && p[at - 1] == '\r' ? at - 1 : at);
    start = at + 1;
    best = kNone;
  }
  // A position where the first three letters of the words in `words` (bits) begin.
  void Candidate(int64_t at, unsigned words) {
    for (unsigned bits = words & kWordsBelow[best]; bits; bits &= bits - 1) {
      const LevelWord& w = kWords[__builtin_ctz(bits)];
      if (w.rank < best && WordAt(p, size_t(readable), size_t(at), w)) best = w.rank;
    }
  }
  void Byte(int64_t at) {
    if (p[at] == '\n') return LineFeed(at);
    if (at + 3 > readable) return;
    unsigned words = kWordsBelow[kNone];
    for (int k = 0; k < 3; ++k) {
      const unsigned char x = p[at + k] | 0x20;
      words &= kLetterTables[k].low[x & 15] & kLetterTables[k].high[x >> 4];
    }
    if (words) Candidate(at, words);
  }
};

// The blocks of [at, to) that can be read whole with the two bytes after them; answers where
// they end.
__attribute__((target("avx2"))) int64_t LevelLineBlocks(int64_t at, int64_t to, LevelLineCursor& cur) {
  const unsigned char* p = cur.p;
  const __m256i lf = _mm256_set1_epi8('\n');
  for (; at + 32 <= to && at + 34 <= cur.readable; at += 32) {
    const __m256i raw = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + at));
    const auto feeds = uint32_t(_mm256_movemask_epi8(_mm256_cmpeq_epi8(raw, lf)));
    const __m256i hits = _mm256_and_si256(_mm256_and_si256(LetterWords(p + at, kLetterTables[0]),
                                                           LetterWords(p + at + 1, kLetterTables[1])),
                                          LetterWords(p + at + 2, kLetterTables[2]));
    const uint32_t words = ~uint32_t(_mm256_movemask_epi8(_mm256_cmpeq_epi8(hits, _mm256_setzero_si256())));
    if (!words) {
      for (uint32_t f = feeds; f; f &= f - 1) cur.LineFeed(at + __builtin_ctz(f));
      continue;
    }
    alignas(32) unsigned char found[32];
    _mm256_store_si256(reinterpret_cast<__m256i*>(found), hits);
    for (uint32_t all = feeds | words; all; all &= all - 1) {
      const int k = __builtin_ctz(all);
      if (feeds & (uint32_t(1) << k))
        cur.LineFeed(at + k);
      else
        cur.Candidate(at + k, found[k]);
    }
  }
  return at;
}

}  // namespace

bool ClassifyLogLevelLines(const unsigned char* p, int64_t from, int64_t to, int64_t readable, int64_t cap, bool last,
                           const std::atomic<int>& cancel, std::vector<uint8_t>& flags) {
  LevelLineCursor cur{p, readable, cap, flags};
  cur.start = from;
  for (int64_t at = from; at < to;) {
    if (cancel.load(std::memory_order_relaxed)) return false;
    const int64_t stop = std::min(to, at + kCancelEveryBytes);
    if (g_avx2) at = LevelLineBlocks(at, stop, cur);
    for (; at < stop; ++at) cur.Byte(at);
  }
  if (to > cur.start || last) cur.Flag(to);
  return true;
}

int64_t LevelBitIndex(int64_t flag) {
  for (int64_t i = 0; i < 6; ++i)
    if (flag == (int64_t{1} << i)) return i;
  return -1;
}

int64_t LevelBitFromIndex(int64_t index) { return index >= 0 && index <= 5 ? int64_t{1} << index : 0; }

int64_t DetectLineLogLevel(std::u16string_view text) {
  if (text.empty()) return 0;
  // "[FATAL]", "[ERROR]", "[ERR]", "[WARN]" and "[WARNING]" hold the bare words, which decide.
  auto has = [&](const char16_t* word) { return AsciiFindIgnoreCase(text, word) != std::u16string_view::npos; };
  if (has(u"FATAL") || has(u"CRITICAL")) return 3;
  if (has(u"ERR")) return 2;
  if (has(u"WARN")) return 1;
  return 0;
}

bool LineMatchesLevelMask(std::u16string_view text, int64_t mask) {
  const int64_t level = ClassifyLogLevel(text);
  if (mask == kLevelMaskErrors) return level == kLevelFatal || level == kLevelError;
  return (level & mask) != 0;
}
