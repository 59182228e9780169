// The stability suite's time-delta and diff groups, and the timestamp fuzz target.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "core/document/editor_session.h"
#include "core/document/worker_events.h"
#include "core/text/log_timestamps.h"
#include "core/work/background_op.h"
#include "core/work/worker_registry.h"
#include "search/diff/diff_hunks.h"
#include "search/diff/side_by_side_diff.h"
#include "selfcheck/common/check_random.h"
#include "selfcheck/logs/diff_view_checks.h"
#include "selfcheck/logs/time_delta_checks.h"
#include "selfcheck/logs/timestamp_fuzz.h"
#include "shell/startup/session_registry.h"
#include "tests/app/main_window_fixture.h"
#include "tests/support/test_env.h"

namespace {

// Runs the time-delta and diff groups of the stability suite, and the timestamp fuzz target, as
// unit tests. Each group gets a StabilityGroupRun: its ok flag and failureText carry the verdict,
// and its checkpoint callback collects the progress lines that are compared here. The timestamp
// tests compile the regexes first, and the fuzz test seeds the shared random source before each
// sequence it depends on. DiffChecks adds a main window and a session.
TEST(TimeDeltaChecks, EverySampleParsesAndTheInvalidLineDoesNot) {
  CompileLogTimestampRegexes();
  std::vector<std::string> logged;
  StabilityGroupRun run;
  run.checkpoint = [&](const std::string& line) { logged.push_back(line); };
  RunTimeDeltaParserChecks(run);
  EXPECT_EQ(run.ok, 1) << run.failureText;
  EXPECT_EQ(run.failureText, "");
  EXPECT_EQ(logged, (std::vector<std::string>{"Point 16a: Time-delta parser"}));
}

TEST(TimestampFuzz, InputsFollowTheFormsAndStayFarBelowTheHangThreshold) {
  CompileLogTimestampRegexes();
  CheckRandomSeed(4242);
  bool sawWrapped = false, sawIso = false, sawSyslog = false, sawEpoch = false;
  for (int i = 0; i < 3000; ++i) {
    const std::u16string t = MakeTimestampFuzzInput();
    ASSERT_FALSE(t.empty());
    if (t.rfind(u"[thread-", 0) == 0) {
      sawWrapped = true;
      // The closing text is 20 characters long; a wrapped input shorter than that would make
      // substr throw.
      EXPECT_EQ(t.substr(t.size() - 20), u" - Request log line.");
    }
    // The length is tested first, so the fixed indexes stay in range. 0007-00-00T00:00:00.000Z has
    // 24 characters, with a hyphen at index 4 and the T at index 10.
    sawIso = sawIso || (t.size() == 24 && t[4] == u'-' && t[10] == u'T' && t.back() == u'Z');
    sawSyslog = sawSyslog || (t.size() == 15 && t[3] == u' ' && t[6] == u' ');
    if (t.size() == 10 && std::all_of(t.begin(), t.end(), [](char16_t c) { return c >= u'0' && c <= u'9'; })) {
      sawEpoch = true;
      const long long v = std::stoll(std::string(t.begin(), t.end()));
      EXPECT_GE(v, 1770000000LL);
      EXPECT_LE(v, 1870000000LL);
    }
  }
  // The checks in the loop apply only to forms that turn up; these flags catch a generator that
  // stopped making one of them.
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
  // Month 00 and day 00 are no real date, yet the parser must give the same answer here as for the
  // ill-formed bytes below.
  EXPECT_EQ(ParseTimestampFuzzBytes(iso), "");
  EXPECT_EQ(ParseTimestampFuzzBytes(std::string("\xff\xfe[\x80", 4)), "");

  // Seeds again so that the run does not depend on how many draws the checks above made.
  CheckRandomSeed(4242);
  TimestampFuzzResult r;
  std::vector<std::string> progress;
  FuzzTimestampParser(r, 20000, 0, [&](const std::string& line) { progress.push_back(line); });
  EXPECT_EQ(r.name, "timestamp");
  EXPECT_EQ(r.iterations, 20000);
  EXPECT_EQ(r.hangs, 0);
  EXPECT_LE(r.slowestMs, kTimestampHangMs);
  EXPECT_EQ(r.status, "PASS");
  // One line per 1000 iterations gives 20. The ASSERT guards the index below.
  ASSERT_EQ(progress.size(), 20u);
  EXPECT_EQ(progress[0].rfind("  [Fuzz Time] iter=1000 (RSS: ", 0), 0u);
}

// The program's own wiring and main window, as the suite runs them.
class DiffChecks : public QuorvexTest::MainWindowFixture {
 protected:
  // The base set-up comes first and the base tear-down last, so the session and the views exist
  // only while the window fixture does.
  void SetUp() override {
    MainWindowFixture::SetUp();
    run_.session = Session(u"", 0);
    run_.scratchFolder = QuorvexTest::TestDir();
    run_.checkpoint = [this](const std::string& line) { logged_.push_back(line); };
  }
  void TearDown() override {
    CloseSideBySideDiffView();
    ClearDiffHunks();
    ClearDiffState();
    // Workers stop before their events are discarded; in the other order, one still finishing
    // could post an event that reaches the next test.
    ShutdownWorkers();
    DiscardHeadlessWorkerEvents();
    MainWindowFixture::TearDown();
  }
  StabilityGroupRun run_;
  std::vector<std::string> logged_;
};

TEST_F(DiffChecks, TheAsyncAndSideBySideGroupsPass) {
  ASSERT_NE(run_.session, nullptr);
  RunAsyncDiffChecks(run_);
  EXPECT_EQ(run_.ok, 1) << run_.failureText;
  EXPECT_GE(G_DiffHunks.size(), 2u);
  RunSideBySideDiffChecks(run_);
  EXPECT_EQ(run_.ok, 1) << run_.failureText;
  // Checked before TearDown closes the view, so the group itself must have closed it.
  EXPECT_FALSE(IsSideBySideViewActive());
  // Both groups log to the same vector: entries 0 to 2 come from the async group, and entry 3
  // opens the side-by-side one.
  ASSERT_GE(logged_.size(), 6u);
  EXPECT_EQ(logged_[0], "Point 16b: Async diff hunks");
  EXPECT_EQ(logged_[2].rfind("Point 16b2: BeginAsyncLargeDiff loop done diffLoopGuard=", 0), 0u);
  EXPECT_EQ(logged_[3], "Point 16c: Side-by-side diff view");
}

TEST_F(DiffChecks, AMissingFileIsReported) {
  run_.scratchFolder = "/nonexistent-folder-of-the-suite";
  RunAsyncDiffChecks(run_);
  EXPECT_EQ(run_.ok, 0);
  // Both messages are expected, so the group must go on after the first failure and append to the
  // text.
  EXPECT_NE(run_.failureText.find("Create diff test file A failed.\r\n"), std::string::npos);
  EXPECT_NE(run_.failureText.find("BeginAsyncLargeDiff failed in stability suite.\r\n"), std::string::npos);
}

}  // namespace
