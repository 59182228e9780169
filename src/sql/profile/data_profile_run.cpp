// DataProfile_Run: the run on a thread of its own, so that a cancel returns at once.
//
// The engine does not stop every statement the moment it is interrupted (the end of a parallel
// load runs to its finish), so the calling thread does not run the statements: it starts the run
// on an inner thread, passes its progress reports on in order, and watches the caller's cancel
// flag. On a cancel it stops the inner run (its own flag and an interrupt) and returns; the inner
// thread becomes the database's closer, adopted by duckdb_memory, and finishes the interrupted
// statement and closes the database without a caller: everything it still writes is its own
// (the shared state below), so nothing reaches the caller's result, callback or data.
#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "sql/engine/duckdb_memory.h"
#include "sql/profile/data_profile.h"
#include "sql/profile/data_profile_run.h"

namespace {

// How often the waiting caller looks at its cancel flag: the flag cannot wake anyone.
constexpr auto kCancelPoll = std::chrono::milliseconds(2);

struct Report {
  int percent;
  std::string text;
  bool listed;  // the columns were known when it was made
};

// What the caller and the inner run share; the last of the two to let go frees it.
struct SharedRun {
  DataProfileOptions options;
  DataProfileResult result;           // the inner run's; the caller reads it only once done
  std::atomic<int64_t> stop{0};       // the inner run's cancel flag
  DuckDbConnectionPlace place;        // its running statement, outside the statement pool
  std::vector<std::thread> closers;   // earlier runs' closers, waited for before the engine opens

  std::mutex lock;  // guards the fields below
  std::condition_variable changed;
  std::deque<Report> reports;
  bool listed = false;
  std::vector<ColumnProfile> listing;  // the columns' names and types, once listed
  bool done = false;
  int returned = 0;
};

void QueueReport(int percent, const std::string& text, void* data) {
  auto* shared = static_cast<SharedRun*>(data);
  {
    std::lock_guard<std::mutex> guard(shared->lock);
    shared->reports.push_back({percent, text, shared->listed});
  }
  shared->changed.notify_all();
}

void KeepListing(const std::vector<ColumnProfile>& columns, void* data) {
  auto* shared = static_cast<SharedRun*>(data);
  std::lock_guard<std::mutex> guard(shared->lock);
  shared->listing = columns;
  shared->listed = true;
}

void JoinClosers(std::vector<std::thread>& closers) {
  for (std::thread& closer : closers)
    if (closer.joinable()) closer.join();
  closers.clear();
}

// use: taken by the caller, so that it is held from before the caller could leave; it ends here.
void RunInside(const std::shared_ptr<SharedRun>& shared, std::unique_ptr<DuckDbBackgroundUse> use) {
  JoinClosers(shared->closers);  // one engine load at a time: the memory limit holds
  const int returned = DataProfileRunHere(shared->options, shared->result, QueueReport, &shared->stop, shared.get(),
                                          &shared->place, KeepListing);
  {
    std::lock_guard<std::mutex> guard(shared->lock);
    shared->done = true;
    shared->returned = returned;
  }
  shared->changed.notify_all();
  use.reset();  // the engine is closed: unloading it may go ahead
}

bool Canceled(const std::atomic<int64_t>* cancel) { return cancel && cancel->load() != 0; }

}  // namespace

int DataProfile_Run(const DataProfileOptions* options, DataProfileResult* result, DataProfileProgressFn progress,
                    const std::atomic<int64_t>* cancel, void* data) {
  if (!options || !result) return 0;
  *result = DataProfileResult{};
  result->filePath = options->path;
  auto shared = std::make_shared<SharedRun>();
  shared->options = *options;
  shared->closers = DuckDbTakeClosers();
  std::thread inner;
  try {
    inner = std::thread(RunInside, shared, std::make_unique<DuckDbBackgroundUse>());
  } catch (const std::system_error&) {  // no thread to spare: the run happens here, as it is
    JoinClosers(shared->closers);
    return DataProfileRunHere(*options, *result, progress, cancel, data, nullptr, nullptr);
  }

  bool listedSeen = false;  // as far as the reports passed on have told
  std::unique_lock<std::mutex> guard(shared->lock);
  for (;;) {
    while (!shared->reports.empty() && !Canceled(cancel)) {
      Report report = std::move(shared->reports.front());
      shared->reports.pop_front();
      listedSeen = report.listed;
      guard.unlock();
      if (progress) progress(report.percent, report.text, data);
      guard.lock();
    }
    if (Canceled(cancel) || (shared->done && shared->reports.empty())) break;
    shared->changed.wait_for(guard, kCancelPoll);
  }

  if (!Canceled(cancel)) {
    guard.unlock();
    inner.join();
    *result = std::move(shared->result);
    return shared->returned;
  }
  // Canceled, even when the run has just completed: what the caller was told so far stays.
  if (listedSeen) result->columns = shared->listing;
  result->canceled = 1;
  const bool done = shared->done;
  guard.unlock();
  if (done) {
    inner.join();
  } else {
    shared->stop.store(1);
    DuckDbInterrupt(shared->place);
    DuckDbAdoptCloser(std::move(inner));
  }
  return 0;
}
