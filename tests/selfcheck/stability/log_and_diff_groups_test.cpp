// The stability suite's time-delta and diff groups.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "core/document/session/editor_session.h"
#include "core/document/background/worker_events.h"
#include "core/text/timestamps/log_timestamps.h"
#include "core/work/background_op.h"
#include "core/work/worker_registry.h"
#include "search/diff/diff_hunks.h"
#include "search/diff/side_by_side_diff.h"
#include "selfcheck/stability/diff_view_checks.h"
#include "selfcheck/stability/time_delta_checks.h"
#include "shell/startup/session_registry.h"
#include "tests/support/window/main_window_fixture.h"
#include "tests/support/test_env.h"

namespace {

// Calls the time-delta and diff groups directly, without the suite's runner, and checks the record
// they fill: ok, failureText and the lines sent to checkpoint. The parser test needs only the
// compiled timestamp patterns. The diff tests use a main window, an open session and a scratch
// folder from their fixture, and share one record between the groups, so a failure in the first
// would still show after the second.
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

// The program's own wiring and main window, as the suite runs them.
class DiffChecks : public QuorvexTest::MainWindowFixture {
 protected:
  void SetUp() override {
    // The base fixture goes first because the session is opened in its window.
    MainWindowFixture::SetUp();
    run_.session = Session(u"", 0);
    run_.scratchFolder = QuorvexTest::TestDir();
    run_.checkpoint = [this](const std::string& line) { logged_.push_back(line); };
  }
  // The diff view and its data go before the workers are stopped and their events dropped; the
  // window fixture comes last, since the view is shown in its window.
  void TearDown() override {
    CloseSideBySideDiffView();
    ClearDiffHunks();
    ClearDiffState();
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
  // Checked between the groups, while the hunks are still those of the asynchronous diff.
  EXPECT_GE(G_DiffHunks.size(), 2u);
  RunSideBySideDiffChecks(run_);
  EXPECT_EQ(run_.ok, 1) << run_.failureText;
  EXPECT_FALSE(IsSideBySideViewActive());
  // An ASSERT, because the lines below index into the list and must not run past its end.
  ASSERT_GE(logged_.size(), 6u);
  EXPECT_EQ(logged_[0], "Point 16b: Async diff hunks");
  // Only the beginning is compared, as the loop count that follows depends on timing.
  EXPECT_EQ(logged_[2].rfind("Point 16b2: BeginAsyncLargeDiff loop done diffLoopGuard=", 0), 0u);
  EXPECT_EQ(logged_[3], "Point 16c: Side-by-side diff view");
}

TEST_F(DiffChecks, AMissingFileIsReported) {
  run_.scratchFolder = "/nonexistent-folder-of-the-suite";
  RunAsyncDiffChecks(run_);
  EXPECT_EQ(run_.ok, 0);
  EXPECT_NE(run_.failureText.find("Create diff test file A failed.\r\n"), std::string::npos);
  // Both sentences are expected, so the group goes on to start the diff after failing to create
  // its file.
  EXPECT_NE(run_.failureText.find("BeginAsyncLargeDiff failed in stability suite.\r\n"), std::string::npos);
}

}  // namespace
