// Stopping all background work before the sessions go; see worker_registry.h.
#include <memory>

#include "core/deferred_jobs.h"
#include "core/document_snapshot.h"
#include "core/worker_events.h"
#include "core/worker_registry.h"

void ShutdownBackgroundWork() {
  AbortRunningScript();
  ShutdownWorkers();
  DiscardHeadlessWorkerEvents();
  SnapshotResult* raw = nullptr;
  while (PopWorkerResult(&raw)) std::unique_ptr<SnapshotResult> dropped(raw);
  ClearDeferredJobs();
}
