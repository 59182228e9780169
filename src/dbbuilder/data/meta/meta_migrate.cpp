// Metadata migrations (see meta_migrate.h).
#include "dbbuilder/data/meta/meta_migrate.h"

#include <sqlite3.h>

#include "core/files/file_op_error.h"
#include "core/text/number_text.h"
#include "core/text/text_case.h"
#include "core/text/text_utf.h"
#include "dbbuilder/data/last_error_text.h"
#include "dbbuilder/data/meta/meta_schema.h"
#include "dbbuilder/data/sql/db_access.h"
#include "dbbuilder/data/sql/db_open.h"
#include "dbbuilder/data/sql/db_workers.h"

namespace Dbb {

namespace {

// Brings the metadata tables of an open database up to the current schema version, one version at
// a time. DBB_MigrateMetadata is the way in: it reads user_version, settles current and newer
// files at once, refuses files it must not touch, makes the backup and then runs the steps that
// are still due. The steps for versions 2 and 3 share AddColumnsStep, which skips columns that
// exist, so they also work on tables created with the full schema. The steps open no transaction
// themselves and rely on their caller to undo a half-finished one. Every failure leaves its text
// in the shared last error, while the result code gives its kind.
LastErrorText g_lastError;

struct AddedColumn {
  const char16_t* name;
  const char16_t* sql;
};

// Adds the missing columns of one table, then stamps the version in _dbb_meta and the header.
bool AddColumnsStep(sqlite3* db, const std::u16string& table, std::initializer_list<AddedColumn> columns,
                    int64_t version) {
  for (const AddedColumn& c : columns) {
    // Skipping a column that exists keeps the step repeatable: SQLite's ADD COLUMN has no IF NOT
    // EXISTS and fails on a duplicate name.
    if (DBB_TableHasColumn(db, table, c.name)) continue;
    if (DbExec(db, c.sql) != SQLITE_OK) {
      DBB_Migrate_SetLastError(u"Failed to add " + std::u16string(c.name) + u" to " + table + u": " +
                               DbErrorMessage(db));
      return false;
    }
  }
  const std::u16string v = FormatIntU16(version);
  sqlite3_stmt* stmt = nullptr;
  // There is no WHERE because _dbb_meta holds a single row. schema_version is its primary key, so
  // the version is changed in place and the row keeps its file_uuid and created_at.
  if (DbPrepare(db, u"UPDATE _dbb_meta SET schema_version = ?, modified_at = ?;", &stmt) == SQLITE_OK) {
    DbBindInt(stmt, 1, version);
    DbBindText(stmt, 2, NowTimestamp());
    const int rc = DbStep(stmt);
    DbFinalize(stmt);
    if (rc != SQLITE_DONE) {
      DBB_Migrate_SetLastError(u"Failed to update _dbb_meta schema_version to " + v + u": " + DbErrorMessage(db));
      return false;
    }
  } else {
    DbFinalize(stmt);
  }
  if (DbExec(db, u"PRAGMA user_version = " + v + u";") != SQLITE_OK) {
    DBB_Migrate_SetLastError(u"Failed to set user_version to " + v + u": " + DbErrorMessage(db));
    return false;
  }
  return true;
}

}  // namespace

std::u16string DBB_Migrate_GetLastError() { return g_lastError.Get(); }

void DBB_Migrate_SetLastError(const std::u16string& text) {
  g_lastError.Set(text);
}

bool DBB_TableHasColumn(sqlite3* db, const std::u16string& table, const std::u16string& column) {
  sqlite3_stmt* stmt = nullptr;
  bool found = false;
  if (DbPrepare(db, u"PRAGMA table_info(" + QuoteSqlIdent(table) + u");", &stmt) == SQLITE_OK) {
    const std::u16string wanted = Utf16ToLower(column);
    while (!found && DbStep(stmt) == SQLITE_ROW) found = Utf16ToLower(DbColumnText(stmt, 1)) == wanted;
  }
  DbFinalize(stmt);
  return found;
}

// CreateDbbSchema builds the tables in their newest form and stamps version 3, so this step sets
// user_version back to 1 for the ladder to go on. On a new file the next two steps then find every
// column present and just stamp 2 and 3.
bool DBB_MigrateToV1(sqlite3* db) {
  if (!CreateDbbSchema(db, u"1.0.0")) {
    DBB_Migrate_SetLastError(u"Failed to initialize metadata tables for v1: " + DBB_Meta_GetLastError());
    return false;
  }
  if (DbExec(db, u"PRAGMA user_version = 1;") != SQLITE_OK) {
    DBB_Migrate_SetLastError(u"Failed to set user_version to 1: " + DbErrorMessage(db));
    return false;
  }
  return true;
}

// Each added column is NOT NULL with a default because SQLite refuses to add a NOT NULL column
// without one. Existing tables therefore start with serial 1, no prefix and an increment of 1.
bool DBB_MigrateToV2(sqlite3* db) {
  return AddColumnsStep(
      db, u"_dbb_tables",
      {{u"serial_next", u"ALTER TABLE _dbb_tables ADD COLUMN serial_next INTEGER NOT NULL DEFAULT 1;"},
       {u"serial_prefix", u"ALTER TABLE _dbb_tables ADD COLUMN serial_prefix TEXT NOT NULL DEFAULT '';"},
       {u"serial_increment", u"ALTER TABLE _dbb_tables ADD COLUMN serial_increment INTEGER NOT NULL DEFAULT 1;"}},
      2);
}

bool DBB_MigrateToV3(sqlite3* db) {
  return AddColumnsStep(
      db, u"_dbb_fields",
      {{u"calculation_expr", u"ALTER TABLE _dbb_fields ADD COLUMN calculation_expr TEXT NOT NULL DEFAULT '';"},
       {u"generation_type", u"ALTER TABLE _dbb_fields ADD COLUMN generation_type TEXT NOT NULL DEFAULT '';"},
       {u"is_cross_table_calc", u"ALTER TABLE _dbb_fields ADD COLUMN is_cross_table_calc INTEGER NOT NULL DEFAULT 0;"},
       {u"rel_id", u"ALTER TABLE _dbb_fields ADD COLUMN rel_id TEXT NOT NULL DEFAULT '';"}},
      3);
}

int DBB_MigrateMetadata(const std::u16string& path, sqlite3* db, const std::atomic<int64_t>* cancel,
                        Document_Core::BackupProgress progress, void* progressData) {
  DBB_Migrate_SetLastError(u"");
  if (!db) {
    DBB_Migrate_SetLastError(u"Database handle is null");
    return DbbMigrate_NoConnection;
  }
  const int64_t version = DbQueryInt(db, u"PRAGMA user_version;", 0);
  const std::u16string v = FormatIntU16(version);
  if (version > kDbbSchemaVersion) {
    DBB_Migrate_SetLastError(u"This database was created by a newer version (version " + v + u" > " +
                             FormatIntU16(kDbbSchemaVersion) + u"). Opening read-write is refused.");
    return DbbMigrate_Newer;
  }
  // This comes before the read-only test, so a file that is up to date gives Ok even on a
  // read-only connection, with no check or backup made.
  if (version == kDbbSchemaVersion) return DbbMigrate_Ok;
  if (DbIsReadOnly(db, u"main")) {
    DBB_Migrate_SetLastError(u"The database is open read-only, so its metadata cannot be upgraded from version " + v +
                             u" to " + FormatIntU16(kDbbSchemaVersion) + u".");
    return DbbMigrate_StepFailed;
  }
  // Metadata that is not a table could run any query (a view over an endless recursion, say):
  // refused before anything is copied or locked.
  const std::u16string notATable = DbbMetaObjectNotATable(db);
  if (!notATable.empty()) {
    DBB_Migrate_SetLastError(u"The DB Builder metadata of this file is not made of tables (" + notATable +
                             u"), so it was not upgraded.");
    return DbbMigrate_StepFailed;
  }
  // A damaged file is refused before anything is copied or changed.
  {
    sqlite3_stmt* check = nullptr;
    std::u16string answer;
    // A sound file answers with the single row "ok", so the first row decides. If the check cannot
    // be prepared or gives no row, the connection's error text takes its place and, not being
    // "ok", refuses the file as well.
    if (DbPrepare(db, u"PRAGMA quick_check;", &check) == SQLITE_OK && DbStep(check) == SQLITE_ROW)
      answer = DbColumnText(check, 0);
    else
      answer = DbErrorMessage(db);
    DbFinalize(check);
    if (answer != u"ok") {
      DBB_Migrate_SetLastError(u"The database file is damaged, so its metadata was not upgraded: " + answer);
      return DbbMigrate_StepFailed;
    }
  }
  // A path that names no existing file is treated like an empty one: the migration goes on without
  // a backup. For version 1, "a.db" is copied to "a.db.pre-migration-v1.bak".
  if (!path.empty() && IsExistingFile(path)) {
    const std::string source = Utf16ToUtf8(path);
    if (!Document_Core::BackupFileWithWal(source, source + ".pre-migration-v" + Utf16ToUtf8(v) + ".bak", db, cancel,
                                          progress, progressData)) {
      DBB_Migrate_SetLastError(u"Pre-migration backup failed: " + Utf8ToUtf16(Document_Core::GetLastFileOpError()));
      return DbbMigrate_BackupFailed;
    }
  }
  // Every step below is small; a budget of virtual-machine steps ends one that is not.
  struct StepBudget {
    sqlite3* db;
    int64_t calls = 0;
    explicit StepBudget(sqlite3* d) : db(d) {
      // SQLite calls the handler about every 10000 virtual-machine instructions, and a nonzero
      // return interrupts the running statement. The 10001st call is the first to return 1, so all
      // steps together get roughly 100 million instructions. The handler keeps a pointer to this
      // object, which must therefore stay where it is until the destructor runs.
      sqlite3_progress_handler(db, 10000, [](void* self) { return ++static_cast<StepBudget*>(self)->calls > 10000 ? 1 : 0; },
                               this);
    }
    // A connection has one progress handler, so the one set above displaced any earlier one; this
    // puts the connection's usual handler back on every way out.
    ~StepBudget() { DbRestoreProgressHandler(db); }
  } budget(db);
  const DbTriggersOff ownWrites(db);
  // IMMEDIATE takes the write lock here, so a competing writer makes the migration fail before the
  // first step and not halfway through.
  if (DbBeginImmediate(db) != SQLITE_OK) {
    DBB_Migrate_SetLastError(u"Failed to begin migration transaction: " + DbErrorMessage(db));
    return DbbMigrate_StepFailed;
  }
  bool ok = true;
  // Each test uses the version read at the start, so the steps run in rising order from there: a
  // file at version 1 skips the first and runs the second and third.
  if (ok && version < 1) ok = DBB_MigrateToV1(db);
  if (ok && version < 2) ok = DBB_MigrateToV2(db);
  if (ok && version < 3) ok = DBB_MigrateToV3(db);
  if (!ok) {
    // Table changes and user_version are both part of the transaction in SQLite, so this takes
    // back columns and stamps together. The failed step has already set the error text.
    DbRollback(db);
    return DbbMigrate_StepFailed;
  }
  if (DbCommit(db) != SQLITE_OK) {
    DBB_Migrate_SetLastError(u"Failed to commit migration transaction: " + DbErrorMessage(db));
    // A commit that fails, on a busy file for instance, can leave the transaction open; without
    // the rollback the connection would keep its lock. The message is read first, as the rollback
    // may replace it.
    DbRollback(db);
    return DbbMigrate_StepFailed;
  }
  return DbbMigrate_Ok;
}

}  // namespace Dbb
