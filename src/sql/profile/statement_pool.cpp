// RunStatementPool: worker threads take the next task index under one lock; the calling thread
// reports starts and turns a cancel into interrupts.
#include "sql/profile/statement_pool.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// How often the calling thread looks at the cancel flag while the tasks run: the flag has no
// way to wake anyone, and a few milliseconds is small beside the engine's own stop.
constexpr auto kCancelPoll = std::chrono::milliseconds(2);

bool Canceled(const std::atomic<int64_t>* cancel) { return cancel && cancel->load() != 0; }

struct PoolState {
  std::mutex lock;
  std::condition_variable changed;
  int64_t next = 0;     // the next task to start
  int running = 0;      // workers not yet finished
  bool stopping = false;
};

void Work(PoolState& state, int64_t count, duckdb_connection connection, DuckDbConnectionPlace& place,
          const StatementTask& task) {
  for (;;) {
    int64_t index;
    {
      std::lock_guard<std::mutex> guard(state.lock);
      if (state.stopping || state.next >= count) break;
      index = state.next++;
    }
    state.changed.notify_all();
    task(connection, place, index);
  }
  {
    std::lock_guard<std::mutex> guard(state.lock);
    --state.running;
  }
  state.changed.notify_all();
}

}  // namespace

bool RunStatementPool(const DuckDbInstance& instance, int64_t count, int width, const StatementTask& task,
                      const StatementStartFn& onStart, const std::atomic<int64_t>* cancel) {
  if (count <= 0) return !Canceled(cancel);
  std::vector<duckdb_connection> connections{instance.connection};
  const int64_t wanted = std::min<int64_t>(std::max(width, 1), count);
  while (static_cast<int64_t>(connections.size()) < wanted && G_DuckDbApi.duckdb_connect) {
    duckdb_connection extra = nullptr;
    if (G_DuckDbApi.duckdb_connect(instance.database, &extra) != DuckDBSuccess) break;  // fewer side by side
    connections.push_back(extra);
  }

  PoolState state;
  state.running = static_cast<int>(connections.size());
  std::vector<std::unique_ptr<DuckDbConnectionPlace>> places;
  std::vector<std::thread> workers;
  for (duckdb_connection connection : connections) {
    places.push_back(std::make_unique<DuckDbConnectionPlace>());
    DuckDbConnectionPlace& place = *places.back();
    workers.emplace_back([&state, count, connection, &place, &task] { Work(state, count, connection, place, task); });
  }

  int64_t reported = 0;
  bool canceled = false;
  std::unique_lock<std::mutex> guard(state.lock);
  for (;;) {
    while (!canceled && reported < state.next) {
      const int64_t index = reported++;
      guard.unlock();
      if (onStart) onStart(index);
      guard.lock();
    }
    if (!canceled && Canceled(cancel)) {
      canceled = true;
      state.stopping = true;
    }
    if (state.running == 0) break;
    if (canceled) {
      // Again on every round: a task that read the flag just before it was set publishes its
      // connection a moment after the first interrupts went out.
      guard.unlock();
      for (auto& place : places) DuckDbInterrupt(*place);
      guard.lock();
      if (state.running == 0) break;
    }
    state.changed.wait_for(guard, kCancelPoll);
  }
  guard.unlock();
  for (std::thread& worker : workers) worker.join();
  for (size_t i = 1; i < connections.size(); ++i)
    if (G_DuckDbApi.duckdb_disconnect) G_DuckDbApi.duckdb_disconnect(&connections[i]);
  return !canceled;
}
