// Workers on a shared connection (see db_workers.h).
#include "dbbuilder/data/sql/db_workers.h"

#include <sqlite3.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <unordered_map>
#include <utility>

namespace Dbb {

// Tracks which threads work on a connection and makes them leave when it is paused or closed. Each
// connection has one record in g_lives, and scopes count themselves in and out of it under its
// mutex. Pausing and retiring both raise a flag under that mutex, which bars new workers, and then
// wait on the condition until the counts allow them to go on. Meanwhile the progress handler reads
// the same flags through the thread's innermost scope and interrupts long statements.
struct DbConnectionLife {
  std::mutex mutex;
  std::condition_variable left;  // a worker left
  int workers = 0;               // under mutex
  std::atomic<bool> retiring{false};
  std::atomic<bool> retired{false};
  std::atomic<int> paused{0};    // DbWorkerPause records alive; changed under mutex
  int exclusiveWorkers = 0;      // under mutex
  std::atomic<uint64_t> rollbacks{0};
};

namespace {

std::mutex g_livesMutex;
std::unordered_map<sqlite3*, std::shared_ptr<DbConnectionLife>> g_lives;  // under g_livesMutex

// The innermost worker scope of this thread; the GUI thread has none.
thread_local const DbWorkerScope* tl_worker = nullptr;

int StopWorkerStatement(void*) { return tl_worker && tl_worker->Stopped() ? 1 : 0; }

void CountRollback(void* life) { static_cast<DbConnectionLife*>(life)->rollbacks.fetch_add(1); }

}  // namespace

std::shared_ptr<DbConnectionLife> DbConnectionLifeOf(sqlite3* db) {
  if (!db) return nullptr;
  std::lock_guard<std::mutex> guard(g_livesMutex);
  std::shared_ptr<DbConnectionLife>& life = g_lives[db];
  if (!life) {
    life = std::make_shared<DbConnectionLife>();
    sqlite3_progress_handler(db, kDbProgressSteps, StopWorkerStatement, nullptr);
    // The hook gets a raw pointer; the reference held in g_lives keeps the record alive until
    // DbRetireConnection removes the hook.
    sqlite3_rollback_hook(db, CountRollback, life.get());
  }
  return life;
}

namespace {

int WatchStatement(void* watch) {
  // A connection has a single progress handler, so this one replaces StopWorkerStatement and must
  // ask it itself.
  if (StopWorkerStatement(nullptr)) return 1;
  return (*static_cast<const std::function<bool()>*>(watch))() ? 1 : 0;
}

}  // namespace

DbProgressWatch::DbProgressWatch(sqlite3* db, std::function<bool()> watch) : db_(db), watch_(std::move(watch)) {
  // SQLite keeps the address of watch_, which holds because the object can be neither copied nor
  // moved.
  if (db_ && watch_) sqlite3_progress_handler(db_, kDbProgressSteps, WatchStatement, &watch_);
}

DbProgressWatch::~DbProgressWatch() {
  if (db_ && watch_) DbRestoreProgressHandler(db_);
}

void DbRestoreProgressHandler(sqlite3* db) {
  if (!db) return;
  std::lock_guard<std::mutex> guard(g_livesMutex);
  const bool known = g_lives.count(db) != 0;
  sqlite3_progress_handler(db, known ? kDbProgressSteps : 0, known ? StopWorkerStatement : nullptr, nullptr);
}

bool DbConnectionAlive(const std::shared_ptr<DbConnectionLife>& life) { return life && !life->retired.load(); }

uint64_t DbRollbackCount(const std::shared_ptr<DbConnectionLife>& life) { return life ? life->rollbacks.load() : 0; }

DbWorkerScope::DbWorkerScope(std::shared_ptr<DbConnectionLife> life, std::function<bool()> stop, bool exclusive)
    : life_(std::move(life)), stop_(std::move(stop)), exclusive_(exclusive) {
  if (!life_) return;
  {
    std::lock_guard<std::mutex> guard(life_->mutex);
    if (life_->retiring.load() || life_->retired.load()) return;
    // Tested under the same lock as the increment below, so a worker is either refused or already
    // counted when a pause starts to wait.
    if (!exclusive_ && life_->paused.load() > 0) return;
    ++life_->workers;
    if (exclusive_) ++life_->exclusiveWorkers;
  }
  registered_ = true;
  outer_ = tl_worker;
  tl_worker = this;
}

DbWorkerScope::~DbWorkerScope() {
  if (!registered_) return;
  tl_worker = outer_;
  std::lock_guard<std::mutex> guard(life_->mutex);
  --life_->workers;
  if (exclusive_) --life_->exclusiveWorkers;
  life_->left.notify_all();
}

// Also runs inside a statement, from the progress handler, so it reads atomics and takes no mutex;
// stop_ must not use the connection either.
bool DbWorkerScope::Stopped() const {
  if (!life_ || life_->retiring.load()) return true;
  if (!exclusive_ && life_->paused.load() > 0) return true;
  return stop_ && stop_();
}

DbWorkerPause::DbWorkerPause(sqlite3* db) : life_(DbConnectionLifeOf(db)) {
  if (!life_) return;
  std::unique_lock<std::mutex> lock(life_->mutex);
  life_->paused.fetch_add(1);  // under the mutex: no other worker registers after this
  // With two count workers and one exclusive import, workers is 3 and exclusiveWorkers 1; the wait
  // ends when workers has dropped to 1.
  life_->left.wait(lock, [&] { return life_->workers == life_->exclusiveWorkers; });
}

DbWorkerPause::~DbWorkerPause() {
  if (!life_) return;
  std::lock_guard<std::mutex> guard(life_->mutex);
  life_->paused.fetch_sub(1);
}

void DbRetireConnection(sqlite3* db) {
  if (!db) return;
  std::shared_ptr<DbConnectionLife> life;
  {
    std::lock_guard<std::mutex> guard(g_livesMutex);
    auto it = g_lives.find(db);
    if (it == g_lives.end()) return;
    life = it->second;
    // Once the entry is gone a second call returns early. The map's lock is released before the
    // wait, so other connections are not held up.
    g_lives.erase(it);
  }
  std::unique_lock<std::mutex> lock(life->mutex);
  life->retiring.store(true);  // under the mutex: no worker registers after this
  // Exclusive workers count here too. DbConnectionAlive stays true until the last one has left, as
  // retired is set only after the wait.
  life->left.wait(lock, [&] { return life->workers == 0; });
  life->retired.store(true);
  sqlite3_progress_handler(db, 0, nullptr, nullptr);
  sqlite3_rollback_hook(db, nullptr, nullptr);
}

}  // namespace Dbb
