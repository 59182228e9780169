// The frame budget: a background slice takes what the frame's other work left of it.
#include "core/work/frame_budget.h"

#include <gtest/gtest.h>
#include <pthread.h>
#include <sched.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "core/work/main_thread_calls.h"
#include "platform/os/process/thread_clock.h"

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

TEST(FrameBudget, ASliceRunsShortWhileTheThreadWaitsForACore) {
  using FrameBudget::ContendedSlice;
  const FrameBudget::SliceStart unknown, at{100000, 7000};
  struct Case {
    const char* what;
    FrameBudget::SliceStart previous;
    int64_t nowWall, nowWaited;
    bool everyCoreTaken;
    int64_t slice, expected;
  };
  const Case cases[] = {
      {"no slice before", unknown, 100000, 7000, false, 5000, 5000},
      {"no wait since the last slice began", at, 116000, 7000, false, 5000, 5000},
      {"under a millisecond of waiting", at, 116000, 7999, false, 5000, 5000},
      {"a millisecond of waiting in the frame", at, 116000, 8000, false, 5000, 2000},
      {"a slice without a time limit keeps one", at, 116000, 9000, false, 1000000000, 400000000},
      {"the waiting was long ago", at, 100000 + FrameBudget::kRecentUs, 20000, false, 5000, 5000},
      {"the statistics cannot be read", at, 116000, -1, false, 5000, 5000},
      {"every core taken, no wait yet", unknown, 100000, 7000, true, 5000, 2000},
      {"every core taken and waiting", at, 116000, 9000, true, 5000, 2000},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ContendedSlice(c.previous, c.nowWall, c.nowWaited, c.everyCoreTaken, c.slice), c.expected) << c.what;
}

TEST(FrameBudget, TheCallingThreadsOwnClocksAreRead) {
  const int64_t waited0 = Platform_Threads::CurrentThreadCoreWaitMicroseconds();
  const int64_t waited1 = Platform_Threads::CurrentThreadCoreWaitMicroseconds();
  EXPECT_GE(waited1, waited0);  // -1 twice where the kernel keeps no statistics
  // The slice asked for, or its contended share while the machine is busy (a parallel test run).
  const auto asked = [](int64_t left) {
    constexpr int64_t kSlice = 1000000, kShort = kSlice * FrameBudget::kContendedPercent / 100;
    return left > (kSlice + kShort) / 2 ? kSlice : kShort;
  };
  FrameBudget::SliceUs(1000000, 1000);  // the next slice's wait is counted from here
  FrameBudget::SliceEnded();
  // Right after a slice, with nothing done since, nearly the whole slice is left.
  const int64_t left = FrameBudget::SliceUs(1000000, 1000);
  EXPECT_LE(left, asked(left));
  EXPECT_GT(left, asked(left) - 100000);
  // Then 5 ms of this thread's processor time: they come off its next slice.
  FrameBudget::SliceEnded();
  const auto started = std::chrono::steady_clock::now();
  const int64_t from = Platform_Threads::CurrentThreadCpuMicroseconds();
  while (Platform_Threads::CurrentThreadCpuMicroseconds() - from < 5000) {
  }
  const int64_t afterWork = FrameBudget::SliceUs(1000000, 1000);
  if (std::chrono::steady_clock::now() - started >= std::chrono::microseconds(FrameBudget::kRecentUs))
    GTEST_SKIP() << "the machine held the thread back longer than the budget looks";
  EXPECT_LE(afterWork, asked(afterWork) - 5000);
  EXPECT_GT(afterWork, asked(afterWork) - 100000);
}

// A thread that shares one core with a busy one waits for it, and the wait is counted.
TEST(FrameBudget, AThreadsWaitForACoreIsCounted) {
  if (Platform_Threads::CurrentThreadCoreWaitMicroseconds() < 0) GTEST_SKIP() << "no scheduler statistics here";
  cpu_set_t allowed, one;
  ASSERT_EQ(sched_getaffinity(0, sizeof allowed, &allowed), 0);
  int core = 0;
  while (core < CPU_SETSIZE && !CPU_ISSET(core, &allowed)) ++core;
  CPU_ZERO(&one);
  CPU_SET(core, &one);
  std::atomic<bool> stop{false};
  std::atomic<int> pinned{0};
  int64_t waited = -1;
  std::thread busy([&] {
    if (pthread_setaffinity_np(pthread_self(), sizeof one, &one) == 0) ++pinned;
    while (!stop) {
    }
  });
  std::thread measured([&] {
    if (pthread_setaffinity_np(pthread_self(), sizeof one, &one) == 0) ++pinned;
    const int64_t from = Platform_Threads::CurrentThreadCoreWaitMicroseconds();
    const int64_t cpu0 = Platform_Threads::CurrentThreadCpuMicroseconds();
    while (Platform_Threads::CurrentThreadCpuMicroseconds() - cpu0 < 30000) {
    }
    waited = Platform_Threads::CurrentThreadCoreWaitMicroseconds() - from;
  });
  measured.join();
  stop = true;
  busy.join();
  if (pinned != 2) GTEST_SKIP() << "the threads could not share one core";
  EXPECT_GE(waited, 1000);  // it got about half the core, so it waited for most of the other half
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

namespace {

// More busy threads than cores: every core is taken, as the kernel counts runnable threads.
TEST(FrameBudget, MoreBusyThreadsThanCoresTakeEveryCore) {
  cpu_set_t allowed;
  ASSERT_EQ(sched_getaffinity(0, sizeof allowed, &allowed), 0);
  const int cores = CPU_COUNT(&allowed);
  std::atomic<bool> stop{false};
  std::vector<std::thread> busy;
  for (int i = 0; i < cores + 2; ++i)
    busy.emplace_back([&] {
      while (!stop) {
      }
    });
  bool taken = false;
  const auto started = std::chrono::steady_clock::now();
  while (!taken && std::chrono::steady_clock::now() - started < std::chrono::seconds(2)) {
    taken = Platform_Threads::EveryCoreTaken();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  stop = true;
  for (std::thread& t : busy) t.join();
  EXPECT_TRUE(taken);
}

}  // namespace
