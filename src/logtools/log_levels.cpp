// Log levels of single lines (see log_levels.h).
#include "logtools/log_levels.h"

#include <immintrin.h>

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

__attribute__((target("avx2"))) int Block32(const unsigned char* p, size_t n, size_t at, uint32_t keep, int best) {
  QV_LEVEL_BLOCK(__m256i, _mm256_loadu_si256, _mm256_or_si256, _mm256_cmpeq_epi8, _mm256_and_si256,
                 _mm256_set1_epi8, _mm256_movemask_epi8)
}

#undef QV_LEVEL_BLOCK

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

}  // namespace

int64_t ClassifyLogLevelBytes(std::string_view bytes) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const size_t n = bytes.size();
  return kRankFlag[g_avx2 ? ClassifyBlocks<32, Block32>(p, n) : ClassifyBlocks<16, Block16>(p, n)];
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
