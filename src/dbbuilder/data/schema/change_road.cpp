// The road of a schema change: backup, foreign keys off, one transaction, checks, commit.
#include "dbbuilder/data/schema/change_road.h"

#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "core/document/io/file_backup.h"
#include "core/files/file_op_error.h"
#include "core/text/number_text.h"
#include "core/text/text_utf.h"
#include "dbbuilder/data/maint/maintenance.h"
#include "dbbuilder/data/sql/db_access.h"
#include "dbbuilder/data/sql/db_statement.h"

namespace Dbb {

namespace {

std::atomic<SchemaStepHook> g_hook{nullptr};

}  // namespace

void SetSchemaStepHookForTest(SchemaStepHook hook) { g_hook.store(hook); }

void SchemaStep(const char* step) {
  if (SchemaStepHook hook = g_hook.load()) hook(step);
}

std::string BackupNameForTable(const std::string& dbPath, const char* infix, const std::u16string& table) {
  std::string name = dbPath + infix;
  for (char c : Utf16ToUtf8(table)) {
    if (c == '/') name += "%2F";
    else if (c == '%') name += "%25";
    else name += c;
  }
  return name + ".bak";
}

namespace {

// The backup of the state a change starts from, taken on a thread of its own while the change
// runs: the change holds the write lock from its BEGIN, so what the copy's own read transaction
// sees is exactly that state (the log included), and nothing the change writes before its commit
// is visible to it. The commit waits for the copy: no change is ever committed without its
// backup on disk.
class ParallelBackup {
 public:
  void Start(const std::string& source, const std::string& backup) {
    thread_ = std::thread([this, source, backup] {
      if (!Document_Core::BackupCommittedState(source, backup, &stop_)) error_ = Document_Core::GetLastFileOpError();
      done_.store(true);
    });
  }
  // Waits for the copy; a set cancel flag of the running change stops it. False with the reason
  // when there is no whole backup.
  bool Finish(const std::atomic<int>* cancel, std::string* error) {
    if (!thread_.joinable()) return true;
    while (!done_.load()) {
      if (cancel && cancel->load()) stop_.store(1);
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    thread_.join();
    *error = error_;
    return error_.empty();
  }
  // Stops the copy (the change was canceled) and waits for it; the unfinished copy is removed.
  void Abandon() {
    stop_.store(1);
    if (thread_.joinable()) thread_.join();
  }
  ~ParallelBackup() { Abandon(); }

 private:
  std::thread thread_;
  std::atomic<int64_t> stop_{0};
  std::atomic<bool> done_{false};
  std::string error_;  // written by the thread before done_, read after it
};

bool LogMode(sqlite3* db) {
  std::u16string mode;
  DbStatement q(db, u"PRAGMA journal_mode;");
  if (q.Row()) mode = DbColumnText(q.get(), 0);
  return mode == u"wal";
}

}  // namespace

bool RunSchemaChange(sqlite3* db, const std::string& backupPath, const std::function<bool(std::u16string*)>& work,
                     std::u16string* error) {
  if (!db) {
    *error = u"Database handle is null";
    return false;
  }
  if (DbInTransaction(db)) {
    *error = u"A schema change cannot start while a transaction is open.";
    return false;
  }
  struct stat st {};
  const std::string source = Utf16ToUtf8(DbFileName(db, u"main"));
  const bool backingUp = !backupPath.empty() && !source.empty() && stat(source.c_str(), &st) == 0;
  // In a write-ahead log the backup runs beside the change; otherwise (a reader would hold back
  // the change's writes) it is made first.
  const bool backupBeside = backingUp && LogMode(db);
  if (backingUp) {
    SchemaStep("backup");
    const auto failed = [&] {
      *error = u"Pre-alter batch backup failed: " + Utf8ToUtf16(Document_Core::GetLastFileOpError());
      return false;
    };
    if (!backupBeside) {
      if (!Document_Core::BackupFileWithWal(source, backupPath, db, nullptr, nullptr, nullptr)) return failed();
    } else {
      // The log folded into the main file first (best effort: readers may hold it back), so the
      // change's own log starts from its beginning.
      const int rc = DbWalCheckpoint(db, 3);
      if (rc != kDbOk && rc != kDbBusy && rc != kDbLocked) {
        Document_Core::SetLastFileOpError("Failed to checkpoint the write-ahead log of " + source + ": " +
                                          Utf16ToUtf8(DbErrorMessage(db)));
        return failed();
      }
    }
  }
  const int64_t foreignKeysBefore = DbQueryInt(db, u"PRAGMA foreign_keys;", 0);
  const int64_t cacheBefore = DbQueryInt(db, u"PRAGMA cache_size;", -2000);
  const int64_t secureDeleteBefore = DbQueryInt(db, u"PRAGMA secure_delete;", 0);
  SchemaStep("foreign_keys_off");
  std::u16string message;
  if (DbExecSingle(db, u"PRAGMA foreign_keys = OFF;", &message) != kDbOk ||
      DbQueryInt(db, u"PRAGMA foreign_keys;", -1) != 0) {
    *error = u"Failed to disable foreign keys: " + (message.empty() ? u"the setting did not change" : message);
    return false;
  }
  auto restore = [&] {
    DbExecSingle(db, u"PRAGMA cache_size = " + FormatIntU16(cacheBefore) + u";", nullptr);
    DbExecSingle(db, u"PRAGMA secure_delete = " + FormatIntU16(secureDeleteBefore) + u";", nullptr);
    if (foreignKeysBefore) DbExecSingle(db, u"PRAGMA foreign_keys = ON;", nullptr);
  };
  // A rebuilt table's pages stay in the cache until the commit instead of spilling to the log
  // mid-copy (128 MiB for the change only; the connection's own size comes back with the keys).
  DbExecSingle(db, u"PRAGMA cache_size = -131072;", nullptr);
  // The pages a dropped table frees are not overwritten with zeros: that would write each of them
  // to the log and again into the file at the checkpoint, while the backup beside the file holds
  // the same content anyway.
  if (secureDeleteBefore == 1) DbExecSingle(db, u"PRAGMA secure_delete = FAST;", nullptr);
  SchemaStep("begin");
  if (DbBeginImmediate(db) != kDbOk) {
    *error = u"Failed to begin transaction: " + DbErrorMessage(db);
    restore();
    return false;
  }
  ParallelBackup backup;
  if (backupBeside) backup.Start(source, backupPath);
  // A change that fails still leaves its backup whole on disk, as one made before it would; a
  // canceled one stops the copy as well.
  auto fail = [&](const std::u16string& text) {
    SchemaChangeProgress* progress = G_SchemaChangeProgress.load();
    std::string ignored;
    if (progress && progress->cancel.load()) backup.Abandon();
    else backup.Finish(nullptr, &ignored);
    *error = text;
    DbRollback(db);
    restore();
    return false;
  };
  SchemaStep("work");
  std::u16string workError;
  if (!work(&workError)) return fail(workError);
  SchemaStep("checks");
  std::vector<std::u16string> lines;
  const int64_t found = DBB_ForeignKeyCheckReport(db, &lines);
  if (found < 0) return fail(u"Failed to check foreign keys: " + DbErrorMessage(db));
  if (found > 0 && !lines.empty()) return fail(u"Foreign key violation: " + lines.back());
  const std::u16string integrity = DBB_IntegrityCheck(db);
  if (integrity != u"ok") return fail(u"Integrity check failed: " + integrity);
  std::string backupError;
  SchemaChangeProgress* progress = G_SchemaChangeProgress.load();
  if (!backup.Finish(progress ? &progress->cancel : nullptr, &backupError)) {
    if (progress && progress->cancel.load()) return fail(kSchemaChangeCanceled);
    return fail(u"Pre-alter batch backup failed: " + Utf8ToUtf16(backupError));
  }
  SchemaStep("backed_up");
  SchemaStep("commit");
  if (DbCommit(db) != kDbOk) return fail(u"Failed to commit ALTER transaction: " + DbErrorMessage(db));
  SchemaStep("committed");
  restore();
  return true;
}

bool RunSchemaWork(sqlite3* db, const std::string& backupPath, const std::function<bool(std::u16string*)>& work,
                   std::u16string* error) {
  if (!DbInTransaction(db)) return RunSchemaChange(db, backupPath, work, error);
  if (DbQueryInt(db, u"PRAGMA foreign_keys;", -1) != 0) {
    *error = u"Failed to disable foreign keys: a transaction is open with foreign keys on";
    return false;
  }
  std::u16string message;
  if (DbExecSingle(db, u"SAVEPOINT dbb_schema_work;", &message) != kDbOk) {
    *error = u"Failed to begin the change: " + message;
    return false;
  }
  const bool ok = work(error);
  if (!ok) DbExecSingle(db, u"ROLLBACK TO dbb_schema_work;", nullptr);
  DbExecSingle(db, u"RELEASE dbb_schema_work;", nullptr);
  return ok;
}

}  // namespace Dbb
