// The queue of calls handed to the main thread: running, servicing, withdrawal on cancel and
// shutdown, the service block, and joining a worker while servicing.
#include "core/work/main_thread_calls.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

namespace {

// Runs the main-thread call queue from both ends: workers block in Call while the test's own
// thread, registered as the main one, services, cancels or shuts down. Call answers 1 when the
// call was run and 0 when it was withdrawn or refused. Tests that need a queued call first poll
// the pending count, because starting a thread says nothing about when it will call. The poll has
// no time limit, so a call that never queues hangs the test.
void WaitForPending(int count) {
  while (MainThreadCalls::PendingCount() < count) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

class MainThreadCallsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    MainThreadCalls::SetMainThread();
    MainThreadCalls::EndShutdown();
  }
  void TearDown() override { MainThreadCalls::EndShutdown(); }
};

TEST_F(MainThreadCallsTest, WorkerCallsRunOnTheMainThreadInOrder) {
  std::vector<int> order;
  std::thread::id ranOn;
  std::atomic<int> woken{0};
  // A lambda that captures nothing can still use a static, so the wake procedure reaches this
  // test's local counter through the pointer.
  static std::atomic<int>* wokenCounter = nullptr;
  wokenCounter = &woken;
  MainThreadCalls::SetWakeProc([] { ++*wokenCounter; });
  std::atomic<bool> finished{false};
  std::vector<int> answers;
  std::thread worker([&] {
    for (int i = 0; i < 5; ++i)
      answers.push_back(MainThreadCalls::Call([&, i] { order.push_back(i); ranOn = std::this_thread::get_id(); }, nullptr));
    finished = true;
  });
  MainThreadCalls::JoinWhileServicing(worker, finished);
  // Cleared while woken still exists; a later wake would otherwise write through a pointer to a
  // dead local.
  MainThreadCalls::SetWakeProc(nullptr);
  EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4}));
  EXPECT_EQ(answers, (std::vector<int>{1, 1, 1, 1, 1}));
  EXPECT_EQ(ranOn, std::this_thread::get_id());
  EXPECT_EQ(woken.load(), 5);
}

TEST_F(MainThreadCallsTest, OnTheMainThreadACallRunsAtOnce) {
  int ran = 0;
  EXPECT_EQ(MainThreadCalls::Call([&] { ++ran; }, nullptr), 1);
  EXPECT_EQ(ran, 1);
  EXPECT_EQ(MainThreadCalls::Call([] { throw 1; }, nullptr), 1);  // a throwing call still ended
}

TEST_F(MainThreadCallsTest, CancelWithdrawsAQueuedCall) {
  std::atomic<int> cancel{0};
  auto ran = std::make_shared<std::atomic<int>>(0);
  int answer = -1;
  std::thread worker([&] { answer = MainThreadCalls::Call([ran] { ++*ran; }, &cancel); });
  WaitForPending(1);
  cancel = 1;
  worker.join();
  EXPECT_EQ(answer, 0);
  EXPECT_EQ(MainThreadCalls::PendingCount(), 0);
  EXPECT_EQ(MainThreadCalls::Service(), 0);
  EXPECT_EQ(ran->load(), 0);
}

TEST_F(MainThreadCallsTest, ShutdownReleasesWaitersAndRefusesNewCalls) {
  int first = -1, second = -1;
  std::thread worker([&] { first = MainThreadCalls::Call([] {}, nullptr); });
  WaitForPending(1);
  // Nothing services the queue here, so the plain join below returns only because shutdown
  // releases the waiting worker.
  MainThreadCalls::BeginShutdown();
  worker.join();
  std::thread late([&] { second = MainThreadCalls::Call([] {}, nullptr); });
  late.join();
  EXPECT_EQ(first, 0);
  EXPECT_EQ(second, 0);
  EXPECT_TRUE(MainThreadCalls::IsShuttingDown());
  EXPECT_EQ(MainThreadCalls::PendingCount(), 0);
}

TEST_F(MainThreadCallsTest, NothingIsServicedInsideABlockOrOffTheMainThread) {
  std::atomic<bool> finished{false};
  int answer = -1;
  std::thread worker([&] {
    answer = MainThreadCalls::Call([] {}, nullptr);
    finished = true;
  });
  WaitForPending(1);
  int serviced = -1;
  std::thread([&] { serviced = MainThreadCalls::Service(); }).join();
  EXPECT_EQ(serviced, 0);
  {
    // The block ends with these braces. The call is still queued then, and the join below can run
    // it and let the worker finish.
    MainThreadCalls::ServiceBlock block;
    EXPECT_EQ(MainThreadCalls::Service(), 0);
    EXPECT_EQ(MainThreadCalls::PendingCount(), 1);
  }
  MainThreadCalls::JoinWhileServicing(worker, finished);
  EXPECT_EQ(answer, 1);
}

}  // namespace
