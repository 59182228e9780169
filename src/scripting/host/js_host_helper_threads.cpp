// The engine's helper threads, started as its work asks for them (see js_host_helper_threads.h).
#include "scripting/host/js_host_helper_threads.h"

#include <pthread.h>

#include <js/HelperThreadAPI.h>

#include <algorithm>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <thread>

namespace {

// The engine's own limits: as many threads as processors, up to eight, of 2 MiB stacks.
constexpr size_t kMaxThreads = 8;
constexpr size_t kStackBytes = 2u << 20;

struct Pool {
  std::mutex lock;
  std::condition_variable wake;
  size_t pending = 0;  // tasks handed over and not yet taken
  size_t idle = 0;     // threads waiting for one
  size_t threads = 0;  // threads started
  size_t maxThreads = 1;
  size_t stackBytes = kStackBytes;
};

// Never destroyed: its threads wait on it until the process ends.
Pool& P() {
  static Pool* pool = new Pool();
  return *pool;
}

void* Worker(void*) {
  Pool& pool = P();
  std::unique_lock<std::mutex> lock(pool.lock);
  for (;;) {
    while (pool.pending == 0) {
      ++pool.idle;
      pool.wake.wait(lock);
      --pool.idle;
    }
    --pool.pending;
    lock.unlock();
    JS::RunHelperThreadTask();
    lock.lock();
  }
  return nullptr;
}

// False when no thread could be had.
bool StartThread(size_t stackBytes) {
  pthread_attr_t attr;
  if (pthread_attr_init(&attr) != 0) return false;
  pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED);
  pthread_attr_setstacksize(&attr, stackBytes);
  pthread_t thread;
  const bool started = pthread_create(&thread, &attr, Worker, nullptr) == 0;
  pthread_attr_destroy(&attr);
  if (started) pthread_setname_np(thread, "JS Helper");
  return started;
}

// One call per task, made with the engine's own lock held (so the task never runs here): a
// waiting thread takes it, or a new one when every thread is busy. A thread that cannot be had
// is tried again at the next task; meanwhile a busy thread takes it when done.
void Dispatch(JS::DispatchReason) {
  Pool& pool = P();
  std::lock_guard<std::mutex> lock(pool.lock);
  ++pool.pending;
  if (pool.pending > pool.idle && pool.threads < pool.maxThreads && StartThread(pool.stackBytes)) {
    ++pool.threads;
    return;
  }
  pool.wake.notify_one();
}

}  // namespace

namespace JsHostHelperThreads {

void Install() {
  Pool& pool = P();
  pool.maxThreads = std::clamp<size_t>(std::thread::hardware_concurrency(), 1, kMaxThreads);
  JS::SetHelperThreadTaskCallback(Dispatch, pool.maxThreads, pool.stackBytes);
}

}  // namespace JsHostHelperThreads
