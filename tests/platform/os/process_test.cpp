// The resident-memory figure, the 64-bit atomics and a thread kept off its parent's processor.
#include <gtest/gtest.h>
#include <pthread.h>
#include <sched.h>

#include <atomic>
#include <thread>
#include <unistd.h>
#include <vector>

#include "platform/os/atomics.h"
#include "platform/os/process/process_memory.h"
#include "platform/os/process/thread_priority.h"

namespace {

TEST(ProcessMemory, ReadsTheResidentSetOfThisProcess) {
  const int64_t before = Platform_Process::GetProcessMemoryUsage();
  ASSERT_GT(before, 0);
  EXPECT_EQ(before % ::sysconf(_SC_PAGESIZE), 0);
  // Touching 64 MiB makes the figure grow by about that much.
  std::vector<char> block(64 << 20);
  for (size_t i = 0; i < block.size(); i += 4096) block[i] = static_cast<char>(i);
  const int64_t after = Platform_Process::GetProcessMemoryUsage();
  EXPECT_GT(after - before, 48 << 20);
  EXPECT_NE(block[4096], 1);
}

TEST(ProcessMemory, StatmTexts) {
  struct Case {
    const char* text;
    int64_t expected;
  };
  const Case cases[] = {
      {"1000 250 30 4 0 200 0\n", 250 * 4096},
      {"  7 3", 3 * 4096},
      {"1000", -1},
      {"", -1},
      {"abc 12", -1},
      {"1 99999999999999999999", -1},
  };
  for (const Case& c : cases) EXPECT_EQ(Platform_Process::ResidentBytesFromStatm(c.text, 4096), c.expected) << c.text;
  EXPECT_EQ(Platform_Process::ResidentBytesFromStatm(nullptr, 4096), -1);
}

TEST(ProcessMemory, ThreadIdsDiffer) {
  const int64_t mine = Platform_Process::CurrentThreadId();
  int64_t other = mine;
  std::thread([&other] { other = Platform_Process::CurrentThreadId(); }).join();
  EXPECT_GT(mine, 0);
  EXPECT_NE(mine, other);
  EXPECT_EQ(mine, static_cast<int64_t>(::getpid())) << "the main thread's id is the process id";
}

// A thread started beside its parent may run on every processor its parent may but the one the
// parent is on, and still runs; a parent that may use one processor only leaves it there. Each
// case runs on a thread of its own, limited to the processors the case names.
TEST(ThreadPlacement, AThreadKeptOffItsParentsProcessorRunsOnTheOthers) {
  cpu_set_t all;
  CPU_ZERO(&all);
  ASSERT_EQ(sched_getaffinity(0, sizeof all, &all), 0);
  std::vector<int> cpus;
  for (int c = 0; c < CPU_SETSIZE && cpus.size() < 3; ++c)
    if (CPU_ISSET(c, &all)) cpus.push_back(c);
  for (size_t allowed = 1; allowed <= cpus.size(); ++allowed) {
    SCOPED_TRACE(std::to_string(allowed) + " processors");
    std::thread parent([&] {
      cpu_set_t mine;
      CPU_ZERO(&mine);
      for (size_t k = 0; k < allowed; ++k) CPU_SET(cpus[k], &mine);
      ASSERT_EQ(sched_setaffinity(0, sizeof mine, &mine), 0);
      std::atomic<bool> ran{false};
      std::atomic<bool> go{false};
      std::thread child([&] {
        while (!go) std::this_thread::yield();
        ran = true;
      });
      Platform_Threads::KeepOffCurrentProcessor(child.native_handle());
      cpu_set_t placed;
      CPU_ZERO(&placed);
      ASSERT_EQ(pthread_getaffinity_np(child.native_handle(), sizeof placed, &placed), 0);
      go = true;
      child.join();
      EXPECT_TRUE(ran);
      cpu_set_t inside;
      CPU_AND(&inside, &placed, &mine);
      EXPECT_TRUE(CPU_EQUAL(&inside, &placed)) << "only processors the parent may use";
      EXPECT_EQ(CPU_COUNT(&placed), allowed == 1 ? 1 : int(allowed) - 1);
    });
    parent.join();
  }
}

TEST(Atomics, ExchangeAndCompareExchange) {
  int64_t v = 5;
  EXPECT_EQ(Platform_Atomics::AtomicExchange64(&v, 9), 5);
  EXPECT_EQ(Platform_Atomics::AtomicSwapValue(&v, -1), 9);
  EXPECT_EQ(v, -1);
  EXPECT_EQ(Platform_Atomics::AtomicCompareExchange64(&v, 7, 3), -1) << "no store when it differs";
  EXPECT_EQ(v, -1);
  EXPECT_EQ(Platform_Atomics::AtomicCompareExchange64(&v, 7, -1), -1);
  EXPECT_EQ(v, 7);
  EXPECT_EQ(Platform_Atomics::AtomicCompareSwapValue(&v, 0, 0), 7) << "new and expected 0 reads";
  EXPECT_EQ(v, 7);
  int64_t big = INT64_MIN;
  EXPECT_EQ(Platform_Atomics::AtomicSwapValue(&big, INT64_MAX), INT64_MIN);
}

TEST(Atomics, CompareExchangeLosesNoIncrementAcrossThreads) {
  int64_t counter = 0;
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&counter] {
      for (int i = 0; i < 20000; ++i) {
        int64_t seen = Platform_Atomics::AtomicCompareSwapValue(&counter, 0, 0);
        while (true) {
          const int64_t found = Platform_Atomics::AtomicCompareExchange64(&counter, seen + 1, seen);
          if (found == seen) break;
          seen = found;
        }
      }
    });
  }
  for (auto& t : threads) t.join();
  EXPECT_EQ(counter, 80000);
}

}  // namespace
