// The keys of lines seen lately (see log_report_line_memo.h).
#include "logs/report/log_report_line_memo.h"

#include <immintrin.h>

#include <cstring>

namespace {

constexpr size_t kSlots = 256;
constexpr size_t kLineBytes = 192;  // longer lines are not kept
constexpr size_t kKeyBytes = 128;

// A line's bytes with every digit as 0xFF (no ASCII byte is one); `high` collects the high bits.
__attribute__((target("avx2"))) inline __m256i Shape32(__m256i v, __m256i& high) {
  high = _mm256_or_si256(high, v);
  const __m256i digits =
      _mm256_and_si256(_mm256_cmpgt_epi8(v, _mm256_set1_epi8('0' - 1)), _mm256_cmpgt_epi8(_mm256_set1_epi8('9' + 1), v));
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

inline unsigned char ShapeByte(char c) {
  const auto b = static_cast<unsigned char>(c);
  return b >= '0' && b <= '9' ? 0xFF : b;
}

size_t SlotOf(size_t length, int level) { return (length * 8 + size_t(unsigned(level) & 7)) % kSlots; }

}  // namespace

struct LogTemplateLineMemo::Slot {
  uint32_t length = 0;  // of the line; 0 when the slot is empty
  uint32_t keyLength = 0;
  alignas(32) char shape[kLineBytes + 32];  // the line's shape, zeros past its end
  char key[kKeyBytes];
};

LogTemplateLineMemo::LogTemplateLineMemo()
    : slots_(new Slot[kSlots]), blocks_(__builtin_cpu_supports("avx2")) {}

LogTemplateLineMemo::~LogTemplateLineMemo() = default;

namespace {

__attribute__((target("avx2"))) bool SameShape32(const char* p, size_t n, const char* shape) {
  __m256i high = _mm256_setzero_si256();
  for (size_t i = 0; i < n; i += 32) {
    const __m256i kept = _mm256_load_si256(reinterpret_cast<const __m256i*>(shape + i));
    if (~uint32_t(_mm256_movemask_epi8(_mm256_cmpeq_epi8(Shape32(Line32(p, i, n), high), kept))) != 0) return false;
  }
  return _mm256_movemask_epi8(high) == 0;
}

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

bool LogTemplateLineMemo::Find(std::string_view line, int level, std::string_view* key) const {
  if (line.empty() || line.size() > kLineBytes) return false;
  const Slot& s = slots_[SlotOf(line.size(), level)];
  if (s.length != line.size()) return false;
  if (!(blocks_ ? SameShape32(line.data(), line.size(), s.shape) : SameShapeBytes(line.data(), line.size(), s.shape)))
    return false;
  *key = {s.key, s.keyLength};
  return true;
}

void LogTemplateLineMemo::Keep(std::string_view line, int level, std::string_view key) {
  if (line.empty() || line.size() > kLineBytes || key.size() > kKeyBytes) return;
  Slot& s = slots_[SlotOf(line.size(), level)];
  s.length = 0;
  if (!(blocks_ ? KeepShape32(line.data(), line.size(), s.shape) : KeepShapeBytes(line.data(), line.size(), s.shape)))
    return;
  std::memcpy(s.key, key.data(), key.size());
  s.keyLength = uint32_t(key.size());
  s.length = uint32_t(line.size());
}
