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

// A thread started off its parent's processor runs, until it says it has started, on every
// processor its parent may use but the one the parent is on, and from then on on all of them; one
// that says so before its parent moves it keeps them all; a parent that may use one processor
// only leaves it there. Each case runs on a parent thread of its own, limited to the processors
// the case names.
TEST(ThreadPlacement, AThreadStartsOffItsParentsProcessorAndThenMayRunOnAllOfThem) {
  cpu_set_t all;
  CPU_ZERO(&all);
  ASSERT_EQ(sched_getaffinity(0, sizeof all, &all), 0);
  std::vector<int> cpus;
  for (int c = 0; c < CPU_SETSIZE && cpus.size() < 3; ++c)
    if (CPU_ISSET(c, &all)) cpus.push_back(c);
  for (size_t allowed = 1; allowed <= cpus.size(); ++allowed) {
    for (const bool startsFirst : {false, true}) {
      SCOPED_TRACE(std::to_string(allowed) + " processors, " + (startsFirst ? "started first" : "moved first"));
      std::thread parent([&] {
        cpu_set_t mine;
        CPU_ZERO(&mine);
        for (size_t k = 0; k < allowed; ++k) CPU_SET(cpus[k], &mine);
        ASSERT_EQ(sched_setaffinity(0, sizeof mine, &mine), 0);
        Platform_Threads::StartOffThisProcessor away;
        std::atomic<bool> go{false}, started{false};
        cpu_set_t afterStart;
        CPU_ZERO(&afterStart);
        std::thread child([&] {
          while (!startsFirst && !go) std::this_thread::yield();
          away.Started();
          (void)sched_getaffinity(0, sizeof afterStart, &afterStart);
          started = true;
          while (!go) std::this_thread::yield();  // alive while its parent moves it
        });
        while (startsFirst && !started) std::this_thread::yield();
        away.Leave(child.native_handle());
        cpu_set_t moved;
        CPU_ZERO(&moved);
        ASSERT_EQ(pthread_getaffinity_np(child.native_handle(), sizeof moved, &moved), 0);
        go = true;
        child.join();
        if (startsFirst) {
          EXPECT_TRUE(CPU_EQUAL(&moved, &mine)) << "it keeps every processor";
        } else {
          cpu_set_t inside;
          CPU_AND(&inside, &moved, &mine);
          EXPECT_TRUE(CPU_EQUAL(&inside, &moved)) << "only processors the parent may use";
          EXPECT_EQ(CPU_COUNT(&moved), allowed == 1 ? 1 : int(allowed) - 1);
          EXPECT_TRUE(CPU_EQUAL(&afterStart, &mine)) << "all of them once started";
        }
      });
      parent.join();
    }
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
