// The database work of a table dialog (an import, a schema batch) on a worker thread while the
// dialog repaints and shows its progress.
//
// The connection belongs to the job while it runs: the found-set counts of the connection are
// stopped and joined before it starts and none starts until it ended (DbWorkerPause), and the
// GUI thread runs no statement meanwhile (the dialog is modal and only polls the job). The
// caller reloads the windows once it finished. GUI thread only; work runs on the worker.
#pragma once

#include <atomic>
#include <functional>
#include <memory>

struct sqlite3;

namespace Dbb {

class DbWorkerPause;

class DbbDialogJob {
 public:
  DbbDialogJob();
  ~DbbDialogJob();  // waits for a job still running
  DbbDialogJob(const DbbDialogJob&) = delete;
  DbbDialogJob& operator=(const DbbDialogJob&) = delete;

  // Runs work(registered) on a worker that has the connection to itself; registered is false
  // when the connection is being closed (the work must not touch it then). Without a thread the
  // work runs at once on this one. A stop test that answers true interrupts the work's running
  // statement (the statement fails, and the work's transaction with it).
  void Start(sqlite3* db, std::function<void(bool registered)> work, std::function<bool()> stop = {});
  // Started and not yet taken by TakeFinished (also once the work itself has ended).
  bool Busy() const { return done_ != nullptr; }
  // True once, when a started job has ended: the connection is given back to the counts.
  bool TakeFinished();
  // Waits for a running job to end (a dialog that must close at once).
  void Wait();

 private:
  std::unique_ptr<DbWorkerPause> pause_;
  std::shared_ptr<std::atomic<int>> done_;
};

}  // namespace Dbb
