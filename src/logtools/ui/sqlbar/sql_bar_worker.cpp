// The SQL bar's interruptible worker step; see sql_bar_worker.h.
#include "logtools/ui/sqlbar/sql_bar_worker.h"

#include <atomic>
#include <chrono>
#include <thread>

// Runs work on a second thread while the calling thread polls shouldStop, returning only once work
// has ended.
void RunInterruptible(const std::function<void()>& work, const std::function<bool()>& shouldStop,
                      const std::function<void()>& interrupt) {
  std::atomic<bool> done{false};
  std::thread runner([&] {
    work();
    done.store(true);
  });
  while (!done.load()) {
    // While shouldStop stays true, interrupt is called again each round, possibly just after work
    // returned.
    if (shouldStop()) interrupt();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  runner.join();
}
