// Log line timestamps: the seven forms in order, the text parser, and the epoch range.
#include "core/text/log_timestamps.h"

#include <gtest/gtest.h>

#include "core/text/text_utf.h"

namespace {

// Feeds log lines and typed time texts to the two timestamp parsers and compares the results with
// times that At builds from calendar dates, with no time zone offset. ParseLineTimestamp gives
// milliseconds since 1970 and the number of the form it found, while ParseTimestamp gives seconds
// and milliseconds apart; both write zeros when they fail. The line parser works only while its
// patterns are compiled, and forms without a year or a date take it from G_TimestampToday. The
// fixture therefore compiles the patterns and pins the date, then undoes both.
int64_t At(int64_t y, unsigned mo, unsigned d, int64_t h, int64_t mi, int64_t s, int64_t ms = 0) {
  return (DaysFromCivil(y, mo, d) * 86400 + h * 3600 + mi * 60 + s) * 1000 + ms;
}

// With this date pinned, "Mar  5" means 2026 and a bare 10:20:30 means 21 August 2026, whenever
// the test runs.
CivilDate FixedToday() { return {2026, 8, 21}; }

class LogTimestamps : public testing::Test {
 protected:
  void SetUp() override {
    G_TimestampToday = &FixedToday;
    // A fatal failure in SetUp keeps the test body from running, so no case is judged without its
    // patterns.
    ASSERT_TRUE(CompileLogTimestampRegexes());
  }
  void TearDown() override {
    FreeLogTimestampRegexes();
    G_TimestampToday = &LocalToday;
  }
};

// Form 5 reads 10 digits as seconds and 13 as milliseconds, so 1709634030 gives 1709634030000. A
// short fraction is filled up on the right: .25 is 250 ms.
TEST_F(LogTimestamps, SevenFormsInTheirOrder) {
  struct Case {
    const char16_t* line;
    int64_t form;
    int64_t time;
  } cases[] = {
      {u"2024-03-05T10:20:30.250Z GET /", 1, At(2024, 3, 5, 10, 20, 30, 250)},
      {u"2024-03-05T10:20:30 plain", 1, At(2024, 3, 5, 10, 20, 30)},
      // A comma fraction is form 2, not 6: form 2 is tried first and takes both separators.
      {u"2024-03-05 10:20:30,250 INFO x", 2, At(2024, 3, 5, 10, 20, 30, 250)},
      {u"2024-03-05 10:20:30.007 [main]", 2, At(2024, 3, 5, 10, 20, 30, 7)},
      {u"Mar  5 10:20:30 host sshd[1]: ok", 3, At(2026, 3, 5, 10, 20, 30)},
      {u"[10:20:30.25] started", 4, At(2026, 8, 21, 10, 20, 30, 250)},
      {u"event ts=1709634030123 done", 5, 1709634030123},
      {u"1709634030 at the start", 5, 1709634030000},
      {u"[2024-03-05 10:20:30.123] worker", 7, At(2024, 3, 5, 10, 20, 30, 123)},
      {u"10:20:30.123 [main] INFO", 7, At(2026, 8, 21, 10, 20, 30, 123)},
  };
  for (const auto& c : cases) {
    int64_t time = -1, form = -1;
    EXPECT_EQ(ParseLineTimestamp(c.line, &time, &form), 1) << Utf16ToUtf8(c.line);
    EXPECT_EQ(form, c.form) << Utf16ToUtf8(c.line);
    EXPECT_EQ(time, c.time) << Utf16ToUtf8(c.line);
  }
}

// An epoch number counts only after the first second of 2000 and before 2040; 946684800 and
// 2208988800 are the two edges, and both are refused.
TEST_F(LogTimestamps, LinesWithoutATimestamp) {
  const char16_t* lines[] = {
      u"",
      u"This is an invalid log line",
      u"id=946684800 is the first second of 2000, not after it",
      u"id=2208988800 is 2040 already",
      u"count 12345678 is too short",
      u"2024-13-05T10:20:30 has no month 13",
      u"Foo  5 10:20:30 no such month",
      u"  2024-03-05T10:20:30 indented",
  };
  for (const char16_t* line : lines) {
    int64_t time = -1, form = -1;
    EXPECT_EQ(ParseLineTimestamp(line, &time, &form), 0) << Utf16ToUtf8(line);
    EXPECT_EQ(time, 0);
    EXPECT_EQ(form, 0);
  }
  // Only the first epoch-like number counts.
  int64_t time = 0;
  // The ten digits of a= are out of range and end the search, although the number in b= would do.
  // The form pointer may be null.
  EXPECT_EQ(ParseLineTimestamp(u"a=0000000001 b=1709634030", &time, nullptr), 0);
}

TEST_F(LogTimestamps, NothingIsRecognisedWithoutThePatterns) {
  // TearDown frees the patterns once more, so freeing them twice in a row has to work.
  FreeLogTimestampRegexes();
  int64_t time = -1, form = -1;
  EXPECT_EQ(ParseLineTimestamp(u"2024-03-05T10:20:30Z", &time, &form), 0);
  EXPECT_EQ(time, 0);
  EXPECT_EQ(form, 0);
}

// The whole text has to be a time, so trailing words fail. Fractions are filled up or cut to three
// digits: ",1" is 100 ms and ".123456" is 123. Dates are checked against the calendar, which has a
// 29 February in 2024 but not in 2023, and the very start of 1970 is refused.
TEST_F(LogTimestamps, TextParser) {
  struct Case {
    const char16_t* text;
    int result;
    int64_t seconds;
    int64_t ms;
  } cases[] = {
      {u"2026-08-21T10:00:01.500Z", 1, At(2026, 8, 21, 10, 0, 1) / 1000, 500},
      {u"2026-08-21 10:00:01,1", 1, At(2026, 8, 21, 10, 0, 1) / 1000, 100},
      {u"2026-08-21 10:00:01.123456", 1, At(2026, 8, 21, 10, 0, 1) / 1000, 123},
      {u"  2024-02-29 23:59:59  ", 1, At(2024, 2, 29, 23, 59, 59) / 1000, 0},
      {u"Aug 21 10:00:00", 1, At(2026, 8, 21, 10, 0, 0) / 1000, 0},
      {u"Aug  21 10:00:00", 1, At(2026, 8, 21, 10, 0, 0) / 1000, 0},
      {u"dec 1 00:00:01", 1, At(2026, 12, 1, 0, 0, 1) / 1000, 0},
      {u"[2026-08-20 11:00:00]", 1, At(2026, 8, 20, 11, 0, 0) / 1000, 0},
      {u"07:08:09", 1, At(2026, 8, 21, 7, 8, 9) / 1000, 0},
      {u"1709634030", 1, 1709634030, 0},
      {u"1709634030123", 1, 1709634030, 123},
      {u"This is an invalid log line", 0, 0, 0},
      {u"", 0, 0, 0},
      {u"abcdefghij", 0, 0, 0},
      {u"12345", 0, 0, 0},
      {u"2023-02-29 10:00:00", 0, 0, 0},
      {u"2026-08-21 24:00:00", 0, 0, 0},
      {u"2026-08-21 10:00", 0, 0, 0},
      {u"2026-08-21 10:00:00 trailing", 0, 0, 0},
      {u"1970-01-01 00:00:00", 0, 0, 0},
      {u"10:00", 0, 0, 0},
  };
  for (const auto& c : cases) {
    int64_t s = -1, ms = -1;
    EXPECT_EQ(ParseTimestamp(c.text, &s, &ms), c.result) << Utf16ToUtf8(c.text);
    EXPECT_EQ(s, c.seconds) << Utf16ToUtf8(c.text);
    EXPECT_EQ(ms, c.ms) << Utf16ToUtf8(c.text);
  }
}

TEST(LogTimestampNames, ByKind) {
  // The index is the kind: 1 to 7 have names of their own, while 0, 8 and -1 give "Unknown".
  const char16_t* names[] = {u"Unknown",       u"ISO 8601",        u"Standard DB Log", u"Syslog format",
                             u"Bracketed Time", u"Unix Epoch (ms)", u"Log4j/Logback",   u"Thread/Class Prefix",
                             u"Unknown"};
  for (int k = 0; k <= 8; ++k) EXPECT_EQ(TimestampFormatName(k), names[k]) << k;
  EXPECT_EQ(TimestampFormatName(-1), u"Unknown");
}

}  // namespace
