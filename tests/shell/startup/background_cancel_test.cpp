// Esc on a running operation: its cancel is asked for and the time until it ends is measured,
// also for operations that have no job number of their own.
#include "shell/startup/background_cancel.h"

#include <gtest/gtest.h>

#include "core/work/background_op.h"

namespace {

int64_t g_now = 0;
int64_t FakeClock() { return g_now; }

class BackgroundCancelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = G_WorkerCancelSlots;
    G_WorkerCancelSlots = WorkerCancelSlots{};
    G_ElapsedMsClock = FakeClock;
    ClearBackgroundOpState();
    G_ActiveTab = &tab_;
  }
  void TearDown() override {
    G_WorkerCancelSlots = saved_;
    G_ElapsedMsClock = SystemElapsedMs;
    ClearBackgroundOpState();
    G_ActiveTab = nullptr;
    G_RunningBackgroundKind.store(kOpNone);
  }
  WorkerCancelSlots saved_;
  TabContext tab_;
};

TEST_F(BackgroundCancelTest, EveryKindIsTimedFromEscToItsEnd) {
  for (int kind : {int(kOpAsyncOpen), int(kOpFind), int(kOpFindAll), int(kOpLineFilter)}) {
    SCOPED_TRACE(kind);
    ClearBackgroundOpState();
    tab_.runningKind.store(kind);
    tab_.tokenCounter.store(40 + kind);
    EXPECT_EQ(GetBackgroundOpJobId(kind), 40 + kind);
    EXPECT_EQ(GetBackgroundOpJobId(kOpCsvJoin), 0) << "not the running kind";
    g_now = 1000;
    CancelBackgroundOperation();
    g_now = 1030;
    EndBackgroundOp(0);
    ASSERT_EQ(CancelLatencies().size(), 1u);
    EXPECT_EQ(CancelLatencies()[0], 30);
  }
  // A kind with its own job number answers through its slot.
  G_WorkerCancelSlots.jobId[kOpPaste] = [] { return int64_t(7); };
  EXPECT_EQ(GetBackgroundOpJobId(kOpPaste), 7);
}

}  // namespace
