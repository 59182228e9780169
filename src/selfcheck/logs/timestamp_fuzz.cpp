// The timestamp fuzz target; see timestamp_fuzz.h.
#include "selfcheck/logs/timestamp_fuzz.h"

#include <algorithm>
#include <chrono>

#include "core/text/timestamps/log_timestamps.h"
#include "core/text/text_utf.h"
#include "platform/os/process/process_memory.h"
#include "selfcheck/common/check_random.h"

namespace {

// The draw of the input being made (GUI thread, one input at a time).
thread_local const FuzzDrawFn* t_draw = nullptr;

// A random number from 0 to n, with n itself counted in by the callers: R(5) chooses among six
// forms. Without a draw, or with an empty one, the self-check's own generator is used.
int64_t R(int64_t n) { return t_draw && *t_draw ? (*t_draw)(n) : CheckRandomRange(0, n); }

int64_t NowMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// Decimal digits and the minus sign are ASCII, so widening them one by one gives valid UTF-16.
std::u16string Number(int64_t value) {
  std::u16string digits;
  for (char c : std::to_string(value)) digits += char16_t(c);
  return digits;
}

// `value` in decimal, padded on the left with `pad` to `width`; a longer number keeps its first
// `width` characters.
std::u16string Field(int64_t value, size_t width, char16_t pad = u'0') {
  const std::u16string digits = Number(value);
  // This cut makes the fractions: 123456 in width 3 becomes "123", while 7 is padded to "007".
  if (digits.size() >= width) return digits.substr(0, width);
  return std::u16string(width - digits.size(), pad) + digits;
}


std::u16string MonthName() {
  static const char16_t kMonths[] = u"JanFebMarAprMayJunJulAugSepOctNovDec";
  // Three letters a month, so the highest draw, 11, starts at 33 and gives "Dec".
  return std::u16string(kMonths + 3 * R(11), 3);
}

// Printable ASCII, Latin-1 letters and Cyrillic, 1 to `maximum` characters.
std::u16string MixedText(int64_t maximum) {
  const int64_t length = R(maximum - 1) + 1;
  std::u16string text;
  for (int64_t i = 0; i < length; ++i) {
    const int64_t r = R(9);
    // Draws 0 to 5 give the printable ASCII codes 32 to 126, 6 and 7 the codes 192 to 255, 8 and 9
    // the Cyrillic 1040 to 1103.
    text += char16_t(r < 6 ? 32 + R(94) : r < 8 ? 192 + R(63) : 1040 + R(63));
  }
  return text;
}

}  // namespace

std::u16string MakeTimestampFuzzInput(const FuzzDrawFn& draw) {
  // The helpers reach the draw through this pointer, which refers to the caller's object; it is
  // cleared before returning so that it does not outlive it.
  t_draw = &draw;
  // All the fields are drawn before the form is used, in this order, so a given series of draws
  // yields the same input again. The ranges run past valid values on purpose of variety: month 0
  // to 15, day to 35, hour to 28, minute and second to 65.
  const int64_t k = R(5), Y = R(2099), M = R(15), D = R(35), h = R(28), m = R(65), s = R(65), F = R(999999);
  const std::u16string time = Field(h, 2) + u":" + Field(m, 2) + u":" + Field(s, 2);
  const std::u16string date = Field(Y, 4) + u"-" + Field(M, 2) + u"-" + Field(D, 2);
  std::u16string text;
  switch (k) {
    case 0: text = date + u"T" + time + u"." + Field(F, 3) + u"Z"; break;
    case 1: text = MonthName() + u" " + Field(D, 2, u' ') + u" " + time; break;
    case 2: text = date + u" " + time + u"," + Field(F, 3); break;
    case 3: {
      const std::u16string month = MonthName();
      text = u"[" + Field(D, 2) + u"/" + month + u"/" + Field(Y, 4) + u":" + time + u" +0000]";
      break;
    }
    // A bare ten-digit number, from 1770000000 to 1870000000.
    case 4: text = Number(1770000000 + R(100000000)); break;
    default: text = MixedText(20); break;
  }
  // One of the three possible draws wraps the text, so the time stamp no longer stands at the
  // start of the line.
  if (R(2) == 0) text = u"[thread-" + Number(R(10)) + u"] " + text + u" - Request log line.";
  t_draw = nullptr;
  return text;
}

std::string MakeTimestampFuzzBytes(const FuzzDrawFn& draw) { return Utf16ToUtf8(MakeTimestampFuzzInput(draw)); }

// The empty result says nothing about whether a time stamp was found; the input has done its work
// once the parser returns.
std::string ParseTimestampFuzzBytes(std::string_view input) {
  ParseTimestampFuzzInput(Utf8ToUtf16(input));
  return "";
}

// Runs both parsers on the same text and drops what they report, since wrong dates are expected
// input here.
void ParseTimestampFuzzInput(const std::u16string& text) {
  int64_t timeMs = 0, form = 0;
  ParseLineTimestamp(text, &timeMs, &form);
  int64_t seconds = 0, milliseconds = 0;
  ParseTimestamp(text, &seconds, &milliseconds);
}

// deadlineMs is a point on the steady clock and not a duration. A limit of 0 or less is off, so at
// least one of the two must be positive for the loop to end.
void FuzzTimestampParser(TimestampFuzzResult& r, int64_t iterations, int64_t deadlineMs,
                         const std::function<void(const std::string&)>& print) {
  r = TimestampFuzzResult{};
  r.startMemory = r.peakMemory = Platform_Process::GetProcessMemoryUsage();
  const int64_t loopStart = NowMs();
  for (int64_t i = 1;; ++i) {
    if ((iterations > 0 && i > iterations) || (deadlineMs > 0 && NowMs() >= deadlineMs)) break;
    const std::u16string input = MakeTimestampFuzzInput();
    // Started after the input is made, so only parsing is timed. A hang is therefore noticed once
    // the parser has come back.
    const auto t = std::chrono::steady_clock::now();
    ParseTimestampFuzzInput(input);
    const int64_t dt =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - t).count();
    if (dt > kTimestampHangMs) ++r.hangs;
    r.slowestMs = std::max(r.slowestMs, dt);
    ++r.iterations;
    // Memory is sampled at every 1000th input, so a run of fewer keeps the starting value as its
    // peak.
    if (i % 1000 == 0) {
      const int64_t workingSet = Platform_Process::GetProcessMemoryUsage();
      r.peakMemory = std::max(r.peakMemory, workingSet);
      if (print) print("  [Fuzz Time] iter=" + std::to_string(i) + " (RSS: " + std::to_string(workingSet / 1048576) + " MB)");
    }
  }
  r.durationMs = NowMs() - loopStart;
  r.endMemory = Platform_Process::GetProcessMemoryUsage();
  // Memory that shrank during the run counts as no growth and not as a negative one.
  r.memoryGrowth = std::max<int64_t>(0, r.endMemory - r.startMemory);
}
