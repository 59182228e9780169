// Log line timestamps: the seven patterns, the text parser and the line finder.
#include "core/text/timestamps/log_timestamps.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <ctime>
#include <mutex>

#include "core/text/timestamps/log_timestamps_detail.h"
#include "core/text/regex/regex.h"
#include "core/text/text_utf.h"

namespace {

using namespace LogTimestampsDetail;

// Turns the timestamp of a log line into milliseconds since 1970. The line finder runs the
// compiled patterns in form order: an epoch match is converted on the spot, while any other match
// goes to the text parser, which strips brackets, Z and fraction and rewrites the rest into one
// date mask. The patterns live as shared atomic handles, and the finder itself triggers their
// one-time compilation. Texts without a full date take the given day, or else ask
// G_TimestampToday.
constexpr int kForms = 7;

// Tried in this order; all but the epoch form are anchored at the start of the line, so a line
// that does not begin like a timestamp fails fast.
constexpr std::array<const char16_t*, kForms> kPatterns = {
    // "T", or a space when no three-digit fraction follows (those lines are form 2's).
    u"^\\d{4}-\\d{2}-\\d{2}(T\\d{2}:\\d{2}:\\d{2}|\\s\\d{2}:\\d{2}:\\d{2}(?![\\.,]\\d{3}))([\\.,]\\d+)?Z?",
    u"^\\d{4}-\\d{2}-\\d{2}\\s\\d{2}:\\d{2}:\\d{2}[,\\.]\\d{3}",
    u"^[A-Z][a-z]{2}\\s+\\d+\\s+\\d{2}:\\d{2}:\\d{2}",
    u"^\\[\\d{2}:\\d{2}:\\d{2}[\\.,]\\d+\\]",
    u"(^|[\\s\\[=,])(\\d{10}(\\d{3})?)",
    u"^\\d{4}-\\d{2}-\\d{2}\\s\\d{2}:\\d{2}:\\d{2},\\d{3}",
    u"^(\\[\\d{4}-\\d{2}-\\d{2}\\s\\d{2}:\\d{2}:\\d{2}\\.\\d{3}\\]|\\d{2}:\\d{2}:\\d{2}\\.\\d{3})",
};

// Same order as kPatterns: entry k names form k + 1, so a change of order has to be made in both
// tables.
constexpr std::array<const char16_t*, kForms> kNames = {
    u"ISO 8601",      u"Standard DB Log", u"Syslog format",      u"Bracketed Time",
    u"Unix Epoch (ms)", u"Log4j/Logback", u"Thread/Class Prefix",
};


// Written once, inside the call_once of CompileLogTimestampRegexes; read by every parser.
std::array<std::atomic<int64_t>, kForms> g_handles{};

// ASCII digits only, because DigitsValue subtracts u'0'; other Unicode digits must not get that
// far.
bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// An empty text is not a number, hence the size test at the end.
bool AllDigits(std::u16string_view t) {
  for (char16_t c : t)
    if (!IsDigit(c)) return false;
  return !t.empty();
}

// Expects digits only and does not check. Callers pass at most ten, so the value cannot overflow.
int64_t DigitsValue(std::u16string_view t) {
  int64_t v = 0;
  for (char16_t c : t) v = v * 10 + (c - u'0');
  return v;
}

// Strips U+0020 only; tabs stay and make the later parse fail. A text of nothing but spaces gives
// an empty view.
std::u16string_view TrimSpaces(std::u16string_view t) {
  size_t b = t.find_first_not_of(u' ');
  if (b == std::u16string_view::npos) return {};
  size_t e = t.find_last_not_of(u' ');
  return t.substr(b, e - b + 1);
}

// Reads `n` (or, when `flexible`, 1..n) ASCII digits at t[i]; advances i.
bool ReadNumber(std::u16string_view t, size_t& i, size_t n, bool flexible, int64_t* value) {
  size_t start = i;
  while (i < t.size() && i - start < n && IsDigit(t[i])) ++i;
  size_t got = i - start;
  // On failure i may already have moved past some digits and *value is untouched, so a caller has
  // to give up rather than retry from i.
  if (got == 0 || (!flexible && got != n)) return false;
  *value = DigitsValue(t.substr(start, got));
  return true;
}

bool Expect(std::u16string_view t, size_t& i, char16_t c) {
  if (i >= t.size() || t[i] != c) return false;
  ++i;
  return true;
}

// The whole text as "<yyyy><sep><mm><sep><dd> <hh>:<ii>:<ss>"; seconds since 1970 or -1.
int64_t ParseDateMask(std::u16string_view t, char16_t dateSeparator) {
  size_t i = 0;
  int64_t y, mo, d, h, mi, s;
  // The chain stops at the first piece that does not fit. The year needs exactly four digits, the
  // other fields take one or two, and i must end at t.size(), so trailing text is refused.
  if (!ReadNumber(t, i, 4, false, &y) || !Expect(t, i, dateSeparator) || !ReadNumber(t, i, 2, true, &mo) ||
      !Expect(t, i, dateSeparator) || !ReadNumber(t, i, 2, true, &d) || !Expect(t, i, u' ') ||
      !ReadNumber(t, i, 2, true, &h) || !Expect(t, i, u':') || !ReadNumber(t, i, 2, true, &mi) ||
      !Expect(t, i, u':') || !ReadNumber(t, i, 2, true, &s) || i != t.size()) {
    return -1;
  }
  // The month is tested first, so DaysInMonth is only asked about months 1 to 12. Negative fields
  // cannot occur, since no sign is ever read.
  if (mo < 1 || mo > 12 || d < 1 || d > DaysInMonth(y, mo) || h > 23 || mi > 59 || s > 59) return -1;
  return DaysFromCivil(y, mo, d) * 86400 + h * 3600 + mi * 60 + s;
}

std::u16string TwoDigits(int v) {
  std::u16string out;
  out += static_cast<char16_t>(u'0' + (v / 10) % 10);
  out += static_cast<char16_t>(u'0' + v % 10);
  return out;
}

// Zero-padded to four digits, because ParseDateMask accepts no shorter year.
std::u16string YearText(int y) {
  std::u16string out;
  for (int div = 1000; div >= 1; div /= 10) out += static_cast<char16_t>(u'0' + (y / div) % 10);
  return out;
}

int MonthFromName(std::u16string_view name) {
  return name.size() < 3 ? 0 : LogTimestampsDetail::MonthFromLetters(name[0], name[1], name[2]);
}

}  // namespace

CivilDate CivilFromDays(int64_t days) {
  int64_t y = 0, m = 0, d = 0;
  CivilFromDays(days, y, m, d);
  return {static_cast<int>(y), static_cast<int>(m), static_cast<int>(d)};
}

CivilDate LocalToday() {
  std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  // tm_year counts from 1900 and tm_mon from 0, while CivilDate holds the full year and months 1
  // to 12.
  return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday};
}

bool CompileLogTimestampRegexes() {
  static std::once_flag once;
  // Threads that arrive during the first call wait here until the handles are stored.
  std::call_once(once, [] {
    std::array<int64_t, kForms> handles{};
    bool all = true;
    for (int k = 0; k < kForms; ++k) {
      handles[k] = RegexCompile(kPatterns[k], 0, 1);
      if (!handles[k]) all = false;
    }
    // All or nothing: if one pattern failed, the others are freed and every slot gets 0.
    for (int k = 0; k < kForms; ++k) {
      if (!all) RegexFree(handles[k]);
      g_handles[k].store(all ? handles[k] : 0, std::memory_order_release);
    }
  });
  // Slot 0 can answer for all seven, since they are filled or left at 0 together.
  return g_handles[0].load(std::memory_order_acquire) != 0;
}

void FreeLogTimestampRegexes() {
  for (auto& handle : g_handles)
    if (const int64_t h = handle.exchange(0, std::memory_order_acq_rel)) RegexFree(h);
}

std::u16string TimestampFormatName(int64_t kind) {
  if (kind < 1 || kind > kForms) return u"Unknown";
  return kNames[kind - 1];
}

namespace LogTimestampsDetail {

int ParseTimestampOn(std::u16string_view text, const CivilDate* givenToday, int64_t* seconds, int64_t* milliseconds) {
  if (seconds) *seconds = 0;
  if (milliseconds) *milliseconds = 0;
  std::u16string_view t = TrimSpaces(text);
  if (t.empty()) return 0;

  int64_t secs = -1, ms = 0;
  // Without any of these characters the text can only be an epoch value; every date or time form
  // holds at least a colon or a hyphen.
  if (t.find_first_of(u"-: T") == std::u16string_view::npos) {
    // Bare epoch values; only digits are a number here.
    if (!AllDigits(t)) return 0;
    if (t.size() == 10) {
      secs = DigitsValue(t);
    } else if (t.size() == 13) {
      // "1700000000123" splits into 1700000000 seconds and 123 ms.
      secs = DigitsValue(t.substr(0, 10));
      ms = DigitsValue(t.substr(10, 3));
    } else {
      return 0;
    }
  } else {
    // Brackets come off before the Z, so that a Z just inside them is found as the last character.
    if (t.size() >= 2 && t.front() == u'[' && t.back() == u']') t = t.substr(1, t.size() - 2);
    if (!t.empty() && (t.back() == u'Z' || t.back() == u'z')) t.remove_suffix(1);
    std::u16string_view dateTime = t;
    size_t p = t.find_last_of(u".,");
    if (p != std::u16string_view::npos && p + 1 < t.size()) {
      dateTime = t.substr(0, p);
      // Digits after the third are cut off, not rounded: ".123987" gives 123 ms.
      std::u16string_view fraction = t.substr(p + 1, 3);
      int64_t v = 0;
      size_t k = 0;
      for (; k < fraction.size() && IsDigit(fraction[k]); ++k) v = v * 10 + (fraction[k] - u'0');
      for (; k < 3; ++k) v *= 10;  // padded on the right: ".5" is 500 ms
      ms = v < 0 ? 0 : (v > 999 ? 999 : v);
    }
    std::u16string dt(dateTime);
    for (char16_t& c : dt)
      if (c == u'T') c = u' ';
    // The hyphen test comes first, because a full date also holds the colons and the space that
    // the next branch looks for.
    if (dt.find(u'-') != std::u16string::npos) {
      secs = ParseDateMask(dt, u'-');
    } else if (dt.find(u':') != std::u16string::npos && dt.find(u' ') != std::u16string::npos) {
      // Month-name form ("Aug 21 10:00:00"): runs of spaces count as one.
      std::u16string collapsed;
      for (char16_t c : dt)
        if (!(c == u' ' && !collapsed.empty() && collapsed.back() == u' ')) collapsed += c;
      const int month = MonthFromName(collapsed);
      if (month == 0) return 0;
      // Keeps the space after the month name, which becomes the separator before the day: in 2024,
      // "Aug 21 10:00:00" turns into "2024 08 21 10:00:00", read with a space as date separator.
      std::u16string rest = collapsed.substr(3);
      const CivilDate today = givenToday ? *givenToday : G_TimestampToday();
      secs = ParseDateMask(YearText(today.year) + u" " + TwoDigits(month) + rest, u' ');
    } else if (std::count(dt.begin(), dt.end(), u':') == 2) {
      const CivilDate today = givenToday ? *givenToday : G_TimestampToday();
      secs = ParseDateMask(YearText(today.year) + u"-" + TwoDigits(today.month) + u"-" + TwoDigits(today.day) +
                               u" " + dt,
                           u'-');
    }
  }
  // Covers both the -1 of a failed parse and the very first second of 1970; the outputs keep the
  // zeros set at the top.
  if (secs < 1) return 0;
  if (seconds) *seconds = secs;
  if (milliseconds) *milliseconds = ms;
  return 1;
}

}  // namespace LogTimestampsDetail

using LogTimestampsDetail::ParseTimestampOn;

int ParseTimestamp(std::u16string_view text, int64_t* seconds, int64_t* milliseconds) {
  return ParseTimestampOn(text, nullptr, seconds, milliseconds);
}

namespace {

int ParseLineTimestampWith(std::u16string_view line, const CivilDate* today, int64_t* timeMs, int64_t* form) {
  if (timeMs) *timeMs = 0;
  if (form) *form = 0;
  if (!CompileLogTimestampRegexes()) return 0;
  for (int k = 1; k <= kForms; ++k) {
    // Relaxed is enough: CompileLogTimestampRegexes has returned on this thread, so the stores
    // made inside its call_once are visible.
    const int64_t h = g_handles[k - 1].load(std::memory_order_relaxed);
    int64_t pos = 0, len = 0;
    if (h == 0 || RegexMatchRange(h, line, 0, &pos, &len) != 1) continue;
    // The match position counts from 1, the view's index from 0.
    std::u16string_view found = line.substr(static_cast<size_t>(pos - 1), static_cast<size_t>(len));
    if (k == kEpochForm) {
      // The pattern takes the delimiter before the digits along.
      size_t b = 0;
      while (b < found.size() && !IsDigit(found[b])) ++b;
      size_t e = found.size();
      while (e > b && !IsDigit(found[e - 1])) --e;
      std::u16string_view digits = found.substr(b, e - b);
      if (digits.size() < 10 || !AllDigits(digits)) continue;
      const int64_t secs = DigitsValue(digits.substr(0, 10));
      // Ten digits are often an id or a counter; only values strictly between the two limits pass
      // as a time, otherwise the remaining forms are tried.
      if (secs <= kEpochLow || secs >= kEpochHigh) continue;
      const int64_t ms = digits.size() >= 13 ? DigitsValue(digits.substr(10, 3)) : 0;
      if (timeMs) *timeMs = secs * 1000 + ms;
      if (form) *form = k;
      return 1;
    }
    int64_t secs = 0, ms = 0;
    // A pattern checks the shape only. "2024-13-01 10:00:00" matches form 1 but has no month 13,
    // so the loop moves on to the next form.
    if (!ParseTimestampOn(found, today, &secs, &ms)) continue;
    if (timeMs) *timeMs = secs * 1000 + ms;
    if (form) *form = k;
    return 1;
  }
  return 0;
}

}  // namespace

int ParseLineTimestamp(std::u16string_view line, int64_t* timeMs, int64_t* form) {
  return ParseLineTimestampWith(line, nullptr, timeMs, form);
}

int ParseLineTimestampOn(std::u16string_view line, CivilDate today, int64_t* timeMs, int64_t* form) {
  return ParseLineTimestampWith(line, &today, timeMs, form);
}
