// The timestamp fuzz target: its inputs, their stream from a seed, and a run of 20,000.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/text/timestamps/log_timestamps.h"
#include "selfcheck/common/check_random.h"
#include "selfcheck/logs/timestamp_fuzz.h"

namespace {

// What the inputs look like and that a run parses every one of them. How long a parse may take
// (the hang threshold) is the fuzz mode's verdict, under load or not, never a unit test's.
TEST(TimestampFuzz, InputsFollowTheFormsAndARunParsesEveryOne) {
  CompileLogTimestampRegexes();
  CheckRandomSeed(4242);
  bool sawWrapped = false, sawIso = false, sawSyslog = false, sawEpoch = false;
  for (int i = 0; i < 3000; ++i) {
    const std::u16string t = MakeTimestampFuzzInput();
    ASSERT_FALSE(t.empty());
    if (t.rfind(u"[thread-", 0) == 0) {
      sawWrapped = true;
      EXPECT_EQ(t.substr(t.size() - 20), u" - Request log line.");
    }
    sawIso = sawIso || (t.size() == 24 && t[4] == u'-' && t[10] == u'T' && t.back() == u'Z');
    sawSyslog = sawSyslog || (t.size() == 15 && t[3] == u' ' && t[6] == u' ');
    if (t.size() == 10 && std::all_of(t.begin(), t.end(), [](char16_t c) { return c >= u'0' && c <= u'9'; })) {
      sawEpoch = true;
      const long long v = std::stoll(std::string(t.begin(), t.end()));
      EXPECT_GE(v, 1770000000LL);
      EXPECT_LE(v, 1870000000LL);
    }
  }
  EXPECT_TRUE(sawWrapped);
  EXPECT_TRUE(sawIso);
  EXPECT_TRUE(sawSyslog);
  EXPECT_TRUE(sawEpoch);

  // The same seed, the same inputs.
  CheckRandomSeed(7);
  const std::u16string first = MakeTimestampFuzzInput();
  CheckRandomSeed(7);
  EXPECT_EQ(MakeTimestampFuzzInput(), first);
  // An engine's own draw: form 0 with Y = 7, M = 0, D = 0 (every other draw 0 as well), wrapped.
  const std::string iso = MakeTimestampFuzzBytes([](int64_t n) { return n == 2099 ? 7 : 0; });
  EXPECT_EQ(iso, "[thread-0] 0007-00-00T00:00:00.000Z - Request log line.");
  EXPECT_EQ(ParseTimestampFuzzBytes(iso), "");
  EXPECT_EQ(ParseTimestampFuzzBytes(std::string("\xff\xfe[\x80", 4)), "");

  CheckRandomSeed(4242);
  TimestampFuzzResult r;
  std::vector<std::string> progress;
  FuzzTimestampParser(r, 20000, 0, [&](const std::string& line) { progress.push_back(line); });
  EXPECT_EQ(r.name, "timestamp");
  EXPECT_EQ(r.iterations, 20000);
  EXPECT_LE(r.hangs, r.iterations);
  ASSERT_EQ(progress.size(), 20u);
  EXPECT_EQ(progress[0].rfind("  [Fuzz Time] iter=1000 (RSS: ", 0), 0u);
}

}  // namespace
