// The byte road of the log timestamp reader: ParseLineTimestampBytes (see log_timestamps.h).
//
// The seven patterns run with Unicode digits and spaces (PCRE2's UCP), so a character that is not
// ASCII may take part in a match. A line is therefore matched here byte by byte, form by form in
// the patterns' order, with the text parser's rules for what a match means, up to the first point
// where a byte that is not ASCII could decide (never, on nearly every log line); such a line is
// then decoded and handed to the patterns. Only the bytes a form looks at are read, so a stamp at
// the start decides without a pass over the rest of the line.
//
// Form 6 (a comma fraction) never runs here: its pattern matches a subset of form 2's texts and
// both read them alike, so it can only succeed where form 2 already did.
#include <immintrin.h>

#include <bit>
#include <cstring>

#include "core/text/timestamps/log_timestamps_detail.h"
#include "core/text/text_utf.h"

namespace {

using namespace LogTimestampsDetail;

constexpr int kUndecided = -1;

// The bytes of a line; a test of a byte that is not ASCII is undecided.
struct Bytes {
  const unsigned char* p;
  int64_t n;
  // 1 yes, 0 no (also past the end), kUndecided: not ASCII.
  int Digit(int64_t i) const {
    if (i >= n) return 0;
    if (p[i] >= 0x80) return kUndecided;
    return unsigned(p[i] - '0') < 10;
  }
  int Space(int64_t i) const {
    if (i >= n) return 0;
    if (p[i] >= 0x80) return kUndecided;
    return p[i] == ' ' || unsigned(p[i] - '\t') <= 4;  // \t \n \v \f \r
  }
  bool Is(int64_t i, char c) const { return i < n && p[i] == static_cast<unsigned char>(c); }
};

// Every test of a chain answers 1, 0 or kUndecided; the first that is not 1 decides.
#define QV_NEED(test)                \
  do {                               \
    const int need_ = (test);        \
    if (need_ != 1) return need_;    \
  } while (0)

int Digits(const Bytes& b, int64_t from, int64_t count) {
  for (int64_t i = from; i < from + count; ++i) QV_NEED(b.Digit(i));
  return 1;
}

// "dddd-dd-dd?dd:dd:dd" at `at` with the separator test `sep` (1, 0 or kUndecided) at at + 10.
int DateTimeShape(const Bytes& b, int64_t at, int sep) {
  QV_NEED(Digits(b, at, 4));
  QV_NEED(b.Is(at + 4, '-'));
  QV_NEED(Digits(b, at + 5, 2));
  QV_NEED(b.Is(at + 7, '-'));
  QV_NEED(Digits(b, at + 8, 2));
  QV_NEED(sep);
  QV_NEED(Digits(b, at + 11, 2));
  QV_NEED(b.Is(at + 13, ':'));
  QV_NEED(Digits(b, at + 14, 2));
  QV_NEED(b.Is(at + 16, ':'));
  return Digits(b, at + 17, 2);
}

// "dd:dd:dd" at `at`.
int TimeShape(const Bytes& b, int64_t at) {
  QV_NEED(Digits(b, at, 2));
  QV_NEED(b.Is(at + 2, ':'));
  QV_NEED(Digits(b, at + 3, 2));
  QV_NEED(b.Is(at + 5, ':'));
  return Digits(b, at + 6, 2);
}

// The length of a run of digits from i; kUndecided when it stops at a byte that is not ASCII.
int64_t DigitRun(const Bytes& b, int64_t i) {
  int64_t j = i;
  for (;;) {
    const int r = b.Digit(j);
    if (r == kUndecided) return kUndecided;
    if (r == 0) return j - i;
    ++j;
  }
}

int64_t Num(const unsigned char* p, int64_t n) {
  int64_t v = 0;
  for (int64_t i = 0; i < n; ++i) v = v * 10 + (p[i] - '0');
  return v;
}

// Fraction digits as the text parser reads them: the first three, padded on the right.
int64_t FractionMs(const unsigned char* p, int64_t n) {
  int64_t v = 0, k = 0;
  for (; k < n && k < 3; ++k) v = v * 10 + (p[k] - '0');
  for (; k < 3; ++k) v *= 10;
  return v;
}

// The day numbers of the last dates asked for (only valid ones), one slot per day of a 64-day
// stretch: a log asks for the same few dates over and over (or goes back and forth between a few,
// or interleaves lines of several days), so the day's check and count are mostly skipped.
struct LastDay {
  int64_t key = -1, days = 0;
};
thread_local LastDay t_lastDays[64];

// The seconds of a date not asked for lately at `inDay` seconds into it, its slot filled; -1 when
// the date does not exist.
__attribute__((noinline)) int64_t FillLastDay(LastDay& slot, int64_t key, int64_t y, int64_t mo, int64_t d,
                                              int64_t inDay) {
  if (d > DaysInMonth(y, mo)) return -1;
  slot.key = key;
  slot.days = DaysFromCivil(y, mo, d);
  return slot.days * 86400 + inDay;
}

// The seconds of y-m-d (month 1..12, day 1..31) at `inDay` seconds into it; -1 when the date
// does not exist. Only the time of day stays live across the rare call that fills a slot.
inline int64_t CachedSeconds(int64_t y, int64_t mo, int64_t d, int64_t inDay) {
  const int64_t key = (y * 13 + mo) * 32 + d;  // one key per date in those ranges
  LastDay& cached = t_lastDays[key & 63];
  if (__builtin_expect(key == cached.key, 1)) return cached.days * 86400 + inDay;
  return FillLastDay(cached, key, y, mo, d, inDay);
}

// Seconds of y-m-d h:i:s as the text parser validates them; -1 when invalid.
inline int64_t CivilSeconds(int64_t y, int64_t mo, int64_t d, int64_t h, int64_t mi, int64_t s) {
  if (mo < 1 || mo > 12 || d < 1 || d > 31 || h > 23 || mi > 59 || s > 59) return -1;
  return CachedSeconds(y, mo, d, h * 3600 + mi * 60 + s);
}

// The date and time of a checked "yyyy-mm-dd?hh:ii:ss" at p; the text parser wants a space (or
// "T" where the form allows it) between them.
int64_t DateTimeSeconds(const unsigned char* p, bool allowT) {
  if (!(p[10] == ' ' || (allowT && p[10] == 'T'))) return -1;
  return CivilSeconds(Num(p, 4), Num(p + 5, 2), Num(p + 8, 2), Num(p + 11, 2), Num(p + 14, 2), Num(p + 17, 2));
}

int64_t TimeOfDaySeconds(const unsigned char* p, const CivilDate& today) {
  return CivilSeconds(today.year % 10000, today.month, today.day, Num(p, 2), Num(p + 3, 2), Num(p + 6, 2));
}

int Found(int64_t secs, int64_t ms, int kind, int64_t* timeMs, int64_t* form) {
  if (secs < 1) return 0;
  if (timeMs) *timeMs = secs * 1000 + ms;
  if (form) *form = kind;
  return 1;
}

// Form 1: ^\d{4}-\d{2}-\d{2}(T\d{2}:\d{2}:\d{2}|\s\d{2}:\d{2}:\d{2}(?![\.,]\d{3}))([\.,]\d+)?Z?
int Form1(const Bytes& b, int64_t* timeMs, int64_t* form) {
  const bool t = b.Is(10, 'T');
  QV_NEED(DateTimeShape(b, 0, t ? 1 : b.Space(10)));
  int64_t ms = 0;
  if (b.Is(19, '.') || b.Is(19, ',')) {
    const int64_t run = DigitRun(b, 20);
    if (run == kUndecided) {
      // Past three ASCII digits the byte cannot change the answer.
      if (t || !(b.Digit(20) == 1 && b.Digit(21) == 1 && b.Digit(22) == 1)) return kUndecided;
      return 0;
    }
    if (!t && run >= 3) return 0;  // a space and a three-digit fraction: form 2
    if (run > 0) ms = FractionMs(b.p + 20, run);
  }
  return Found(DateTimeSeconds(b.p, true), ms, 1, timeMs, form);
}

// Form 2: ^\d{4}-\d{2}-\d{2}\s\d{2}:\d{2}:\d{2}[,\.]\d{3}
int Form2(const Bytes& b, int64_t* timeMs, int64_t* form) {
  QV_NEED(DateTimeShape(b, 0, b.Space(10)));
  QV_NEED(b.Is(19, ',') || b.Is(19, '.'));
  QV_NEED(Digits(b, 20, 3));
  return Found(DateTimeSeconds(b.p, false), FractionMs(b.p + 20, 3), 2, timeMs, form);
}

// Form 3: ^[A-Z][a-z]{2}\s+\d+\s+\d{2}:\d{2}:\d{2}. The text parser folds runs of spaces into one
// and then wants "<month> <1 or 2 digits> hh:ii:ss" in the current year.
int Form3(const Bytes& b, const CivilDate& today, int64_t* timeMs, int64_t* form) {
  auto upper = [](unsigned char c) { return c >= 'A' && c <= 'Z'; };
  auto lower = [](unsigned char c) { return c >= 'a' && c <= 'z'; };
  if (b.n < 3 || !upper(b.p[0]) || !lower(b.p[1]) || !lower(b.p[2])) return 0;
  int64_t i = 3;
  bool onlySpaces = true;
  int64_t dayStart = 0, dayLength = 0;
  for (int part = 0; part < 3; ++part) {
    const int64_t start = i;
    for (;;) {
      const int r = part == 1 ? b.Digit(i) : b.Space(i);
      if (r == kUndecided) return kUndecided;
      if (r == 0) break;
      if (part != 1 && b.p[i] != ' ') onlySpaces = false;
      ++i;
    }
    if (i == start) return 0;
    if (part == 1) {
      dayStart = start;
      dayLength = i - start;
    }
  }
  QV_NEED(TimeShape(b, i));
  const int month = MonthFromLetters(b.p[0], b.p[1], b.p[2]);
  if (!onlySpaces || month == 0 || dayLength > 2) return 0;
  const unsigned char* t = b.p + i;
  return Found(CivilSeconds(today.year % 10000, month, Num(b.p + dayStart, dayLength), Num(t, 2), Num(t + 3, 2),
                            Num(t + 6, 2)),
               0, 3, timeMs, form);
}

// Form 4: ^\[\d{2}:\d{2}:\d{2}[\.,]\d+\]
int Form4(const Bytes& b, const CivilDate& today, int64_t* timeMs, int64_t* form) {
  QV_NEED(b.Is(0, '['));
  QV_NEED(TimeShape(b, 1));
  QV_NEED(b.Is(9, '.') || b.Is(9, ','));
  const int64_t run = DigitRun(b, 10);
  if (run == kUndecided) return kUndecided;
  if (run == 0 || !b.Is(10 + run, ']')) return 0;
  return Found(TimeOfDaySeconds(b.p + 1, today), FractionMs(b.p + 10, run), 4, timeMs, form);
}

// Whether `bits` (bit k set: a digit at position k) holds ten ones in a row.
inline bool TenOnes(uint64_t bits) {
  const uint64_t two = bits & (bits >> 1), four = two & (two >> 2), eight = four & (four >> 4);
  return (eight & (two >> 8)) != 0;
}

// The digits at the end of what was read, as the ten bits below a block's own: the last
// min(run, 9) of them set (a run that ends before the block counts where it ends; with nine,
// one more digit in the block makes ten).
inline uint64_t CarriedDigits(int64_t run) {
  const int64_t kept = run < 9 ? run : 9;
  return ((uint64_t(1) << kept) - 1) << (10 - kept);
}

// The length of the digit run at the top of a block's 32 digit bits, given the one before it.
inline int64_t RunAfter(int64_t run, uint32_t digits) {
  return digits == ~uint32_t(0) ? run + 32 : std::countl_one(digits);
}

// 0 when the line is ASCII and holds no run of ten digits (form 5 then has nothing to match:
// nearly every line), else 1.
int MayHoldEpochScalar(const unsigned char* p, int64_t n) {
  int64_t run = 0;
  for (int64_t i = 0; i < n; ++i) {
    if (p[i] >= 0x80) return 1;
    run = unsigned(p[i] - '0') < 10 ? run + 1 : 0;
    if (run >= 10) return 1;
  }
  return 0;
}

// The digit bits (bit k: byte k) of the 32 bytes at p; -1 when one of them is not ASCII.
__attribute__((target("avx2"))) inline int64_t DigitBits(const unsigned char* p) {
  const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
  if (_mm256_movemask_epi8(v)) return -1;
  const __m256i d = _mm256_sub_epi8(v, _mm256_set1_epi8('0'));
  return uint32_t(_mm256_movemask_epi8(_mm256_cmpeq_epi8(_mm256_min_epu8(d, _mm256_set1_epi8(9)), d)));
}

// The same in one pass over the line, 32 bytes a step.
__attribute__((target("avx2"))) int MayHoldEpochAvx2(const unsigned char* p, int64_t n) {
  int64_t i = 0, run = 0;
  for (; i + 32 <= n; i += 32) {
    const int64_t digits = DigitBits(p + i);
    if (digits < 0 || TenOnes((uint64_t(digits) << 10) | CarriedDigits(run))) return 1;
    run = RunAfter(run, uint32_t(digits));
  }
  if (i == n) return 0;
  if (i == 0) return MayHoldEpochScalar(p, n);
  // The last bytes: one more block that ends at the line's end, over `seen` bytes already read.
  // A run that reaches back past its start holds all of them; the carry is what lies before.
  const int64_t seen = 32 - (n - i);
  const int64_t digits = DigitBits(p + n - 32);
  return digits < 0 || TenOnes((uint64_t(digits) << 10) | CarriedDigits(run > seen ? run - seen : 0)) ? 1 : 0;
}

__attribute__((target("avx2"))) void MarkBlocksAvx2(const unsigned char* p, int64_t count, int64_t& run,
                                                     TimestampBlockMarks* marks) {
  const __m256i lf = _mm256_set1_epi8('\n'), zero = _mm256_set1_epi8('0'), nine = _mm256_set1_epi8(9);
  for (int64_t k = 0; k < count; ++k, p += 32) {
    const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
    const __m256i d = _mm256_sub_epi8(v, zero);  // a byte that is not ASCII is no digit here either
    const auto digits = uint32_t(_mm256_movemask_epi8(_mm256_cmpeq_epi8(_mm256_min_epu8(d, nine), d)));
    marks[k].lineFeeds = uint32_t(_mm256_movemask_epi8(_mm256_cmpeq_epi8(v, lf)));
    marks[k].plain = !_mm256_movemask_epi8(v) && !TenOnes((uint64_t(digits) << 10) | CarriedDigits(run));
    run = RunAfter(run, digits);
  }
}

void MarkBlocksScalar(const unsigned char* p, int64_t count, int64_t& run, TimestampBlockMarks* marks) {
  for (int64_t k = 0; k < count; ++k) {
    marks[k] = TimestampBlockMarks{0, true};
    for (int i = 0; i < 32; ++i, ++p) {
      if (*p == '\n') marks[k].lineFeeds |= uint32_t(1) << i;
      if (*p >= 0x80) marks[k].plain = false;
      run = unsigned(*p - '0') < 10 ? run + 1 : 0;
      if (run >= 10) marks[k].plain = false;
    }
  }
}

const bool g_avx2 = __builtin_cpu_supports("avx2");

// Form 5: (^|[\s\[=,])(\d{10}(\d{3})?) anywhere, the leftmost match only. A match can begin
// only where a run of ten digits or more begins, right after a delimiter or at the start. The
// runs are taken in order up to the first byte that is not ASCII (it could be a digit or a
// delimiter of its own: from there the patterns decide). Ten consecutive bytes hold one whose
// index is a multiple of ten, so only those bytes are looked at until one is a digit.
int Form5(const Bytes& b, bool epochFree, int64_t* timeMs, int64_t* form) {
  const unsigned char* p = b.p;
  if (epochFree || !(g_avx2 ? MayHoldEpochAvx2(p, b.n) : MayHoldEpochScalar(p, b.n))) return 0;
  const int64_t ascii = Utf8AsciiPrefixLength(std::string_view(reinterpret_cast<const char*>(p), size_t(b.n)));
  auto digit = [p](int64_t i) { return unsigned(p[i] - '0') < 10; };
  int64_t after = 0;  // the runs before this were looked at
  for (int64_t probe = 0; probe < ascii; probe += 10) {
    if (!digit(probe)) continue;
    int64_t start = probe, end = probe + 1;
    while (start > after && digit(start - 1)) --start;
    while (end < ascii && digit(end)) ++end;
    after = end;
    probe = (end + 9) / 10 * 10 - 10;  // the next probe is the first multiple of ten from `end`
    if (end - start < 10) continue;
    if (start > 0) {
      const unsigned char d = p[start - 1];
      if (!(d == ' ' || unsigned(d - '\t') <= 4 || d == '[' || d == '=' || d == ',')) continue;
    }
    const int64_t secs = Num(p + start, 10);
    if (secs <= kEpochLow || secs >= kEpochHigh) return 0;
    const int three = Digits(b, start + 10, 3);
    if (three == kUndecided) return kUndecided;  // a Unicode digit among the milliseconds
    return Found(secs, three == 1 ? Num(p + start + 10, 3) : 0, 5, timeMs, form);
  }
  return ascii < b.n ? kUndecided : 0;
}

// Form 7: ^(\[\d{4}-\d{2}-\d{2}\s\d{2}:\d{2}:\d{2}\.\d{3}\]|\d{2}:\d{2}:\d{2}\.\d{3})
int Form7Bracketed(const Bytes& b) {
  QV_NEED(b.Is(0, '['));
  QV_NEED(DateTimeShape(b, 1, b.Space(11)));
  QV_NEED(b.Is(20, '.'));
  QV_NEED(Digits(b, 21, 3));
  QV_NEED(b.Is(24, ']'));
  return 1;
}

int Form7(const Bytes& b, const CivilDate& today, int64_t* timeMs, int64_t* form) {
  const int bracketed = Form7Bracketed(b);
  if (bracketed == kUndecided) return kUndecided;
  if (bracketed == 1) return Found(DateTimeSeconds(b.p + 1, false), Num(b.p + 21, 3), 7, timeMs, form);
  QV_NEED(TimeShape(b, 0));
  QV_NEED(b.Is(8, '.'));
  QV_NEED(Digits(b, 9, 3));
  return Found(TimeOfDaySeconds(b.p, today), Num(b.p + 9, 3), 7, timeMs, form);
}

#undef QV_NEED

// Whether every byte of `word` that `mask` selects is an ASCII digit: x ^ '0' must be 0..9, so
// its high nibble is clear and stays clear when 6 is added (no byte carries into the next one:
// a byte above 0x0F fails already).
inline bool DigitBytes(uint64_t word, uint64_t mask) {
  const uint64_t t = (word ^ 0x3030303030303030ull) & mask;
  return ((t | (t + (0x0606060606060606ull & mask))) & 0xF0F0F0F0F0F0F0F0ull) == 0;
}

// The commonest stamps, "yyyy-mm-dd hh:ii:ss" or with "T", each with an optional fraction, read
// in one pass: 1 when forms 1 or 2 take the line, kUndecided when this road does not decide it
// (a shape that differs anywhere, a date that does not exist, a fraction that stops at a byte
// that is not ASCII) and the forms one by one must.
// The digit pairs of a word of checked digits (the bytes `digits` selects) and separators, each
// pair's value in the byte of its first digit: that digit times ten plus the next byte's. The
// separators are dropped first, and no byte then carries into the next (99 at most).
inline uint64_t PairValues(uint64_t word, uint64_t digits) {
  const uint64_t v = (word ^ 0x3030303030303030ull) & digits;
  return v * 10 + (v >> 8);
}

// The seconds of a "yyyy-mm-dd?hh:ii:ss" whose shape is known to be right; -1 for a date or time
// that does not exist. Read as two words of eight bytes and the day's two bytes, their pairs'
// values side by side, without a call, so that it stays inside its caller.
inline int64_t CommonSeconds(const unsigned char* p) {
  uint64_t date = 0, time = 0;
  std::memcpy(&date, p, 8);       // "yyyy-mm-"
  std::memcpy(&time, p + 11, 8);  // "hh:ii:ss"
  const uint64_t d = PairValues(date, 0x00FFFF00FFFFFFFFull), t = PairValues(time, 0xFFFF00FFFF00FFFFull);
  const int64_t day = int64_t(p[8] - '0') * 10 + (p[9] - '0');
  return CivilSeconds(int64_t(d & 0xFF) * 100 + int64_t(d >> 16 & 0xFF), int64_t(d >> 40 & 0xFF), day,
                      int64_t(t & 0xFF), int64_t(t >> 24 & 0xFF), int64_t(t >> 48 & 0xFF));
}

// The milliseconds of a fraction of `run` digits at p.
inline int64_t CommonFraction(const unsigned char* p, int64_t run) {
  return run >= 3 ? (p[0] - '0') * 100 + (p[1] - '0') * 10 + (p[2] - '0') : FractionMs(p, run);
}

inline int CommonDateTime(const Bytes& b, int64_t* timeMs, int64_t* form, TimestampShape* learned) {
  if (b.n < 19) return kUndecided;
  const unsigned char* p = b.p;
  const unsigned char sep = p[10];
  if (sep != ' ' && sep != 'T') return kUndecided;
  // Eight bytes at a time: "dddd-dd-" at 0 and "dd:dd:dd" at 11 (byte k of a word at bits 8k).
  uint64_t date = 0, time = 0;
  std::memcpy(&date, p, 8);
  std::memcpy(&time, p + 11, 8);
  constexpr uint64_t kDateDigits = 0x00FFFF00FFFFFFFFull, kDateDashes = 0x2D00002D00000000ull;
  constexpr uint64_t kTimeDigits = 0xFFFF00FFFF00FFFFull, kTimeColons = 0x00003A00003A0000ull;
  if (!DigitBytes(date, kDateDigits) || (date & ~kDateDigits) != kDateDashes || !DigitBytes(time, kTimeDigits) ||
      (time & ~kTimeDigits) != kTimeColons || unsigned(p[8] - '0') >= 10 || unsigned(p[9] - '0') >= 10)
    return kUndecided;
  const int64_t secs = CommonSeconds(p);
  if (secs < 1) return kUndecided;
  int64_t ms = 0, run = -1;
  int kind = 1;
  if (b.n > 19 && (p[19] == '.' || p[19] == ',')) {
    run = 0;
    // Milliseconds, the common fraction, tested at once; what follows them is looked at below.
    if (b.n >= 23 && unsigned(p[20] - '0') < 10 && unsigned(p[21] - '0') < 10 && unsigned(p[22] - '0') < 10) run = 3;
    while (20 + run < b.n && unsigned(p[20 + run] - '0') < 10) ++run;
    if (20 + run < b.n && p[20 + run] >= 0x80) return kUndecided;  // a Unicode digit could go on
    if (sep == ' ' && run >= 3) kind = 2;  // a space and a three-digit fraction: form 2
    ms = CommonFraction(p + 20, run);
  }
  if (learned) *learned = TimestampShape{int8_t(kind), run};
  return Found(secs, ms, kind, timeMs, form);
}

// The forms in the patterns' order. Each answers 1 (parsed), 0 (go on with the next form) or
// kUndecided. The first byte already rules most forms out.
int AllForms(const Bytes& b, const CivilDate& today, bool epochFree, int64_t* timeMs, int64_t* form,
             TimestampShape* learned) {
  const unsigned char first = b.n > 0 ? b.p[0] : 0;
  const bool digit = unsigned(first - '0') < 10;
  int r = 0;
  if (digit) {
    // Forms 1 and 2 begin with four digits: a line that has another byte among them (an ASCII
    // one, "hh:" mostly) is neither.
    if (Digits(b, 1, 3) != 0) {
      if (CommonDateTime(b, timeMs, form, learned) == 1) return 1;
      r = Form1(b, timeMs, form);
      if (r == 0) r = Form2(b, timeMs, form);
    }
  } else if (first >= 'A' && first <= 'Z') {
    r = Form3(b, today, timeMs, form);
  } else if (first == '[') {
    r = Form4(b, today, timeMs, form);
  } else if (first >= 0x80) {
    return kUndecided;
  }
  if (r == 0) r = Form5(b, epochFree, timeMs, form);
  if (r == 0 && (digit || first == '[')) r = Form7(b, today, timeMs, form);
  return r;
}

}  // namespace

void MarkTimestampBlocks(const unsigned char* bytes, int64_t count, int64_t& digitRun, TimestampBlockMarks* marks) {
  if (g_avx2)
    MarkBlocksAvx2(bytes, count, digitRun, marks);
  else
    MarkBlocksScalar(bytes, count, digitRun, marks);
}

int ParseLineTimestampBytes(std::string_view line, CivilDate today, int64_t* timeMs, int64_t* form, bool epochFree,
                            TimestampShape* learned) {
  if (timeMs) *timeMs = 0;
  if (form) *form = 0;
  if (learned) *learned = TimestampShape{};
  const auto* p = reinterpret_cast<const unsigned char*>(line.data());
  const auto n = static_cast<int64_t>(line.size());
  const int r = AllForms(Bytes{p, n}, today, epochFree, timeMs, form, learned);
  if (r != kUndecided) return r;
  if (timeMs) *timeMs = 0;
  if (form) *form = 0;
  return ParseLineTimestampOn(Utf8ToUtf16(line), today, timeMs, form);
}

int ParseLineTimestampShaped(std::string_view line, CivilDate today, const TimestampShape& shape, int64_t* timeMs,
                             int64_t* form) {
  if (shape.kind >= 1) {
    const auto* p = reinterpret_cast<const unsigned char*>(line.data());
    const int64_t secs = CommonSeconds(p);
    if (secs >= 1) return Found(secs, shape.fraction >= 0 ? CommonFraction(p + 20, shape.fraction) : 0, shape.kind,
                                timeMs, form);
  }
  return ParseLineTimestampBytes(line, today, timeMs, form);
}
