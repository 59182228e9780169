// The layout store on a worker; see layout_store_job.h.
#include "dbbuilder/forms/layouts/layout_store_job.h"

#include <condition_variable>
#include <mutex>
#include <string>

#include "core/work/worker_registry.h"
#include "dbbuilder/data/meta/meta_rows.h"
#include "dbbuilder/data/sql/db_workers.h"
#include "dbbuilder/forms/designer/designer_model.h"
#include "dbbuilder/forms/layouts/layout_save.h"

namespace Dbb {

// Composes the layout text on the calling thread, gives it to a worker and later brings the result
// back into the designer. The worker and pending_store share one job, whose mutex guards the
// result. StartLayoutStore sets pending_store; SettleLayoutStore takes it out, waits for the end
// and applies the outcome.
struct LayoutStoreJob {
  std::mutex mutex;
  std::condition_variable ended_signal;
  bool ended = false;
  bool stored = false;
  std::u16string reason;
};

namespace {

// Writes the result and ended under one lock, so whoever sees ended true also reads the matching
// result.
void EndJob(LayoutStoreJob& job, bool stored, std::u16string reason) {
  std::lock_guard<std::mutex> guard(job.mutex);
  job.stored = stored;
  job.reason = std::move(reason);
  job.ended = true;
  job.ended_signal.notify_all();
}

}  // namespace

bool StartLayoutStore(DbbLayoutDesigner* d) {
  if (!d || !d->dirty) return false;
  // pending_store holds a single job, and an older text must not land after the newer one.
  SettleLayoutStore(d);
  std::u16string text;
  if (!ComposeLayoutText(d, &text)) return false;
  auto job = std::make_shared<LayoutStoreJob>();
  std::shared_ptr<DbConnectionLife> life = DbConnectionLifeOf(d->db);
  // The lambda holds its own copies, so the worker never touches the designer, which may be edited
  // meanwhile.
  const bool started = StartRegisteredWorker(
      [job, life, db = d->db, table = d->table_name, name = d->layout_name, kind = d->kind,
       text = std::move(text)](WorkerHandle&) {
        DbWorkerScope scope(life, {});
        if (!scope.ok()) return EndJob(*job, false, u"the database is busy or closed");
        std::u16string reason;
        const bool stored = SaveDbbLayout(db, table, name, kind, text, &reason);
        EndJob(*job, stored, std::move(reason));
      });
  if (!started) return false;
  d->pending_store = std::move(job);
  d->dirty = 0;
  return true;
}

bool LayoutStorePending(const DbbLayoutDesigner* d) { return d && d->pending_store; }

bool LayoutStoreEnded(const DbbLayoutDesigner* d) {
  if (!d || !d->pending_store) return false;
  std::lock_guard<std::mutex> guard(d->pending_store->mutex);
  return d->pending_store->ended;
}

void SettleLayoutStore(DbbLayoutDesigner* d) {
  if (!d || !d->pending_store) return;
  const std::shared_ptr<LayoutStoreJob> job = std::move(d->pending_store);
  d->pending_store.reset();
  std::unique_lock<std::mutex> lock(job->mutex);
  // The condition is tested before sleeping, so a job that has already ended does not block.
  job->ended_signal.wait(lock, [&] { return job->ended; });
  ApplyLayoutStoreOutcome(d, job->stored, job->reason);
}

}  // namespace Dbb
