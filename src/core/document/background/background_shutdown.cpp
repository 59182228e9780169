// Stopping all background work before the sessions go; see worker_registry.h.
#include <memory>

#include "core/document/background/deferred_jobs.h"
#include "core/document/io/document_snapshot.h"
#include "core/document/background/worker_events.h"
#include "core/work/worker_registry.h"
#include "platform/os/net/http_exchange.h"

void ShutdownBackgroundWork() {
  AbortRunningScript();
  HttpAbortAllForShutdown();  // a worker in an HTTP exchange stops its transfer at once
  ShutdownWorkers();
  DiscardHeadlessWorkerEvents();
  SnapshotResult* raw = nullptr;
  while (PopWorkerResult(&raw)) std::unique_ptr<SnapshotResult> dropped(raw);
  ClearDeferredJobs();
}
