// A dialog's worker thread; see serviced_worker.h.
#include "logs/ui/worker/serviced_worker.h"

#include <system_error>

#include "core/work/main_thread_calls.h"

bool ServicedWorker::Start(std::function<void()> body) {
  Join();
  finished_.store(false);
  try {
    thread_ = std::thread([this, body = std::move(body)] {
      body();
      finished_.store(true);
    });
  } catch (const std::system_error&) {
    finished_.store(true);
    return false;
  }
  return true;
}

void ServicedWorker::Join() {
  if (thread_.joinable()) MainThreadCalls::JoinWhileServicing(thread_, finished_);
}

ServicedWorker::~ServicedWorker() {
  // The owner is normally joined first; a last reference dropped by the body itself lets go.
  if (thread_.joinable() && thread_.get_id() == std::this_thread::get_id()) thread_.detach();
  Join();
}
