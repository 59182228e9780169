// Log line timestamps: the seven forms in order, the text parser, and the epoch range.
#include "core/text/timestamps/log_timestamps.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "core/text/text_utf.h"

namespace {

int64_t At(int64_t y, unsigned mo, unsigned d, int64_t h, int64_t mi, int64_t s, int64_t ms = 0) {
  return (DaysFromCivil(y, mo, d) * 86400 + h * 3600 + mi * 60 + s) * 1000 + ms;
}

CivilDate FixedToday() { return {2026, 8, 21}; }

// The byte road gives what the patterns give on the decoded line.
void ExpectRoadsAgree(const std::string& line, CivilDate today) {
  int64_t t1 = -1, f1 = -1, t2 = -1, f2 = -1;
  const int r1 = ParseLineTimestampBytes(line, today, &t1, &f1);
  const int r2 = ParseLineTimestampOn(Utf8ToUtf16(line), today, &t2, &f2);
  EXPECT_EQ(r1, r2) << line;
  EXPECT_EQ(t1, t2) << line;
  EXPECT_EQ(f1, f2) << line;
  // What the byte road learned of the line's shape reads the line itself again the same way.
  TimestampShape shape;
  ParseLineTimestampBytes(line, today, &t1, &f1, false, &shape);
  int64_t t3 = -1, f3 = -1;
  ParseLineTimestampShaped(line, today, shape, &t3, &f3);
  EXPECT_EQ(t3, t2) << line;
  EXPECT_EQ(f3, f2) << line;
}

class LogTimestamps : public testing::Test {
 protected:
  void SetUp() override {
    G_TimestampToday = &FixedToday;
    ASSERT_TRUE(CompileLogTimestampRegexes());
  }
  void TearDown() override { G_TimestampToday = &LocalToday; }
};

TEST_F(LogTimestamps, SevenFormsInTheirOrder) {
  struct Case {
    const char16_t* line;
    int64_t form;
    int64_t time;
  } cases[] = {
      {u"2024-03-05T10:20:30.250Z GET /", 1, At(2024, 3, 5, 10, 20, 30, 250)},
      {u"2024-03-05T10:20:30 plain", 1, At(2024, 3, 5, 10, 20, 30)},
      // The stamp of dpkg, apt and most daemons: a space and no fraction.
      {u"2025-06-24 14:36:25 status installed libc6:amd64", 1, At(2025, 6, 24, 14, 36, 25)},
      {u"2024-03-05T10:20:30,5 comma fraction", 1, At(2024, 3, 5, 10, 20, 30, 500)},
      {u"2024-03-05 10:20:30.12 short fraction", 1, At(2024, 3, 5, 10, 20, 30, 120)},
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
  EXPECT_EQ(ParseLineTimestamp(u"a=0000000001 b=1709634030", &time, nullptr), 0);
}

// The patterns are compiled once and shared: threads that parse at the same time (the first of
// them compiling) all read the same answers, and asking again never recompiles under them.
TEST_F(LogTimestamps, ThreadsParseWhileOthersAskForThePatterns) {
  std::vector<std::thread> threads;
  std::vector<int> wrong(8, 0);
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([t, &wrong] {
      for (int i = 0; i < 2000; ++i) {
        if (!CompileLogTimestampRegexes()) ++wrong[t];
        int64_t time = 0, form = 0;
        if (ParseLineTimestampOn(u"2024-03-05T10:20:30.250Z GET /", {2026, 8, 21}, &time, &form) != 1 || form != 1 ||
            time != At(2024, 3, 5, 10, 20, 30, 250))
          ++wrong[t];
        if (ParseLineTimestampOn(u"10:20:30.123 [main]", {2026, 8, 21}, &time, &form) != 1 ||
            time != At(2026, 8, 21, 10, 20, 30, 123))
          ++wrong[t];
      }
    });
  }
  for (auto& th : threads) th.join();
  for (int t = 0; t < 8; ++t) EXPECT_EQ(wrong[t], 0) << t;
}

// The byte road must give exactly what the patterns give on the decoded line. Lines are built
// from pieces that sit on every edge of the seven forms (separators, fractions, brackets, epoch
// delimiters, Unicode digits and spaces, invalid bytes, dates that do not exist).
TEST_F(LogTimestamps, ByteRoadAgreesWithThePatterns) {
  // Pieces in an escaped form (\t, \r, \xHH), so that the bytes they stand for are plain to read.
  const std::vector<std::string> heads = {
      R"(2024-03-05T10:20:30)", R"(2024-03-05 10:20:30)", R"(2024-03-05\t10:20:30)", R"(2024-02-30 10:20:30)",
      R"(2023-02-29T23:59:59)", R"(1970-01-01T00:00:00)", R"(0000-01-01 00:00:00)", R"(2024-13-05T10:20:30)",
      R"(2024-03-05T24:20:30)", R"([10:20:30)", R"([2024-03-05 10:20:30)", R"(10:20:30)", R"(25:00:00)",
      R"(Mar  5 10:20:30)", R"(Aug 21 10:00:00)", R"(Foo 21 10:00:00)", R"(Tue 21 10:00:00)",
      R"(AUG 21 10:00:00)", R"(Aug 123 10:00:00)", R"(Aug  5 10:00:00)", R"(Feb 30 10:00:00)",
      R"(Aug 0 10:00:00)", R"(Aug 21  10:00:00)", R"(Aug 21 	10:00:00)", R"([10:20:30.1234567])", R"(Dec 31 23:59:60)", R"(Aug\t21\t10:00:00)", R"(\xd9\xa0024-03-05 10:20:30)",
      R"(2024-03-05\xc2\xa010:20:30)", R"()", R"( 2024-03-05T10:20:30)", R"(id=)", R"(ts=1709634030)",
      R"(1709634030)", R"([1709634030)", R"(,1709634030123)", R"(x 0946684800)", R"(x 0946684801)",
      R"(x 2208988799)", R"(x 2208988800)", R"(\xe2\x80\x831709634030)",
      R"(1709634030\xd9\xa1\xd9\xa2\xd9\xa3)", R"(17096340301\xd9\xa12)", R"(\xff\xfe)",
      R"(a=0000000001 b=1709634030)", R"(2024-03-05 10:20:30\r)", R"(2024-03-05 10:20:30.12\xd9\xa1)",
      R"([2024-03-05\t10:20:30.123])", R"(\xd9\xa10:20:30.123)",
  };
  const std::vector<std::string> tails = {
      R"()", R"(.250Z)", R"(.5)", R"(.1234567)", R"(,007)", R"(.)", R"(.x)", R"(Z)", R"(,12)", R"(.\xd9\xa1)",
      R"(.12\xd9\xa1)", R"(.123\xd9\xa1)", R"(,1234\xc2\xa0)",
      R"(])", R"(.250])", R"(,25])", R"(.123])", R"(.123] x)", R"( INFO x)",
      R"( ts=1709634030123 y)", R"(\xc3\xa9t\xc3\xa9 1709634030)", R"(123)", R"( [main])", R"(\tERROR)",
      R"( 1700000000)", R"(\x00)",
  };
  auto unescape = [](const std::string& s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
      if (s[i] == '\\' && i + 1 < s.size() && s[i + 1] == 't') {
        out += '\t';
        ++i;
      } else if (s[i] == '\\' && i + 1 < s.size() && s[i + 1] == 'r') {
        out += '\r';
        ++i;
      } else if (s[i] == '\\' && i + 3 < s.size() && s[i + 1] == 'x') {
        out += char(std::stoi(s.substr(i + 2, 2), nullptr, 16));
        i += 3;
      } else {
        out += s[i];
      }
    }
    return out;
  };
  const CivilDate today{2026, 8, 21};
  auto check = [&](const std::string& line) { ExpectRoadsAgree(line, today); };
  for (const std::string& h : heads)
    for (const std::string& t : tails) check(unescape(h) + unescape(t));
  // And random splices of the same pieces, cut anywhere.
  std::mt19937 rng(4242);
  for (int i = 0; i < 60000; ++i) {
    std::string line = unescape(heads[rng() % heads.size()]) + unescape(tails[rng() % tails.size()]) +
                       unescape(tails[rng() % tails.size()]);
    if (!line.empty() && rng() % 3 == 0) line.resize(rng() % line.size());
    static const char kBytes[] = "0 9:-.,[]T\tZAgu=\xd9";
    for (int k = int(rng() % 3); k > 0 && !line.empty(); --k)
      line[rng() % line.size()] = kBytes[rng() % (sizeof kBytes - 1)];
    check(line);
  }
  // Lines of digits and delimiters at every offset, for the epoch search that looks at every
  // tenth byte first.
  static const char kEpochBytes[] = "0123456789117 =[,x\xd9\xa1";
  for (int i = 0; i < 40000; ++i) {
    std::string line(rng() % 60, ' ');
    for (char& c : line) c = rng() % 4 ? "1709634030"[rng() % 10] : kEpochBytes[rng() % (sizeof kEpochBytes - 1)];
    check(line);
  }
}

// Dates and times whose every field takes values in and out of its range (month 0..19, day
// 0..39, hour 0..29, minute and second 0..69, leap days of every kind of year), with a "T" or a
// space, with and without a fraction: the byte road and its shaped reading give what the
// patterns give.
TEST_F(LogTimestamps, DateTimeFieldsInAndOutOfTheirRanges) {
  std::mt19937 rng(1230);
  auto two = [](unsigned v) { return std::string(1, char('0' + v / 10)) + char('0' + v % 10); };
  static const char* const kYears[] = {"2024", "2023", "2000", "1900", "1970", "0000", "9999", "2026"};
  static const char* const kTails[] = {"", ".123", ",5", ".1234567Z", "Z", " INFO x", ".999] y", ".12"};
  for (int i = 0; i < 30000; ++i) {
    std::string line = rng() % 4 ? kYears[rng() % 8] : std::to_string(1000 + rng() % 9000);
    const unsigned month = rng() % 3 ? 1 + rng() % 12 : rng() % 20;
    const unsigned day = rng() % 3 ? 1 + rng() % 31 : rng() % 40;
    line += "-" + two(month) + "-" + two(day) + (rng() % 2 ? "T" : " ");
    const unsigned hour = rng() % 3 ? rng() % 24 : rng() % 30;
    line += two(hour) + ":" + two(rng() % 70) + ":" + two(rng() % 70) + kTails[rng() % 8];
    ExpectRoadsAgree(line, FixedToday());
  }
}

// The epoch search first asks, 32 bytes a step, whether a line holds a run of ten digits at all:
// runs of 9, 10 and 11 digits at every offset of lines that cross one, two and three blocks, with
// the last block read over bytes already seen, and with a byte that is not ASCII before or after.
TEST_F(LogTimestamps, EpochRunsAtEveryOffsetOfLongLines) {
  const CivilDate today{2026, 8, 21};
  for (const int64_t length : {31, 32, 33, 41, 63, 64, 65, 75, 100}) {
    for (const int64_t run : {9, 10, 11}) {
      for (int64_t at = 0; at + run <= length; ++at) {
        for (const char* other : {"", "\xc3\xa9"}) {
          std::string line(size_t(length), 'x');
          line.replace(size_t(at), size_t(run), std::string("1709634030123").substr(0, size_t(run)));
          if (at > 0) line[size_t(at - 1)] = ' ';
          if (*other) line.replace(at > 4 ? 1 : size_t(length - 2), 2, other);
          ExpectRoadsAgree(line, today);
        }
      }
    }
  }
}

// A stretch's block marks: the LF bytes exactly, and a block is plain only when it is ASCII and
// no run of ten digits ends in it (the run carried across blocks). A line whose blocks are all
// plain reads the same with and without the epoch search.
TEST_F(LogTimestamps, BlockMarksFindLineFeedsAndEveryRunOfTenDigits) {
  const CivilDate today{2026, 8, 21};
  static const char kBytes[] = "0123456789012345 \n:.x\xc3";
  std::mt19937 rng(99);
  for (int round = 0; round < 400; ++round) {
    const int64_t blocks = 1 + rng() % 8;
    std::string text(size_t(blocks * 32), ' ');
    for (char& c : text) c = kBytes[rng() % (round % 2 ? 17 : sizeof kBytes - 1)];  // some rounds ASCII only
    std::vector<TimestampBlockMarks> marks(static_cast<size_t>(blocks));
    int64_t run = 0;
    MarkTimestampBlocks(reinterpret_cast<const unsigned char*>(text.data()), blocks, run, marks.data());
    int64_t digits = 0;
    for (int64_t k = 0; k < blocks; ++k) {
      uint32_t feeds = 0;
      bool plain = true;
      for (int i = 0; i < 32; ++i) {
        const auto c = static_cast<unsigned char>(text[size_t(k * 32 + i)]);
        if (c == '\n') feeds |= uint32_t(1) << i;
        if (c >= 0x80) plain = false;
        digits = c >= '0' && c <= '9' ? digits + 1 : 0;
        if (digits >= 10) plain = false;
      }
      ASSERT_EQ(marks[size_t(k)].lineFeeds, feeds) << round << " block " << k;
      ASSERT_EQ(marks[size_t(k)].plain, plain) << round << " block " << k << ": " << text;
      if (!plain) continue;
      size_t from = text.rfind('\n', size_t(k * 32));
      from = from == std::string::npos ? size_t(k * 32) : std::max(from + 1, size_t(k * 32));
      const size_t end = std::min(text.find('\n', from), size_t(k * 32 + 32));
      const std::string line = text.substr(from, end - from);  // a stretch inside one plain block
      int64_t t1 = -1, f1 = -1, t2 = -1, f2 = -1;
      EXPECT_EQ(ParseLineTimestampBytes(line, today, &t1, &f1, true), ParseLineTimestampBytes(line, today, &t2, &f2));
      EXPECT_EQ(t1, t2);
      EXPECT_EQ(f1, f2);
    }
    EXPECT_EQ(run, digits);
  }
}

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
  const char16_t* names[] = {u"Unknown",       u"ISO 8601",        u"Standard DB Log", u"Syslog format",
                             u"Bracketed Time", u"Unix Epoch (ms)", u"Log4j/Logback",   u"Thread/Class Prefix",
                             u"Unknown"};
  for (int k = 0; k <= 8; ++k) EXPECT_EQ(TimestampFormatName(k), names[k]) << k;
  EXPECT_EQ(TimestampFormatName(-1), u"Unknown");
}

}  // namespace
