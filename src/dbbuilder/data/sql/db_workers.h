// Worker threads on a shared connection: registration, interruption and retirement.
//
// DB Builder's one connection is used by the GUI thread and by found-set count threads. A worker
// registers for the time it runs statements (DbWorkerScope). While it is registered, its stop
// test is also asked inside long statements: the connection carries a progress handler that runs
// every kDbProgressSteps virtual-machine steps on whichever thread is stepping, and it interrupts
// only a registered worker whose stop test answers true (the GUI thread's statements never stop
// there). Closing a connection retires it first (DbRetireConnection, called by DbClose and
// CloseDbbDatabase): every worker's stop test then answers true, the close waits until the last
// worker has left, and no worker can register afterwards.
//
// DbConnectionAlive lets a record that outlives its connection (a found set freed after the
// database was closed) see that the handle is gone before it touches it. DbRollbackCount counts
// the transactions rolled back on the connection (its rollback hook), so a worker that read
// inside a transaction can tell that what it read was undone.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

struct sqlite3;

namespace Dbb {

inline constexpr int kDbProgressSteps = 1000;

struct DbConnectionLife;

// The life record of a connection, made on first use; null for a null connection.
std::shared_ptr<DbConnectionLife> DbConnectionLifeOf(sqlite3* db);
// False once the connection was retired (or when there is no record).
bool DbConnectionAlive(const std::shared_ptr<DbConnectionLife>& life);
// Transactions rolled back on the connection since its record was made; any thread.
uint64_t DbRollbackCount(const std::shared_ptr<DbConnectionLife>& life);

class DbWorkerScope {
 public:
  // Registers the calling thread as a worker of the connection whose life record this is (taken
  // on the GUI thread while the connection was open); stop may be empty. An exclusive scope is
  // the one worker a DbWorkerPause leaves running: it registers, and runs on, while others wait.
  DbWorkerScope(std::shared_ptr<DbConnectionLife> life, std::function<bool()> stop, bool exclusive = false);
  ~DbWorkerScope();
  DbWorkerScope(const DbWorkerScope&) = delete;
  DbWorkerScope& operator=(const DbWorkerScope&) = delete;

  // Registered: the connection may be used until the scope ends.
  bool ok() const { return registered_; }
  // The stop test, or the connection is being retired.
  bool Stopped() const;

 private:
  std::shared_ptr<DbConnectionLife> life_;
  std::function<bool()> stop_;
  bool registered_ = false;
  bool exclusive_ = false;
  const DbWorkerScope* outer_ = nullptr;
};

// Stops every worker of db and waits until none is left, without retiring the connection: for
// its lifetime other workers that register are refused and the stop test of any that still runs
// answers true, so one exclusive worker (an import, a schema batch) has the connection alone
// while the GUI thread waits for it. Pauses nest. GUI thread.
class DbWorkerPause {
 public:
  explicit DbWorkerPause(sqlite3* db);
  ~DbWorkerPause();
  DbWorkerPause(const DbWorkerPause&) = delete;
  DbWorkerPause& operator=(const DbWorkerPause&) = delete;

 private:
  std::shared_ptr<DbConnectionLife> life_;
};

// For its lifetime every statement stepped on db also asks `watch` every kDbProgressSteps
// steps: true interrupts the statement (as does a registered worker's own stop test, which
// still applies). For a long statement of a thread that has the connection to itself (a schema
// change) to report how far it came. The module's own handler comes back at the end.
class DbProgressWatch {
 public:
  DbProgressWatch(sqlite3* db, std::function<bool()> watch);
  ~DbProgressWatch();
  DbProgressWatch(const DbProgressWatch&) = delete;
  DbProgressWatch& operator=(const DbProgressWatch&) = delete;

 private:
  sqlite3* db_;
  std::function<bool()> watch_;
};

// Puts back the progress handler this module keeps on a live connection (none on one it does not
// know), after a caller ran statements under a handler of its own.
void DbRestoreProgressHandler(sqlite3* db);

// Makes every worker of db stop, waits until none is left, and marks the connection retired.
// Safe to call more than once and for a connection that never had workers.
void DbRetireConnection(sqlite3* db);

}  // namespace Dbb
