// The SQL bar's interruptible worker step; see sql_bar_worker.h.
#include "sql/ui/bar/sql_bar_worker.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

void RunInterruptible(const std::function<void()>& work, const std::function<bool()>& shouldStop,
                      const std::function<void()>& interrupt) {
  std::mutex lock;
  std::condition_variable ended;
  bool done = false;
  std::thread runner([&] {
    work();
    std::lock_guard<std::mutex> guard(lock);
    done = true;
    ended.notify_one();
  });
  // Woken as soon as the work ends, not at the next poll.
  std::unique_lock<std::mutex> held(lock);
  while (!done) {
    if (shouldStop()) interrupt();
    ended.wait_for(held, std::chrono::milliseconds(5), [&] { return done; });
  }
  held.unlock();
  runner.join();
}
