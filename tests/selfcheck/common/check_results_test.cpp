// Case lines, log-line escaping, the word-start case, fixture files and the text builders.
#include "selfcheck/common/check_results.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

#include "selfcheck/common/check_random.h"
#include "selfcheck/core/check_text_builders.h"
#include "selfcheck/core/core_check_helpers.h"
#include "tests/support/test_env.h"

namespace {

// Covers the small helpers that other self-checks are built from: case reporting, log escaping,
// fixture files, text builders and position clamping. Reporting appends to strings owned by the
// caller and lowers a shared pass flag, so the tests carry the same variables through several
// calls. The random builders draw from one global seed, which is set before each sequence that has
// to be repeatable.
TEST(CheckResults, CaseLinesAndFailureList) {
  std::string report = "mode=x\r\n", failures;
  int64_t all = 1;
  ReportTestResult("a", 1, "ignored when passing", &all, &report, &failures);
  // Any non-zero outcome is a pass, so 2 is reported the same as 1.
  ReportTestResult("b", 2, "", &all, &report, &failures);
  EXPECT_EQ(all, 1);
  ReportTestResult("c", 0, "", &all, &report, &failures);
  ReportTestResult("d", 0, "got 3", &all, &report, &failures);
  // The flag is only ever lowered: this pass after two failures leaves it at 0. A failure without
  // details is listed as "failed".
  ReportTestResult("e", 1, "", &all, &report, &failures);
  EXPECT_EQ(all, 0);
  EXPECT_EQ(report,
            "mode=x\r\ntest=a status=PASS\r\ntest=b status=PASS\r\ntest=c status=FAIL\r\ntest=d status=FAIL\r\n"
            "test=e status=PASS\r\n");
  EXPECT_EQ(failures, "c: failed\r\nd: got 3\r\n");
  ReportTestResult("f", 0, "x", nullptr, nullptr, nullptr);  // every pointer may be missing
}

TEST(CheckResults, EscapeForLogLine) {
  // A text exactly as long as the limit stays whole. A longer one is cut and gets three dots on
  // top, so limit 5 can yield 8 characters. Limits below 1 act as 1.
  const struct {
    std::u16string text;
    int64_t max;
    std::u16string want;
  } cases[] = {
      {u"a\r\nb", 80, u"a\\r\\nb"},
      {u"abcde", 5, u"abcde"},
      {u"abcdef", 5, u"abcde..."},
      {u"ab", 0, u"a..."},
      {u"ab", -5, u"a..."},
      {u"\n\n", 1, u"\\..."},  // the cut comes after escaping
      {u"tab\tstays", 80, u"tab\tstays"},
  };
  for (const auto& c : cases) EXPECT_EQ(EscapeForLogLine(c.text, c.max), c.want);
}

TEST(CheckResults, PrevWordStartCase) {
  // The editor's own word motion answers: the word before the end of "foo bar" starts at 4.
  std::string report, failures;
  int64_t all = 1;
  CheckPrevWordStart(u"foo bar", 7, 4, "ok", &all, &report, &failures);
  EXPECT_EQ(all, 1);
  CheckPrevWordStart(u"foo bar", 7, 5, "off", &all, &report, &failures);
  EXPECT_EQ(all, 0);
  EXPECT_EQ(report, "test=ok status=PASS\r\ntest=off status=FAIL\r\n");
  EXPECT_EQ(failures, "off: prev(\"foo bar\",7)=4 expected=5\r\n");
  // Failures are appended, so the list is emptied to compare the next message alone. That call
  // also shows that the report pointer may be null.
  failures.clear();
  CheckPrevWordStart(u"x", 1, 3, "none", &all, nullptr, &failures);
  EXPECT_EQ(failures, "none: prev(\"x\",1)=0 expected=3\r\n");
}

TEST(CheckResults, BuildTestFileReplacesAndNeedsItsFolder) {
  const std::string dir = QuorvexTest::TempDir();
  char cwd[4096];
  // The helper writes to build/ under the working directory, which belongs to the whole process.
  // The old directory is kept here and restored at the end for later tests.
  ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
  ASSERT_EQ(chdir(dir.c_str()), 0);
  EXPECT_EQ(WriteBuildTestFile("f.json", u"[]"), "");  // no build/ folder
  ASSERT_EQ(mkdir("build", 0755), 0);
  EXPECT_EQ(WriteBuildTestFile("f.json", u"[{\"a\":1},{\"a\":2}]"), dir + "/build/f.json");
  // The second text is 4 bytes against 17 before, so leftovers would show if the old file were not
  // replaced completely.
  EXPECT_EQ(WriteBuildTestFile("f.json", u"[\u00e9]"), dir + "/build/f.json");
  std::ifstream in(dir + "/build/f.json", std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  EXPECT_EQ(s.str(), "[\xc3\xa9]");
  ASSERT_EQ(chdir(cwd), 0);
}

TEST(TextBuilders, HexPattern) {
  EXPECT_EQ(MakeHexPatternText(0), u"");
  EXPECT_EQ(MakeHexPatternText(-3), u"");
  EXPECT_EQ(MakeHexPatternText(5), u"01234");
  EXPECT_EQ(MakeHexPatternText(16), u"0123456789abcdef");
  EXPECT_EQ(MakeHexPatternText(17), u"0123456789abcdef0");
  // 102400 is a multiple of 16, so the last index, 102399, must hold "f". The other indexes sit on
  // both sides of the first repeat.
  const std::u16string big = MakeHexPatternText(102400);
  ASSERT_EQ(big.size(), 102400u);
  for (size_t i : {size_t(0), size_t(15), size_t(16), size_t(102399)}) EXPECT_EQ(big[i], u"0123456789abcdef"[i % 16]);
}

TEST(TextBuilders, RandomTextIsSeededAndInRange) {
  CheckRandomSeed(42);
  const std::u16string a = MakeRandomBmpText(20000);
  CheckRandomSeed(42);
  const std::u16string b = MakeRandomBmpText(20000);
  CheckRandomSeed(43);
  const std::u16string c = MakeRandomBmpText(20000);
  EXPECT_EQ(a, b);
  EXPECT_NE(a, c);
  ASSERT_EQ(a.size(), 20000u);
  char16_t lo = 0xFFFF, hi = 0;
  for (char16_t u : a) {
    lo = std::min(lo, u);
    hi = std::max(hi, u);
  }
  // The upper bound ends just below the surrogates, which start at 0xD800, so the text never holds
  // half a pair. The lower bound keeps out control characters such as line breaks.
  EXPECT_GE(lo, 0x20);
  EXPECT_LE(hi, 0xD7FF);
  EXPECT_EQ(MakeRandomBmpText(0), u"");
}

TEST(TextBuilders, RandomRangeCoversBothEnds) {
  CheckRandomSeed(7);
  bool sawLow = false, sawHigh = false;
  // With only six possible values and a fixed seed, 2000 draws are ample to hit both ends. An
  // empty or reversed range gives its lower bound, as the last two checks show.
  for (int i = 0; i < 2000; ++i) {
    const int64_t v = CheckRandomRange(-2, 3);
    ASSERT_GE(v, -2);
    ASSERT_LE(v, 3);
    sawLow |= v == -2;
    sawHigh |= v == 3;
  }
  EXPECT_TRUE(sawLow && sawHigh);
  EXPECT_EQ(CheckRandomRange(5, 5), 5);
  EXPECT_EQ(CheckRandomRange(5, 1), 5);
}

TEST(CoreCheckHelpers, ClampPosToLength) {
  // The length itself is a valid position, the one after the last character, so only values beyond
  // it are pulled back.
  EXPECT_EQ(ClampPosToLength(-5, 10), 0);
  EXPECT_EQ(ClampPosToLength(12, 10), 10);
  EXPECT_EQ(ClampPosToLength(7, 10), 7);
  EXPECT_EQ(ClampPosToLength(0, 0), 0);
}

}  // namespace
