// The resident-memory figure and the 64-bit atomics.
#include <gtest/gtest.h>

#include <thread>
#include <unistd.h>
#include <vector>

#include "platform/os/atomics.h"
#include "platform/os/process/process_memory.h"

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
