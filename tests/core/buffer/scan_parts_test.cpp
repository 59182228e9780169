// Running a scan's parts: every part once, the later ones on helper threads that stay alive from
// one call to the next (a thread that ends hands what it allocated to the next allocating thread
// in one lump) and are idle again for the next call, parts that run parts of their own, the
// caller's regex budget and the caller's nice value in each part, and the helpers' class while a
// window is open and while none is.
#include "core/buffer/scan_parts.h"

#include <gtest/gtest.h>

#include <sched.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "core/text/regex/regex_budget.h"
#include "platform/os/process/thread_priority.h"

namespace {

std::atomic<int> g_threadsEnded{0};

// Counts the ends of the threads that touched it.
struct EndWatch {
  bool touched = false;
  ~EndWatch() {
    if (touched) ++g_threadsEnded;
  }
};
thread_local EndWatch t_watch;

TEST(ScanParts, EachPartRunsOnceAndTheHelpersOutliveTheCall) {
  const std::thread::id caller = std::this_thread::get_id();
  g_threadsEnded = 0;
  for (int round = 0; round < 5; ++round) {
    std::vector<std::atomic<int>> runs(6);
    std::mutex mutex;
    std::set<std::thread::id> threads;
    LargeFile_Buffer::RunScanParts(6, [&](int k) {
      ++runs[size_t(k)];
      if (k > 0) t_watch.touched = true;
      std::lock_guard<std::mutex> lock(mutex);
      threads.insert(std::this_thread::get_id());
    });
    for (const std::atomic<int>& r : runs) EXPECT_EQ(r.load(), 1);
    EXPECT_TRUE(threads.count(caller));
    EXPECT_GT(threads.size(), 1u) << round;  // the others ran on helpers
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_EQ(g_threadsEnded.load(), 0);  // no helper ended between the calls
}

// The threads of this process.
int ProcessThreadCount() {
  int n = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/task")) ++n;
  return n;
}

// Calls one right after another find the helpers of the last one idle: none is started anew
// because a helper had ended its part but not yet come back for the next.
TEST(ScanParts, CallsOneAfterAnotherReuseTheirHelpers) {
  std::atomic<int> runs{0};
  LargeFile_Buffer::RunScanParts(4, [&](int) { ++runs; });
  const int threads = ProcessThreadCount();
  for (int call = 0; call < 300; ++call) LargeFile_Buffer::RunScanParts(4, [&](int) { ++runs; });
  EXPECT_EQ(runs.load(), 4 * 301);
  EXPECT_EQ(ProcessThreadCount(), threads);
}

TEST(ScanParts, APartMayRunPartsAndEveryPartChargesTheCallersBudget) {
  RegexBudget budget;
  const RegexBudgetScope scope(&budget);
  std::atomic<int> inner{0}, charged{0};
  LargeFile_Buffer::RunScanParts(4, [&](int) {
    if (CurrentRegexBudget() == &budget) ++charged;
    LargeFile_Buffer::RunScanParts(4, [&](int) {
      ++inner;
      if (CurrentRegexBudget() == &budget) ++charged;
    });
  });
  EXPECT_EQ(inner.load(), 16);
  EXPECT_EQ(charged.load(), 20);
}

// The nice values the parts of one call ran at.
std::set<int> NiceOfParts(int parts) {
  std::mutex mutex;
  std::set<int> seen;
  LargeFile_Buffer::RunScanParts(parts, [&](int) {
    std::this_thread::sleep_for(std::chrono::milliseconds(2));  // so that every helper takes a part
    std::lock_guard<std::mutex> lock(mutex);
    seen.insert(Platform_Threads::CurrentThreadNice());
  });
  return seen;
}

// A helper keeps the nice value it started with: a background scan that lowered its priority
// must not leave its helpers to a scan at the normal priority, nor borrow that scan's helpers.
TEST(ScanParts, EveryPartRunsAtTheCallersNiceValue) {
  const int own = Platform_Threads::CurrentThreadNice();
  EXPECT_EQ(NiceOfParts(8), std::set<int>{own});
  std::set<int> lowered;
  int background = own;
  std::thread([&] {
    Platform_Threads::LowerCurrentThreadPriority();
    background = Platform_Threads::CurrentThreadNice();
    lowered = NiceOfParts(8);
  }).join();
  if (background == own) GTEST_SKIP() << "the system kept the nice value";
  EXPECT_EQ(lowered, std::set<int>{background});
  EXPECT_EQ(NiceOfParts(8), std::set<int>{own});
}

// The scheduling classes the parts after the first (those on helpers) ran in.
std::set<int> ClassOfHelperParts(int parts) {
  std::mutex mutex;
  std::set<int> seen;
  LargeFile_Buffer::RunScanParts(parts, [&](int k) {
    std::this_thread::sleep_for(std::chrono::milliseconds(2));  // so that every helper takes a part
    if (k == 0) return;
    std::lock_guard<std::mutex> lock(mutex);
    seen.insert(sched_getscheduler(0));
  });
  return seen;
}

// A window's scan never has its helpers preempt the window's thread (the batch class); with no
// window open the helpers run in the normal class, and a helper takes the class anew at each part.
TEST(ScanParts, HelpersRunInTheBatchClassOnlyWhileAWindowIsOpen) {
  struct Case {
    int windows;
    bool yield;
    int policy;
  };
  const Case cases[] = {
      {0, true, SCHED_OTHER}, {1, true, SCHED_BATCH}, {2, true, SCHED_BATCH},
      {1, false, SCHED_OTHER}, {0, true, SCHED_OTHER}, {1, true, SCHED_BATCH},
  };
  const bool yieldBefore = LargeFile_Buffer::G_ScanHelpersYield;
  ASSERT_EQ(Platform_Threads::OpenWindowCount(), 0);
  for (const Case& c : cases) {
    for (int k = 0; k < c.windows; ++k) Platform_Threads::CountWindowOpened();
    LargeFile_Buffer::G_ScanHelpersYield = c.yield;
    const std::set<int> seen = ClassOfHelperParts(6);
    for (int k = 0; k < c.windows; ++k) Platform_Threads::CountWindowClosed();
    LargeFile_Buffer::G_ScanHelpersYield = yieldBefore;
    EXPECT_EQ(seen, std::set<int>{c.policy}) << c.windows << " windows, yield " << c.yield;
  }
  EXPECT_EQ(Platform_Threads::OpenWindowCount(), 0);
}

TEST(ScanParts, RunOnHelperRunsTheJobOffTheCallingThread) {
  std::atomic<bool> done{false};
  std::thread::id ran;
  ASSERT_TRUE(LargeFile_Buffer::RunOnHelper([&] {
    ran = std::this_thread::get_id();
    done = true;
  }));
  for (int k = 0; k < 5000 && !done; ++k) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  ASSERT_TRUE(done.load());
  EXPECT_NE(ran, std::this_thread::get_id());
}

}  // namespace
