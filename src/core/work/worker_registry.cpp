// The worker registry; see worker_registry.h.
#include "core/work/worker_registry.h"

#include <list>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>

namespace {

struct Worker {
  WorkerHandle handle;
  std::thread thread;
  // A program that ends without ShutdownWorkers (a benchmark, a test binary) destroys the list at
  // exit: a finished thread is joined, one still running is let go with the process, instead of
  // std::terminate from a joinable thread.
  ~Worker() {
    if (!thread.joinable()) return;
    if (handle.finished.load()) thread.join();
    else thread.detach();
  }
};

std::mutex g_mutex;                           // guards g_workers
std::list<std::unique_ptr<Worker>> g_workers;  // GUI thread adds and removes
std::atomic<size_t> g_running{0};

}  // namespace

bool StartRegisteredWorker(std::function<void(WorkerHandle&)> body) {
  auto worker = std::make_unique<Worker>();
  Worker* w = worker.get();
  std::lock_guard<std::mutex> lock(g_mutex);
  g_running.fetch_add(1);
  try {
    w->thread = std::thread([w, body = std::move(body)]() {
      body(w->handle);
      g_running.fetch_sub(1);
      w->handle.finished.store(1);
    });
  } catch (const std::system_error&) {
    g_running.fetch_sub(1);
    return false;
  }
  g_workers.push_back(std::move(worker));
  return true;
}

size_t ReapFinishedWorkers() {
  std::list<std::unique_ptr<Worker>> done;
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    for (auto it = g_workers.begin(); it != g_workers.end();) {
      if ((*it)->handle.finished.load()) {
        done.push_back(std::move(*it));
        it = g_workers.erase(it);
      } else {
        ++it;
      }
    }
  }
  for (auto& w : done) w->thread.join();
  return g_running.load();
}

void ShutdownWorkers() {
  std::list<std::unique_ptr<Worker>> all;
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    for (auto& w : g_workers) w->handle.cancel.store(1);
    all.swap(g_workers);
  }
  for (auto& w : all) w->thread.join();
}

size_t RunningWorkerCount() { return g_running.load(); }
