// Schema change batches: validation, grouping, in-place statements and rebuilds on one road.
#include "dbbuilder/data/schema/alter_batch.h"

#include "core/text/ascii_text.h"
#include "core/text/text_utf.h"
#include "dbbuilder/data/schema/change_road.h"
#include "dbbuilder/data/schema/create_text.h"
#include "dbbuilder/data/schema/field_metadata.h"
#include "dbbuilder/data/schema/table_rebuild.h"
#include "dbbuilder/data/schema/target_ddl.h"
#include "dbbuilder/data/sql/db_access.h"
#include "dbbuilder/data/sql/db_statement.h"

namespace Dbb {

namespace {

// One table's share of a batch: the table as its first operation spells it, and its operations in
// batch order.
struct Group {
  std::u16string table;
  std::vector<DbbAlterOp> ops;
};

// Splits the batch by table without regard to ASCII letter case, tables in order of first
// appearance. Operations on "Orders", "items" and "ORDERS" give two groups: "Orders" with two
// operations, then "items" with one. An operation written under a table's new name forms a group
// of its own.
std::vector<Group> GroupByTable(const std::vector<DbbAlterOp>& ops) {
  std::vector<Group> groups;
  for (const DbbAlterOp& op : ops) {
    Group* found = nullptr;
    for (Group& g : groups)
      if (AsciiEqualIgnoreCase(g.table, op.table_name)) found = &g;
    if (!found) {
      groups.push_back({op.table_name, {}});
      // Taken after the push_back, since growing the vector may move the groups.
      found = &groups.back();
    }
    found->ops.push_back(op);
  }
  return groups;
}

// The leading space lets the result follow the column name directly. Only the exact names listed
// are mapped; everything else becomes TEXT, an empty type and VARCHAR(20) included.
std::u16string InPlaceType(const std::u16string& type) {
  const std::u16string t = AlterTypeName(type);
  if (t == u"INTEGER" || t == u"INT") return u" INTEGER";
  if (t == u"REAL" || t == u"FLOAT" || t == u"DOUBLE") return u" REAL";
  if (t == u"BLOB") return u" BLOB";
  return u" TEXT";
}

bool RunDdl(sqlite3* db, const std::u16string& sql, std::u16string* error) {
  std::u16string message;
  if (DbExecSingle(db, sql, &message) == kDbOk) return true;
  *error = u"ALTER statement failed: " + message + u" [SQL: " + sql + u"]";
  return false;
}

bool InPlace(sqlite3* db, const std::u16string& table, const std::vector<DbbAlterOp>& ops, std::u16string* error) {
  std::u16string current = table;
  for (const DbbAlterOp& op : ops) {
    const std::u16string k = AlterOpKind(op);
    const std::u16string t = QuoteSqlIdent(current), c = QuoteSqlIdent(op.column_name);
    std::u16string sql;
    if (k == u"add_column") {
      sql = u"ALTER TABLE " + t + u" ADD COLUMN " + c + InPlaceType(op.column_type);
      if (op.not_null) sql += u" NOT NULL";
      if (op.has_default) sql += u" DEFAULT " + op.default_sql;
      if (!op.check_expr.empty()) sql += u" CHECK (" + op.check_expr + u")";
      sql += u";";
    } else if (k == u"add_generated_column") {
      // Unlike a plain added column, a generated one keeps its declared type, upper-cased; TEXT is
      // used when none was given.
      const std::u16string type = AlterTypeName(op.column_type);
      sql = u"ALTER TABLE " + t + u" ADD COLUMN " + c + u" " + (type.empty() ? u"TEXT" : type) +
            u" GENERATED ALWAYS AS (" + op.generated_expr + u") " +
            (AlterGeneratedStored(op) ? u"STORED" : u"VIRTUAL") + u";";
    } else if (k == u"rename_column") {
      sql = u"ALTER TABLE " + t + u" RENAME COLUMN " + c + u" TO " + QuoteSqlIdent(op.new_name) + u";";
    } else if (k == u"rename_table") {
      sql = u"ALTER TABLE " + t + u" RENAME TO " + QuoteSqlIdent(op.new_name) + u";";
      // Later operations of the list must address the new name: after A is renamed to B, the next
      // statement reads ALTER TABLE B.
      current = op.new_name;
    } else if (k == u"drop_table") {
      sql = u"DROP TABLE " + t + u";";
    }
    // A kind not handled above leaves sql empty and is passed over without a statement.
    if (!sql.empty() && !RunDdl(db, sql, error)) return false;
  }
  // The metadata follows once all statements have run. Returning false makes the surrounding
  // change roll those statements back too, so schema and metadata stay in step.
  if (!DBB_Alter_SyncMetadata(db, ops)) {
    *error = u"Metadata synchronization failed: " + DBB_Alter_GetLastError();
    return false;
  }
  return true;
}

// Column renames first, with ALTER TABLE, so SQLite carries every reference to the column
// (indexes, triggers, views, CHECKs, other tables' foreign keys). The remaining operations come
// back under the names they apply to once the renames are done.
bool RenameFirst(sqlite3* db, const std::u16string& table, const std::vector<DbbAlterOp>& ops,
                 std::vector<DbbAlterOp>* rest, std::u16string* error) {
  rest->clear();
  for (const DbbAlterOp& op : ops) {
    if (AlterOpKind(op) != u"rename_column") {
      rest->push_back(op);
      continue;
    }
    bool pendingAdd = false;
    // An operation queued before the rename still names the old column, which is gone by the time
    // it runs. So set_not_null on a, then a renamed to b, leaves set_not_null on b.
    for (DbbAlterOp& earlier : *rest) {
      if (!AsciiEqualIgnoreCase(earlier.column_name, op.column_name)) continue;
      const std::u16string k = AlterOpKind(earlier);
      pendingAdd = pendingAdd || k == u"add_column" || k == u"add_generated_column";
      earlier.column_name = op.new_name;
    }
    // A column this batch adds is not in the table yet, so no statement can rename it: add x, then
    // rename x to y, simply becomes add y.
    if (!pendingAdd &&
        !RunDdl(db,
                u"ALTER TABLE " + QuoteSqlIdent(table) + u" RENAME COLUMN " + QuoteSqlIdent(op.column_name) + u" TO " +
                    QuoteSqlIdent(op.new_name) + u";",
                error))
      return false;
  }
  return true;
}

bool RebuildGroup(sqlite3* db, const std::u16string& table, const std::vector<DbbAlterOp>& ops, int action,
                  std::vector<std::u16string>* notices, std::u16string* error) {
  std::vector<DbbAlterOp> rest;
  if (!RenameFirst(db, table, ops, &rest, error)) return false;
  // The table's name as the schema spells it: the batch may spell it in another letter case.
  std::u16string created, name;
  {
    // Read after the renames, so that the CREATE text already has the new column names that rest
    // uses.
    DbStatement q(db, u"SELECT sql, name FROM sqlite_master WHERE type = 'table' AND name = ? COLLATE NOCASE;",
                  {table});
    if (!q.Row()) {
      *error = u"Table rebuild failed: no such table: " + table;
      return false;
    }
    created = DbColumnText(q.get(), 0);
    name = DbColumnText(q.get(), 1);
  }
  CreateTableParts parts;
  std::u16string why;
  if (!ParseCreateTable(created, &parts, &why)) {
    *error = u"Table rebuild failed: " + why;
    return false;
  }
  std::vector<DbbRebuildColumn> map;
  // Empty text means that the target could not be built, with the reason in why.
  const std::u16string ddl = DBB_Alter_BuildTargetDdl(name, parts, rest, &map, &why);
  if (ddl.empty()) {
    *error = u"Table rebuild failed: " + why;
    return false;
  }
  if (!DBB_RebuildTable(db, u"", name, ddl, map, action, notices)) {
    *error = u"Table rebuild failed: " + DBB_Rebuild_GetLastError();
    return false;
  }
  // The metadata gets the full list, because rest no longer holds the renames.
  if (!DBB_Alter_SyncMetadata(db, ops)) {
    *error = u"Metadata synchronization failed after rebuild: " + DBB_Alter_GetLastError();
    return false;
  }
  return true;
}

// An empty path gives an empty name, which the change takes as no backup. "a.db" with table "x/y"
// gives "a.db.pre-alter-x%2Fy.bak".
std::string BackupFor(const std::u16string& dbPath, const std::u16string& table) {
  return dbPath.empty() ? std::string() : BackupNameForTable(Utf16ToUtf8(dbPath), ".pre-alter-", table);
}

}  // namespace

// With no transaction open this is a whole schema change with its backup. Inside one it runs in a
// savepoint, makes no backup and needs foreign keys already off.
int DBB_Alter_ApplyInPlace(sqlite3* db, const std::u16string& dbPath, const std::u16string& table,
                           const std::vector<DbbAlterOp>& ops) {
  DBB_Alter_SetLastError(u"");
  if (!db) return 0;
  std::u16string error;
  if (RunSchemaWork(db, BackupFor(dbPath, table), [&](std::u16string* e) { return InPlace(db, table, ops, e); },
                    &error))
    return 1;
  DBB_Alter_SetLastError(error);
  return 0;
}

int DBB_Alter_RebuildForBatch(sqlite3* db, const std::u16string& dbPath, const std::u16string& table,
                              const std::vector<DbbAlterOp>& ops, int conversionAction,
                              std::vector<std::u16string>* notices) {
  DBB_Alter_SetLastError(u"");
  if (!db) return 0;
  std::u16string error;
  const std::string backup =
      dbPath.empty() ? std::string() : BackupNameForTable(Utf16ToUtf8(dbPath), ".pre-rebuild-", table);
  if (RunSchemaWork(db, backup,
                    [&](std::u16string* e) { return RebuildGroup(db, table, ops, conversionAction, notices, e); },
                    &error))
    return 1;
  DBB_Alter_SetLastError(error);
  return 0;
}

int DBB_ApplyAlterBatch(sqlite3* db, const std::u16string& dbPath, const std::vector<DbbAlterOp>& ops,
                        int conversionAction, std::vector<std::u16string>* touchedTables,
                        std::vector<std::u16string>* notices) {
  DBB_Alter_SetLastError(u"");
  // An empty batch succeeds even without a handle and leaves touchedTables as it was.
  if (ops.empty()) return 1;
  if (!db) {
    DBB_Alter_SetLastError(u"Database handle is null");
    return 0;
  }
  if (!DBB_Alter_CheckTypeNames(ops)) return 0;
  // The checks read columns through the loader, which records missing field ids: undone here,
  // so that a refused batch leaves the file as it was.
  const bool inTransaction = DbInTransaction(db);
  // Outside a transaction SAVEPOINT opens one; a caller's own transaction is left alone, and
  // RunSchemaChange refuses it further down.
  if (!inTransaction) DbExecSingle(db, u"SAVEPOINT dbb_validate;", nullptr);
  const bool valid = DBB_Alter_ValidateForeignKeys(db, ops) && DBB_Alter_CheckGeneratedDependencies(db, ops);
  if (!inTransaction) {
    DbExecSingle(db, u"ROLLBACK TO dbb_validate;", nullptr);
    // ROLLBACK TO undoes the writes but keeps the savepoint open. The release ends the
    // transaction, without which RunSchemaChange would refuse to start.
    DbExecSingle(db, u"RELEASE dbb_validate;", nullptr);
  }
  if (!valid) return 0;
  SchemaStep("validated");
  const std::vector<Group> groups = GroupByTable(ops);
  // Collected here and handed to the caller only after the commit, so a failed batch leaves the
  // caller's list untouched.
  std::vector<std::u16string> found;
  auto work = [&](std::u16string* error) {
    for (const Group& g : groups) {
      std::vector<DbbColumnInfo> columns;
      // The change writes anyway: the table's columns get their field rows here, not when read.
      if (DBB_LoadTableColumns(db, g.table, columns)) DBB_EnsureFieldIds(db, g.table, columns);
      // Decided for the group as a whole: one operation that needs a rebuild takes the others of
      // its table along. The columns are read inside the transaction, after the earlier groups
      // have run.
      const bool rebuild = DBB_Alter_NeedsRebuild(g.ops, columns) != 0;
      if (!(rebuild ? RebuildGroup(db, g.table, g.ops, conversionAction, &found, error)
                    : InPlace(db, g.table, g.ops, error)))
        return false;
      SchemaStep("group_done");
    }
    return true;
  };
  std::u16string error;
  const std::string backup = dbPath.empty() ? std::string() : Utf16ToUtf8(dbPath) + ".pre-alter-batch.bak";
  if (!RunSchemaChange(db, backup, work, &error)) {
    DBB_Alter_SetLastError(error);
    return 0;
  }
  if (notices) *notices = found;
  if (touchedTables) {
    touchedTables->clear();
    // These are the names the batch used, so a renamed table is listed under its old name.
    for (const Group& g : groups) touchedTables->push_back(g.table);
  }
  return 1;
}

}  // namespace Dbb
