// The road of a schema change: backup, foreign keys off, one transaction, checks, commit.
#include "dbbuilder/data/schema/change_road.h"

#include <sys/stat.h>

#include <atomic>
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
  if (!backupPath.empty() && !source.empty() && stat(source.c_str(), &st) == 0) {
    SchemaStep("backup");
    if (!Document_Core::BackupFileWithWal(source, backupPath, db, nullptr, nullptr, nullptr)) {
      *error = u"Pre-alter batch backup failed: " + Utf8ToUtf16(Document_Core::GetLastFileOpError());
      return false;
    }
  }
  const int64_t foreignKeysBefore = DbQueryInt(db, u"PRAGMA foreign_keys;", 0);
  const int64_t cacheBefore = DbQueryInt(db, u"PRAGMA cache_size;", -2000);
  SchemaStep("foreign_keys_off");
  std::u16string message;
  if (DbExecSingle(db, u"PRAGMA foreign_keys = OFF;", &message) != kDbOk ||
      DbQueryInt(db, u"PRAGMA foreign_keys;", -1) != 0) {
    *error = u"Failed to disable foreign keys: " + (message.empty() ? u"the setting did not change" : message);
    return false;
  }
  auto restore = [&] {
    DbExecSingle(db, u"PRAGMA cache_size = " + FormatIntU16(cacheBefore) + u";", nullptr);
    if (foreignKeysBefore) DbExecSingle(db, u"PRAGMA foreign_keys = ON;", nullptr);
  };
  // A rebuilt table's pages stay in the cache until the commit instead of spilling to the log
  // mid-copy (128 MiB for the change only; the connection's own size comes back with the keys).
  DbExecSingle(db, u"PRAGMA cache_size = -131072;", nullptr);
  SchemaStep("begin");
  if (DbBeginImmediate(db) != kDbOk) {
    *error = u"Failed to begin transaction: " + DbErrorMessage(db);
    restore();
    return false;
  }
  auto fail = [&](const std::u16string& text) {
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
