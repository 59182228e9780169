// The main-thread hook: a request from a worker runs the hook on the GUI thread, in the main
// wait and inside a nested loop (as a modal dialog runs one), and requests coalesce.
#include "platform/ui/input/ui_main_thread_hook.h"

#include <QEventLoop>
#include <QTimer>

#include <atomic>
#include <thread>

#include "tests/platform/ui/ui_fixture.h"

namespace {

std::atomic<int> g_runs{0};
std::thread::id g_ranOn;

void CountRun() {
  ++g_runs;
  g_ranOn = std::this_thread::get_id();
}

class MainThreadHookTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    g_runs = 0;
    Ui::SetMainThreadHook(CountRun);
  }
  void TearDown() override {
    Ui::SetMainThreadHook(nullptr);
    UiTest::TearDown();
  }
};

TEST_F(MainThreadHookTest, AWorkersRequestRunsTheHookInTheMainWait) {
  std::thread([] {
    Ui::WakeMainThreadHook();
    Ui::WakeMainThreadHook();  // coalesces with the first
  }).join();
  for (int i = 0; i < 100 && g_runs.load() == 0; ++i) Ui::WaitWindowEvent(10);
  EXPECT_EQ(g_runs.load(), 1);
  EXPECT_EQ(g_ranOn, std::this_thread::get_id());
  Ui::WakeMainThreadHook();  // once run, a new request posts again
  for (int i = 0; i < 100 && g_runs.load() == 1; ++i) Ui::WaitWindowEvent(10);
  EXPECT_EQ(g_runs.load(), 2);
}

TEST_F(MainThreadHookTest, RunsInsideANestedLoop) {
  QEventLoop nested;
  int runsInside = -1;
  QTimer::singleShot(0, [&] { std::thread([] { Ui::WakeMainThreadHook(); }).join(); });
  QTimer::singleShot(200, [&] {
    runsInside = g_runs.load();
    nested.quit();
  });
  nested.exec();
  EXPECT_EQ(runsInside, 1);
}

}  // namespace
