// The comparison worker; see sync_compare_worker.h.
#include "filemanager/tools/sync/sync_compare_worker.h"

#include <atomic>
#include <mutex>
#include <system_error>
#include <thread>

#include "core/document/background/worker_events.h"
#include "filemanager/tools/sync/sync_compare.h"

namespace {

// One per process; never destroyed, so a worker still running at exit finds it intact.
struct CompareEngine {
  std::mutex Lock;  // everything below but the atomics
  std::string Left, Right;
  FtpSession* LeftFs = nullptr;
  FtpSession* RightFs = nullptr;
  SyncPlan Plan;
  int Ok = 0;
  std::atomic<bool> Running{false};
  std::atomic<bool> Cancel{false};
  std::thread Worker;
};

CompareEngine& E() {
  static CompareEngine* engine = new CompareEngine;
  return *engine;
}

// Holds the lock only to copy the inputs and to store the result, so a call that needs it does not
// wait for the whole comparison.
void CompareWorker() {
  CompareEngine& e = E();
  std::string left, right;
  FtpSession *leftFs, *rightFs;
  {
    std::lock_guard<std::mutex> lock(e.Lock);
    left = e.Left;
    right = e.Right;
    leftFs = e.LeftFs;
    rightFs = e.RightFs;
  }
  SyncPlan plan;
  // With the delete option off, right-only files start as "skip".
  const int ok = CompareFolders(left, right, leftFs, rightFs, plan, false, &e.Cancel);
  {
    std::lock_guard<std::mutex> lock(e.Lock);
    e.Plan = std::move(plan);
    e.Ok = ok;
  }
  // Cleared after the result is stored and before the event is posted; otherwise a window
  // answering the event could still find the run going and get 0.
  e.Running.store(false);
  PostWorkerEvent(Event_SyncCompareDone, 0, WorkerEventWindow);
}

}  // namespace

int StartSyncCompare(const std::string& left, const std::string& right, FtpSession* leftFs, FtpSession* rightFs) {
  CompareEngine& e = E();
  std::lock_guard<std::mutex> lock(e.Lock);
  if (e.Running.load()) return 0;
  // Assigning to a joinable std::thread would terminate the process. Joining under the lock cannot
  // deadlock, as the worker takes it no more once Running is clear.
  if (e.Worker.joinable()) e.Worker.join();  // the last run has ended: it cleared Running
  e.Left = left;
  e.Right = right;
  e.LeftFs = leftFs;
  e.RightFs = rightFs;
  e.Plan = SyncPlan{};
  e.Ok = 0;
  e.Cancel.store(false);
  // Set before the thread exists: set afterwards, it could overwrite the clearing by a quick
  // worker and block every later start.
  e.Running.store(true);
  try {
    e.Worker = std::thread(CompareWorker);
  } catch (const std::system_error&) {
    e.Running.store(false);
    return 0;
  }
  return 1;
}

void CancelSyncCompare() { E().Cancel.store(true); }

bool IsSyncCompareRunning() { return E().Running.load(); }

void WaitSyncCompareEnded() {
  CompareEngine& e = E();
  std::thread worker;
  {
    std::lock_guard<std::mutex> lock(e.Lock);
    // Moved out so that the join happens without the lock, which the worker still needs to store
    // its result.
    worker = std::move(e.Worker);
  }
  if (worker.joinable()) worker.join();
}

int TakeSyncCompareResult(SyncPlan& plan, bool* cancelled) {
  CompareEngine& e = E();
  // Tells that a cancel was requested, which stays set until the next start; one that arrives
  // after the comparison finished can accompany a result of 1.
  if (cancelled) *cancelled = e.Cancel.load();
  if (e.Running.load()) return 0;
  std::lock_guard<std::mutex> lock(e.Lock);
  const int ok = e.Ok;
  if (ok) plan = std::move(e.Plan);
  // A result can be taken once; a second call returns 0 until another run succeeds.
  e.Plan = SyncPlan{};
  e.Ok = 0;
  return ok;
}
