// The frame budget: a background slice takes what the frame's other work left of it.
#include "core/work/frame_budget.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "core/work/main_thread_calls.h"
#include "platform/os/thread_clock.h"

namespace {

using FrameBudget::SliceLeft;
using FrameBudget::SliceMark;

TEST(FrameBudget, ASliceTakesWhatTheFramesOtherWorkLeft) {
  const SliceMark none;
  const SliceMark endedAt{true, 100000, 50000};
  struct Case {
    const char* what;
    SliceMark previous;
    int64_t nowWall, nowCpu, slice, minimum, expected;
  };
  const Case cases[] = {
      {"no slice before", none, 100000, 50000, 5000, 1000, 5000},
      {"idle since the last slice", endedAt, 110000, 50000, 5000, 1000, 5000},
      {"2 ms of other work in the frame", endedAt, 110000, 52000, 5000, 1000, 3000},
      {"a result tab's 5 ms leave the minimum", endedAt, 108000, 55000, 5000, 1000, 1000},
      {"a paint stretched over two frames on a busy machine", endedAt, 130000, 54000, 5000, 1000, 1000},
      {"the last slice ended long ago", endedAt, 200000, 60000, 5000, 1000, 5000},
      {"a slice already below the minimum", endedAt, 101000, 53000, 0, 1000, 0},
      {"a processor clock that went back", endedAt, 101000, 40000, 5000, 1000, 5000},
  };
  for (const Case& c : cases)
    EXPECT_EQ(SliceLeft(c.previous, c.nowWall, c.nowCpu, c.slice, c.minimum), c.expected) << c.what;
}

TEST(FrameBudget, TheCallingThreadsOwnClocksAreRead) {
  FrameBudget::SliceEnded();
  // Right after a slice, with nothing done since, nearly the whole slice is left.
  const int64_t left = FrameBudget::SliceUs(1000000, 1000);
  EXPECT_LE(left, 1000000);
  EXPECT_GT(left, 900000);
  // Then 5 ms of this thread's processor time: they come off its next slice.
  FrameBudget::SliceEnded();
  const auto started = std::chrono::steady_clock::now();
  const int64_t from = Platform_Threads::CurrentThreadCpuMicroseconds();
  while (Platform_Threads::CurrentThreadCpuMicroseconds() - from < 5000) {
  }
  const int64_t afterWork = FrameBudget::SliceUs(1000000, 1000);
  if (std::chrono::steady_clock::now() - started >= std::chrono::microseconds(FrameBudget::kRecentUs))
    GTEST_SKIP() << "the machine held the thread back longer than the budget looks";
  EXPECT_LE(afterWork, 995000);
  EXPECT_GT(afterWork, 900000);
}

TEST(FrameBudget, ASlicePastItsMinimumEndsWhenAWorkersCallWaits) {
  MainThreadCalls::SetMainThread();
  MainThreadCalls::EndShutdown();
  EXPECT_TRUE(FrameBudget::SliceOver(5000, 5000, 1000));
  EXPECT_FALSE(FrameBudget::SliceOver(2000, 5000, 1000));  // nothing waits
  std::atomic<bool> finished{false};
  std::thread worker([&] {
    MainThreadCalls::Call([] {}, nullptr);
    finished = true;
  });
  while (MainThreadCalls::PendingCount() < 1) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  EXPECT_TRUE(FrameBudget::SliceOver(2000, 5000, 1000));
  EXPECT_FALSE(FrameBudget::SliceOver(500, 5000, 1000));  // the minimum still runs
  MainThreadCalls::JoinWhileServicing(worker, finished);
  EXPECT_FALSE(FrameBudget::SliceOver(2000, 5000, 1000));
}

}  // namespace
