// The event queue without any GUI: event windows, posted events from other threads, timers on a
// test clock. None of it may create the GUI application object.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>
#include <vector>

#include "platform/ui/ui_context.h"
#include "platform/ui/input/ui_events.h"
#include "platform/ui/windows/ui_windows.h"

namespace {

int64_t g_now = 0;
int64_t TestClock() { return g_now; }

class HeadlessQueue : public ::testing::Test {
 protected:
  void SetUp() override {
    g_now = 1000;
    while (Ui::WaitWindowEvent(0)) {
    }
    ASSERT_EQ(Ui::OpenEventWindow(7), 7);
  }
  void TearDown() override {
    Ui::CloseWindow(7);
    Ui::SetEventClockForTests(nullptr);
    while (Ui::WaitWindowEvent(0)) {
    }
    EXPECT_FALSE(Ui::HasGuiContext());
  }
  // Timer ids of the events waiting now.
  static std::vector<int> DueTimers() {
    std::vector<int> ids;
    while (Ui::WaitWindowEvent(0) == Ui::Ev_Timer) ids.push_back(Ui::EventTimer());
    return ids;
  }
};

TEST_F(HeadlessQueue, PostedEventsFromAnotherThreadArriveInOrderWithTheirData) {
  constexpr int kCount = 500;
  std::thread worker([] {
    for (int i = 0; i < kCount; ++i) Ui::PostEvent(0x10001 + (i % 3), 7, 40 + i, static_cast<intptr_t>(i) * 1000, i % 5);
  });
  for (int i = 0; i < kCount; ++i) {
    ASSERT_EQ(Ui::WaitWindowEvent(-1), 0x10001 + (i % 3)) << "event " << i;
    EXPECT_EQ(Ui::EventWindow(), 7);
    EXPECT_EQ(Ui::EventGadget(), 40 + i);
    EXPECT_EQ(Ui::EventData(), static_cast<intptr_t>(i) * 1000);
    EXPECT_EQ(Ui::EventType(), i % 5);
  }
  worker.join();
  EXPECT_EQ(Ui::WaitWindowEvent(0), Ui::Ev_None);
  EXPECT_EQ(Ui::CurrentEvent().kind, Ui::Ev_None) << "a time-out leaves an empty current event";
}

TEST_F(HeadlessQueue, AWaitWithATimeOutStillWakesForAPost) {
  std::thread worker([] { Ui::PostEvent(0x10050, 7, 0, 99); });
  // Generous limit: the point is that the post, not the time-out, ends the wait.
  ASSERT_EQ(Ui::WaitWindowEvent(60000), 0x10050);
  EXPECT_EQ(Ui::EventData(), 99);
  worker.join();
}

TEST_F(HeadlessQueue, TimersFireByTheirPeriodsAndNeverQueueTwice) {
  Ui::SetEventClockForTests(&TestClock);
  ASSERT_TRUE(Ui::AddWindowTimer(7, 1, 500));
  ASSERT_TRUE(Ui::AddWindowTimer(7, 2, 16));
  g_now += 15;
  EXPECT_TRUE(DueTimers().empty());
  g_now += 1;
  EXPECT_EQ(DueTimers(), std::vector<int>{2});
  // A long stall: each timer has one event waiting, not one per missed period.
  g_now += 5000;
  Ui::PostEvent(0x10002, 7, 0, 0);   // something else to take, so the timers queue meanwhile
  ASSERT_EQ(Ui::WaitWindowEvent(0), 0x10002);
  EXPECT_EQ(Ui::PendingEventCount(), 2u);
  std::vector<int> ids = DueTimers();
  std::sort(ids.begin(), ids.end());
  EXPECT_EQ(ids, (std::vector<int>{1, 2}));
  // Taken events let the timers queue again at their next period.
  g_now += 16;
  EXPECT_EQ(DueTimers(), std::vector<int>{2});
}

TEST_F(HeadlessQueue, AHurriedTimerFiresOnceAtTheNextWaitAndRestartsItsPeriod) {
  Ui::SetEventClockForTests(&TestClock);
  ASSERT_TRUE(Ui::AddWindowTimer(7, 1, 1000));
  ASSERT_TRUE(Ui::AddWindowTimer(7, 2, 1000));
  g_now += 10;
  Ui::HurryWindowTimer(7, 2);
  Ui::HurryWindowTimer(7, 2);   // coalesces with the first
  Ui::HurryWindowTimer(7, 9);   // no such timer
  Ui::HurryWindowTimer(8, 2);   // no such window
  EXPECT_EQ(DueTimers(), std::vector<int>{2});
  EXPECT_TRUE(DueTimers().empty());
  // The period counts from the hurried event; the other timer keeps its own.
  g_now += 990;
  EXPECT_EQ(DueTimers(), std::vector<int>{1});
  g_now += 9;
  EXPECT_TRUE(DueTimers().empty());
  g_now += 1;
  EXPECT_EQ(DueTimers(), std::vector<int>{2});
  // While its event still waits, a hurry queues no second one.
  Ui::PostEvent(0x10003, 7, 0, 0);
  Ui::HurryWindowTimer(7, 1);
  ASSERT_EQ(Ui::WaitWindowEvent(0), 0x10003);   // the timer's event queued behind it meanwhile
  Ui::HurryWindowTimer(7, 1);
  EXPECT_EQ(DueTimers(), std::vector<int>{1});
}

TEST_F(HeadlessQueue, AHurryFromAnotherThreadEndsAWaitForALongTimer) {
  ASSERT_TRUE(Ui::AddWindowTimer(7, 3, 600000));
  std::thread worker([] {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    Ui::HurryWindowTimer(7, 3);
  });
  // Generous limit: the hurry, not the time-out or the period, ends the wait.
  ASSERT_EQ(Ui::WaitWindowEvent(60000), Ui::Ev_Timer);
  EXPECT_EQ(Ui::EventTimer(), 3);
  worker.join();
  Ui::RemoveWindowTimer(7, 3);
}

TEST_F(HeadlessQueue, RemovedTimersAndClosedWindowsLeaveNoTimerEvents) {
  Ui::SetEventClockForTests(&TestClock);
  ASSERT_TRUE(Ui::AddWindowTimer(7, 1, 10));
  ASSERT_TRUE(Ui::AddWindowTimer(7, 2, 10));
  EXPECT_FALSE(Ui::AddWindowTimer(8, 1, 10)) << "no window 8";
  EXPECT_FALSE(Ui::AddWindowTimer(7, 3, 0)) << "period below 1";
  g_now += 10;
  ASSERT_EQ(Ui::WaitWindowEvent(0), Ui::Ev_Timer);   // both queued, one taken
  Ui::PostEvent(0x10003, 7, 0, 0);
  Ui::RemoveWindowTimer(7, 1);
  Ui::RemoveWindowTimer(7, 2);
  EXPECT_FALSE(Ui::HasWindowTimer(7, 1));
  std::vector<int> kinds;
  g_now += 100;
  while (int k = Ui::WaitWindowEvent(0)) kinds.push_back(k);
  EXPECT_EQ(kinds, std::vector<int>{0x10003});

  ASSERT_TRUE(Ui::AddWindowTimer(7, 4, 10));
  g_now += 10;
  Ui::CloseWindow(7);
  EXPECT_FALSE(Ui::HasWindowTimer(7, 4));
  EXPECT_EQ(Ui::WaitWindowEvent(0), Ui::Ev_None);
  ASSERT_EQ(Ui::OpenEventWindow(7), 7);
}

TEST_F(HeadlessQueue, DiscardingAWindowsEventsKeepsTheOthers) {
  const int other = Ui::OpenEventWindow(Ui::Any);
  ASSERT_GE(other, 0);
  ASSERT_NE(other, 7);
  Ui::PostEvent(0x10001, 7, 0, 1);
  Ui::PostEvent(0x10001, other, 0, 2);
  Ui::PostEvent(0x10001, 7, 0, 3);
  Ui::DiscardWindowEvents(7);
  ASSERT_EQ(Ui::WaitWindowEvent(0), 0x10001);
  EXPECT_EQ(Ui::EventData(), 2);
  EXPECT_EQ(Ui::WaitWindowEvent(0), Ui::Ev_None);
  Ui::CloseWindow(other);
}

TEST_F(HeadlessQueue, EventWindowsAreNumbersWithoutAFrame) {
  EXPECT_TRUE(Ui::IsWindow(7));
  EXPECT_TRUE(Ui::IsEventWindow(7));
  EXPECT_EQ(Ui::OpenEventWindow(7), -1) << "the number is taken";
  EXPECT_EQ(Ui::WindowWidth(7), 1);
  EXPECT_EQ(Ui::GetWindowTitle(7), u"");
  EXPECT_FALSE(Ui::HasGuiContext());
}

TEST_F(HeadlessQueue, TheEscFlagIsSetAndClearedFromAnyThread) {
  Ui::ClearEscapePressed();
  EXPECT_FALSE(Ui::EscapePressed());
  std::thread([] { Ui::ClearEscapePressed(); }).join();
  EXPECT_FALSE(Ui::EscapePressed());
}

}  // namespace
