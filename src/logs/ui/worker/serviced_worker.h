// One worker thread of a dialog that the GUI thread joins without blocking the main thread's
// queued calls: Join waits for the body's end while running them (a body may be waiting on one),
// then joins. The dialogs' tasks own one each; the body holds the task, so nothing it writes can
// be freed under it. GUI thread only (the body runs on its own thread).
#pragma once

#include <atomic>
#include <functional>
#include <thread>

class ServicedWorker {
 public:
  ServicedWorker() = default;
  ServicedWorker(const ServicedWorker&) = delete;
  ServicedWorker& operator=(const ServicedWorker&) = delete;
  ~ServicedWorker();

  // Joins an earlier body, then runs this one on a new thread. False when no thread could be
  // started (nothing runs then).
  bool Start(std::function<void()> body);
  // Waits for the running body (servicing main-thread calls) and joins it; nothing when none.
  void Join();
  bool Finished() const { return finished_.load(); }

 private:
  std::thread thread_;
  std::atomic<bool> finished_{true};
};
