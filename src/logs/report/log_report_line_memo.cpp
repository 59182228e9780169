// The level and template key of lines seen lately (see log_report_line_memo.h).
#include "logs/report/log_report_line_memo.h"

#include <algorithm>
#include <cstring>
#include <immintrin.h>

namespace {

constexpr size_t kSlots = 256;
constexpr size_t kLineBytes = 192;  // longer lines are not kept
constexpr size_t kKeyBytes = 128;

inline unsigned char ShapeByte(char c) {
  const auto b = static_cast<unsigned char>(c);
  return b >= '0' && b <= '9' ? 0xFF : b;
}

// The slot of a line from its length and the shape of its first 32 bytes (zeros past its end),
// folded to one word: lines of one length spread by their first words (their level word, mostly).
size_t SlotOf(size_t length, uint64_t head) {
  const uint64_t h = (head ^ (length * 0xFF51AFD7ED558CCDull)) * 0x9E3779B97F4A7C15ull;
  return size_t(h >> 56) % kSlots;
}

// A line's bytes with every digit as 0xFF (no ASCII byte is one); `high` collects the high bits.
__attribute__((target("avx2"))) inline __m256i Shape32(__m256i v, __m256i& high) {
  high = _mm256_or_si256(high, v);
  const __m256i digits = _mm256_and_si256(_mm256_cmpgt_epi8(v, _mm256_set1_epi8('0' - 1)),
                                          _mm256_cmpgt_epi8(_mm256_set1_epi8('9' + 1), v));
  return _mm256_or_si256(v, digits);
}

alignas(32) constexpr unsigned char kIota32[32] = {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15,
                                                   16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31};

// The 32 bytes of a padded line at i, those past its end zeroed.
__attribute__((target("avx2"))) inline __m256i Line32(const char* p, size_t i, size_t n) {
  const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + i));
  const __m256i left = _mm256_set1_epi8(char(n - i < 32 ? n - i : 32));
  return _mm256_and_si256(v, _mm256_cmpgt_epi8(left, _mm256_load_si256(reinterpret_cast<const __m256i*>(kIota32))));
}

__attribute__((target("avx2"))) inline uint64_t Fold32(__m256i v) {
  const __m128i x = _mm_xor_si128(_mm256_castsi256_si128(v), _mm256_extracti128_si256(v, 1));
  return uint64_t(_mm_cvtsi128_si64(x)) * 3 ^ uint64_t(_mm_extract_epi64(x, 1));
}

// The fold of the shape of the first 32 bytes of a line, zeros past its end.
__attribute__((target("avx2"))) uint64_t Head32(const char* p, size_t n) {
  __m256i high = _mm256_setzero_si256();
  return Fold32(Shape32(Line32(p, 0, n), high));
}

uint64_t HeadBytes(const char* p, size_t n) {
  uint64_t w[4] = {};
  for (size_t i = 0; i < 32 && i < n; ++i) w[i / 8] |= uint64_t(ShapeByte(p[i])) << (8 * (i % 8));
  const uint64_t lo = w[0] ^ w[2], hi = w[1] ^ w[3];
  return lo * 3 ^ hi;
}

}  // namespace

struct LogReportLineMemo::Slot {
  uint32_t length = 0;  // of the line; 0 when the slot is empty
  uint32_t keyLength = 0;
  int64_t flag = 0;
  TimestampShape stamp;
  bool keyed = false;
  uint32_t tag = 0;
  alignas(32) char shape[kLineBytes + 32];  // the line's shape, zeros past its end
  char key[kKeyBytes];
};

LogReportLineMemo::LogReportLineMemo() : LogReportLineMemo(__builtin_cpu_supports("avx2")) {}

LogReportLineMemo::LogReportLineMemo(bool blocks) : slots_(new Slot[kSlots]), blocks_(blocks) {}

LogReportLineMemo::~LogReportLineMemo() = default;

namespace {

bool SameShapeBytes(const char* p, size_t n, const char* shape) {
  for (size_t i = 0; i < n; ++i)
    if (static_cast<unsigned char>(p[i]) >= 0x80 || ShapeByte(p[i]) != static_cast<unsigned char>(shape[i]))
      return false;
  return true;
}

// The shape of an ASCII line into `shape` in whole blocks (zeros past its end); false when the
// line is not ASCII.
__attribute__((target("avx2"))) bool KeepShape32(const char* p, size_t n, char* shape) {
  __m256i high = _mm256_setzero_si256();
  for (size_t i = 0; i < n; i += 32)
    _mm256_store_si256(reinterpret_cast<__m256i*>(shape + i), Shape32(Line32(p, i, n), high));
  return _mm256_movemask_epi8(high) == 0;
}

bool KeepShapeBytes(const char* p, size_t n, char* shape) {
  for (size_t i = 0; i < n; ++i) {
    if (static_cast<unsigned char>(p[i]) >= 0x80) return false;
    shape[i] = char(ShapeByte(p[i]));
  }
  return true;
}

}  // namespace

bool LogReportLineMemo::Find(std::string_view line, Known* known) const {
  if (line.empty() || line.size() > kLineBytes) return false;
  const Slot* s = nullptr;
  if (blocks_) {
    s = FindBlocks(line);
  } else {
    s = &slots_[SlotOf(line.size(), HeadBytes(line.data(), line.size()))];
    if (s->length != line.size() || !SameShapeBytes(line.data(), line.size(), s->shape)) s = nullptr;
  }
  if (!s) return false;
  known->flag = s->flag;
  known->stamp = s->stamp;
  known->keyed = s->keyed;
  known->key = {s->key, s->keyLength};
  known->tag = s->tag;
  return true;
}

namespace {

// The bits of the 32 bytes of a line at `at` whose shape is the kept one; `high` collects their
// high bits.
__attribute__((target("avx2"))) inline uint32_t SameShape32(const char* p, const char* shape, size_t at,
                                                           __m256i& high) {
  const __m256i kept = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(shape + at));
  const __m256i block = Shape32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + at)), high);
  return uint32_t(_mm256_movemask_epi8(_mm256_cmpeq_epi8(block, kept)));
}

}  // namespace

// The bytes past the line's end in its last block take no part: their compare bits are set and
// their high bits dropped, so only a line shorter than a block is masked (for its slot's fold).
__attribute__((target("avx2"))) const LogReportLineMemo::Slot* LogReportLineMemo::FindBlocks(
    std::string_view line) const {
  const char* p = line.data();
  const size_t n = line.size();
  __m256i unused = _mm256_setzero_si256();
  __m256i v = n < 32 ? Line32(p, 0, n) : _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
  __m256i shape = Shape32(v, unused);
  const Slot& s = slots_[SlotOf(n, Fold32(shape))];
  if (s.length != n) return nullptr;
  if (n >= 32 && n <= 4 * 32) {
    // Most lines: four blocks inside the line, the later ones moved back to end at its end (they
    // may overlap), compared without a branch on how many blocks the line has: the lengths of a
    // log's lines change from line to line, and a loop's end would be guessed wrong as often.
    const size_t last = n - 32;
    __m256i high = v;
    const uint32_t first = uint32_t(_mm256_movemask_epi8(
        _mm256_cmpeq_epi8(shape, _mm256_load_si256(reinterpret_cast<const __m256i*>(s.shape)))));
    const uint32_t all = first & SameShape32(p, s.shape, std::min<size_t>(32, last), high) &
                         SameShape32(p, s.shape, std::min<size_t>(64, last), high) &
                         SameShape32(p, s.shape, std::min<size_t>(96, last), high);
    return all == ~uint32_t(0) && _mm256_movemask_epi8(high) == 0 ? &s : nullptr;
  }
  for (size_t i = 0;;) {
    const __m256i kept = _mm256_load_si256(reinterpret_cast<const __m256i*>(s.shape + i));
    const uint32_t past = n - i >= 32 ? 0 : ~uint32_t(0) << (n - i);
    const auto same = uint32_t(_mm256_movemask_epi8(_mm256_cmpeq_epi8(shape, kept))) | past;
    if (same != ~uint32_t(0) || (uint32_t(_mm256_movemask_epi8(v)) & ~past) != 0) return nullptr;
    i += 32;
    if (i >= n) return &s;
    v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + i));
    shape = Shape32(v, unused);
  }
}

void LogReportLineMemo::Keep(std::string_view line, const Known& known) {
  if (line.empty() || line.size() > kLineBytes) return;
  const uint64_t head = blocks_ ? Head32(line.data(), line.size()) : HeadBytes(line.data(), line.size());
  Slot& s = slots_[SlotOf(line.size(), head)];
  s.length = 0;
  if (known.keyed && known.key.size() > kKeyBytes) return;
  if (!(blocks_ ? KeepShape32(line.data(), line.size(), s.shape) : KeepShapeBytes(line.data(), line.size(), s.shape)))
    return;
  s.flag = known.flag;
  s.stamp = known.stamp;
  s.keyed = known.keyed;
  s.keyLength = known.keyed ? uint32_t(known.key.size()) : 0;
  if (known.keyed) std::memcpy(s.key, known.key.data(), known.key.size());
  s.tag = known.tag;
  s.length = uint32_t(line.size());
}
