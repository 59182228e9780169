// The queue of calls handed to the main thread (see main_thread_calls.h).
//
// Invariants, under State::mutex:
//   1. A request is in `queue` exactly while its state is kQueued.
//   2. Only the main thread moves a request from kQueued to kRunning and from kRunning to kDone.
//   3. A waiter that gives up moves kQueued to kWithdrawn (and out of the queue); a running
//      request is left alone and finishes unobserved.
#include "core/work/main_thread_calls.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>

namespace MainThreadCalls {
namespace {

enum RequestState { kQueued, kRunning, kDone, kWithdrawn };

struct Request {
  std::function<void()> fn;
  RequestState state = kQueued;
};

struct State {
  std::mutex mutex;
  std::condition_variable changed;  // a request finished, or shutdown began
  std::condition_variable queued;   // a request was queued (ServiceUntil waits on it)
  std::deque<std::shared_ptr<Request>> queue;
  std::atomic<std::thread::id> mainThread{std::thread::id()};
  std::atomic<WakeProc> wake{nullptr};
  std::atomic<bool> shuttingDown{false};
  std::atomic<int> pollMs{5};
  int blockDepth = 0;  // main thread only
};

// Never destroyed: workers may still wait on it while static destructors run at exit.
State& S() {
  static State* state = new State();
  return *state;
}

void RunGuarded(const std::function<void()>& fn) {
  try {
    fn();
  } catch (...) {
    // A call that throws has still ended; the worker sees it as run.
  }
}

}  // namespace

void SetMainThread() { S().mainThread.store(std::this_thread::get_id()); }

bool HasMainThread() { return S().mainThread.load() != std::thread::id(); }

bool IsMainThread() {
  std::thread::id main = S().mainThread.load();
  return main != std::thread::id() && main == std::this_thread::get_id();
}

void SetWakeProc(WakeProc wake) { S().wake.store(wake); }

int Call(std::function<void()> fn, const std::atomic<int>* cancel) {
  State& s = S();
  if (IsMainThread()) {
    RunGuarded(fn);
    return 1;
  }
  auto request = std::make_shared<Request>();
  request->fn = std::move(fn);
  {
    std::lock_guard<std::mutex> lock(s.mutex);
    if (s.shuttingDown.load()) return 0;
    s.queue.push_back(request);
  }
  s.queued.notify_all();
  if (WakeProc wake = s.wake.load()) wake();

  std::unique_lock<std::mutex> lock(s.mutex);
  for (;;) {
    if (request->state == kDone) return 1;
    bool giveUp = s.shuttingDown.load() || (cancel && cancel->load() != 0);
    if (giveUp) {
      if (request->state == kQueued) {
        request->state = kWithdrawn;
        for (auto it = s.queue.begin(); it != s.queue.end(); ++it) {
          if (*it == request) {
            s.queue.erase(it);
            break;
          }
        }
      }
      return 0;
    }
    s.changed.wait_for(lock, std::chrono::milliseconds(s.pollMs.load()));
  }
}

int Service() {
  State& s = S();
  if (!IsMainThread() || s.blockDepth > 0) return 0;
  int ran = 0;
  size_t budget;
  {
    std::lock_guard<std::mutex> lock(s.mutex);
    budget = s.queue.size();  // calls queued while these run wait for the next round
  }
  while (budget-- > 0) {
    std::shared_ptr<Request> request;
    {
      std::lock_guard<std::mutex> lock(s.mutex);
      if (s.queue.empty()) break;
      request = s.queue.front();
      s.queue.pop_front();
      request->state = kRunning;
    }
    RunGuarded(request->fn);
    {
      std::lock_guard<std::mutex> lock(s.mutex);
      request->state = kDone;
      request->fn = nullptr;  // what it captured is released on the main thread
    }
    s.changed.notify_all();
    ++ran;
  }
  return ran;
}

int PendingCount() {
  State& s = S();
  std::lock_guard<std::mutex> lock(s.mutex);
  return static_cast<int>(s.queue.size());
}

ServiceBlock::ServiceBlock() {
  if (IsMainThread()) ++S().blockDepth;
}

ServiceBlock::~ServiceBlock() {
  if (!IsMainThread()) return;
  State& s = S();
  // A wake that came during the block found nothing to run: ask again for what waits.
  if (--s.blockDepth == 0 && PendingCount() > 0) {
    if (WakeProc wake = s.wake.load()) wake();
  }
}

void ServiceUntil(const std::function<bool()>& done) {
  State& s = S();
  while (!done()) {
    Service();
    std::unique_lock<std::mutex> lock(s.mutex);
    s.queued.wait_for(lock, std::chrono::milliseconds(s.pollMs.load()),
                      [&] { return !s.queue.empty(); });
  }
  Service();
}

void JoinWhileServicing(std::thread& thread, const std::atomic<bool>& finished) {
  ServiceUntil([&] { return finished.load(); });
  if (thread.joinable()) thread.join();
}

void BeginShutdown() {
  State& s = S();
  {
    std::lock_guard<std::mutex> lock(s.mutex);
    s.shuttingDown.store(true);
  }
  s.changed.notify_all();
}

bool IsShuttingDown() { return S().shuttingDown.load(); }

void EndShutdown() { S().shuttingDown.store(false); }

void SetPollInterval(int ms) { S().pollMs.store(ms < 1 ? 1 : ms); }

}  // namespace MainThreadCalls
