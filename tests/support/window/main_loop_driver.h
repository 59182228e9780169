// Drives a whole editor run from inside its own main loop, the way a worker reports to it: a
// thread of the test posts an event of a kind of its own through the window runtime's queue, the
// loop hands it to the handler registered for that kind, and the handler calls the test's step on
// the GUI thread. One event is in flight at a time, so what a step queues (a key, a close request)
// is routed before the next step; steps start once the loop runs (its frame timer is set) and end
// with the run.
#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>
#include <utility>

#include "core/document/background/worker_events.h"
#include "platform/ui/input/ui_events.h"
#include "platform/ui/windows/ui_windows.h"
#include "shell/startup/main_loop.h"
#include "shell/window/control_numbers.h"

namespace QuorvexTest {

class MainLoopDriver {
 public:
  // An event kind no feature posts, addressed to a window number no window has.
  static constexpr int kStepEvent = 0x1F5E0;
  static constexpr int kNoWindow = 0x7F5E;

  explicit MainLoopDriver(std::function<void()> step) {
    Step() = std::move(step);
    InFlight() = false;
    RegisterWorkerEventHandler(kStepEvent, Handle);
    poster_ = std::thread([this] { Post(); });
  }
  ~MainLoopDriver() {
    stop_ = true;
    poster_.join();
    RegisterWorkerEventHandler(kStepEvent, nullptr);
    Ui::DiscardWindowEvents(kNoWindow);
    Step() = nullptr;
  }
  MainLoopDriver(const MainLoopDriver&) = delete;
  MainLoopDriver& operator=(const MainLoopDriver&) = delete;

 private:
  static std::function<void()>& Step() {
    static std::function<void()> step;
    return step;
  }
  static std::atomic<bool>& InFlight() {
    static std::atomic<bool> inFlight{false};
    return inFlight;
  }
  static int Handle(const WorkerEvent&) {
    if (Ui::IsWindow(kMainWindow) && Ui::HasWindowTimer(kMainWindow, kTimerFrame) && Step()) Step()();
    InFlight() = false;
    return 1;
  }
  // Every 5 ms an event when none is waiting; one a dialog's own loop took is posted again after
  // a second.
  void Post() {
    using Clock = std::chrono::steady_clock;
    Clock::time_point posted{};
    while (!stop_) {
      const Clock::time_point now = Clock::now();
      if (!InFlight().exchange(true) || now - posted > std::chrono::seconds(1)) {
        posted = now;
        Ui::PostEvent(kStepEvent, kNoWindow, 0, 0);
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }

  std::atomic<bool> stop_{false};
  std::thread poster_;
};

}  // namespace QuorvexTest
