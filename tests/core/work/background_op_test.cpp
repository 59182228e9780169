// The background-operation token: staleness, kinds, ending, and the cancel-latency history.
#include "core/work/background_op.h"

#include <gtest/gtest.h>

namespace {

// Tests set the time by hand instead of sleeping. SetUp does not reset it, so a value set in one
// test is still there in the next.
int64_t g_fakeNow = 1000;
int64_t FakeClock() { return g_fakeNow; }

class BackgroundOp : public ::testing::Test {
 protected:
  void SetUp() override {
    G_ActiveTab = &tab_;
    G_ElapsedMsClock = FakeClock;
    ClearBackgroundOpState();
  }
  // The tab dies with the fixture, so the global pointer to it must be dropped here, and later
  // tests get the real clock back.
  void TearDown() override {
    G_ActiveTab = nullptr;
    G_ElapsedMsClock = SystemElapsedMs;
    G_RunningBackgroundKind = kOpNone;
  }
  TabContext tab_;
};

TEST_F(BackgroundOp, ConsecutiveTokensMakeTheOldOneStale) {
  const int64_t a = BeginBackgroundOp(kOpCsvSort);
  const int64_t b = BeginBackgroundOp(kOpCsvSort);
  EXPECT_EQ(b, a + 1);
  EXPECT_EQ(IsBackgroundOpStale(a), 1);
  EXPECT_EQ(IsBackgroundOpStale(b), 0);
  EXPECT_EQ(EndBackgroundOp(a), 1);  // the newer one keeps running
  EXPECT_EQ(IsBackgroundOpRunning(), 1);
  EXPECT_EQ(EndBackgroundOp(b), 0);
  EXPECT_EQ(IsBackgroundOpRunning(), 0);
}

TEST_F(BackgroundOp, CancelMakesTokensStaleButNotTokenZero) {
  const int64_t t = BeginBackgroundOp(kOpFindInFiles);
  RequestBackgroundCancel(t);
  EXPECT_EQ(IsBackgroundOpStale(0), 0);
  EXPECT_EQ(IsBackgroundOpStale(t), 1);
  EXPECT_EQ(IsBackgroundOpKind(kOpFindInFiles, t), 1);  // the kind form ignores the cancel
  // One function takes two argument orders: kind then token, or token then -1 for the worker form.
  EXPECT_EQ(IsBackgroundOpKind(t, -1), 0);              // the worker form honours it
  EXPECT_EQ(IsBackgroundOpKind(0, t), 0);
  // Ending with token 0 also clears the tab's cancel request, although t itself was never ended.
  EXPECT_EQ(EndBackgroundOp(0), 0);
  EXPECT_EQ(tab_.cancelRequested.load(), 0);
}

TEST_F(BackgroundOp, WorkerFormAnswersForFindInFilesOnly) {
  const int64_t t = BeginBackgroundOp(kOpFindInFiles);
  EXPECT_EQ(IsBackgroundOpKind(t, -1), 1);
  // This token is current and not cancelled, so the 0 below comes from its kind alone.
  const int64_t s = BeginBackgroundOp(kOpCsvSort);
  EXPECT_EQ(IsBackgroundOpKind(s, -1), 0);
}

TEST_F(BackgroundOp, HistoryKeepsTheLast256Latencies) {
  for (int k = 0; k < 300; ++k) {
    const int64_t t = BeginBackgroundOp(kOpCsvSort);
    // Set back before each cancel, so that round k measures exactly k ms and the last latency is
    // 299.
    g_fakeNow = 1000;
    RequestBackgroundCancel(t);
    g_fakeNow = 1000 + k;
    EndBackgroundOp(t);
  }
  ASSERT_EQ(CancelLatencies().size(), 256u);
  EXPECT_EQ(CancelLatencies().front(), 44);  // the first 44 were dropped
  EXPECT_EQ(CancelLatencies().back(), 299);
}

TEST_F(BackgroundOp, RecordCancelLatencyOnlyFinishesItsOwnMeasurement) {
  EXPECT_EQ(RecordCancelLatency(0, 5), 1);
  EXPECT_EQ(RecordCancelLatency(kOpDiff, 5), 0);  // none running
  StartCancelLatencyMeasurement(kOpDiff, 5);
  // Token 6 does not own the measurement, so it stays open and token 5 can still finish it below.
  EXPECT_EQ(RecordCancelLatency(kOpDiff, 6), 1);
  // Lower than any start time possible here: 1000 when run alone, 1299 after the history test.
  g_fakeNow = 900;  // a clock that went back counts as 0
  EXPECT_EQ(RecordCancelLatency(kOpDiff, 5), 0);
  EXPECT_EQ(CancelLatencies().back(), 0);
}

TEST_F(BackgroundOp, WithoutATabOnlyTheMirrorMoves) {
  G_ActiveTab = nullptr;
  EXPECT_EQ(BeginBackgroundOp(kOpBatchConvert), 1);
  EXPECT_EQ(IsBackgroundOpKind(kOpBatchConvert, 1), 1);
  EXPECT_EQ(IsBackgroundOpStale(1), 0);
  EXPECT_EQ(EndBackgroundOp(1), 0);
  EXPECT_EQ(IsBackgroundOpRunning(), 0);
}

// There is no fixture here, so the test resets the probe itself. The -2 tells "never called" apart
// from a reported total such as 10.
TEST(AsyncProgressProbe, TotalIsMinusTwoUntilCalled) {
  ResetAsyncProgressState();
  EXPECT_EQ(G_AsyncProgressProbe.total, -2);
  UpdateAsyncProgress(7, 5, 10);
  EXPECT_EQ(G_AsyncProgressProbe.calls, 1);
  EXPECT_EQ(G_AsyncProgressProbe.total, 10);
}

}  // namespace
