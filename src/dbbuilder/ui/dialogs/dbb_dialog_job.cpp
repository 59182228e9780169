// A dialog's database work on a worker; see dbb_dialog_job.h.
#include "dbbuilder/ui/dialogs/dbb_dialog_job.h"

#include <chrono>
#include <thread>

#include "core/work/worker_registry.h"
#include "dbbuilder/data/sql/db_workers.h"

namespace Dbb {

DbbDialogJob::DbbDialogJob() = default;

DbbDialogJob::~DbbDialogJob() { Wait(); }

void DbbDialogJob::Start(sqlite3* db, std::function<void(bool registered)> work, std::function<bool()> stop) {
  Wait();
  pause_ = std::make_unique<DbWorkerPause>(db);
  auto done = std::make_shared<std::atomic<int>>(0);
  done_ = done;
  auto life = DbConnectionLifeOf(db);
  auto body = [life, done, work, stop](WorkerHandle&) {
    {
      DbWorkerScope scope(life, stop, true);
      work(scope.ok());
    }
    done->store(1);
  };
  if (!StartRegisteredWorker(body)) {
    WorkerHandle inline_handle;
    body(inline_handle);
  }
}

bool DbbDialogJob::TakeFinished() {
  if (!done_ || done_->load() == 0) return false;
  done_.reset();
  pause_.reset();
  return true;
}

void DbbDialogJob::Wait() {
  while (done_ && done_->load() == 0) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  TakeFinished();
}

}  // namespace Dbb
