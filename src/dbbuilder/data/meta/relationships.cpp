// Relationships (see relationships.h).
#include "dbbuilder/data/meta/relationships.h"

#include <sqlite3.h>

#include <unordered_map>

#include "core/text/ascii_text.h"
#include "dbbuilder/data/last_error_text.h"
#include "dbbuilder/data/meta/meta_schema.h"
#include "dbbuilder/data/meta/schema_introspection.h"
#include "dbbuilder/data/sql/db_access.h"
#include "dbbuilder/data/sql/db_statement.h"

namespace Dbb {

namespace {

LastErrorText g_lastError;

void SetError(const std::u16string& text) {
  g_lastError.Set(text);
}

const char16_t kSelectRelationships[] =
    u"SELECT r.rel_id, r.from_table, r.from_field_id, r.to_table, r.to_field_id, r.cardinality, r.cascade_delete, "
    u"r.portal_defaults_json, COALESCE(ff.column_name, ''), COALESCE(tf.column_name, '') FROM _dbb_relationships r "
    u"LEFT JOIN _dbb_fields ff ON r.from_field_id = ff.field_id LEFT JOIN _dbb_fields tf ON r.to_field_id = "
    u"tf.field_id";

DbbRelationship ReadRelationship(sqlite3_stmt* s) {
  DbbRelationship r;
  r.rel_id = DbColumnText(s, 0);
  r.from_table = DbColumnText(s, 1);
  r.from_field_id = DbColumnText(s, 2);
  r.to_table = DbColumnText(s, 3);
  r.to_field_id = DbColumnText(s, 4);
  r.cardinality = DbColumnText(s, 5);
  r.cascade_delete = DbColumnInt(s, 6);
  r.portal_defaults_json = DbColumnText(s, 7);
  r.from_column = DbColumnText(s, 8);
  r.to_column = DbColumnText(s, 9);
  return r;
}

// The actions of the first foreign key of from_table that matches the relationship; fills the
// column names the metadata no longer knows.
void AddForeignKeyActions(sqlite3* db, DbbRelationship& r) {
  std::vector<DbbForeignKeyInfo> fks;
  DBB_LoadForeignKeys(db, r.from_table, fks);
  for (const DbbForeignKeyInfo& fk : fks) {
    if (!AsciiEqualIgnoreCase(fk.table, r.to_table)) continue;
    if (!r.from_column.empty() && !AsciiEqualIgnoreCase(fk.from, r.from_column)) continue;
    r.on_delete = fk.on_delete;
    r.on_update = fk.on_update;
    if (r.from_column.empty()) r.from_column = fk.from;
    if (r.to_column.empty()) r.to_column = fk.to;
    return;
  }
}

struct RelationshipKey {
  std::u16string fromTable, fromId, toTable, toId;
};

// The field ids of the columns as one pass over the field rows finds them (a column's first row
// gives its id, as DBB_FindFieldIdForColumn's lookup does), instead of one search per column; a
// column with no row gets one from DBB_GetFieldIdForColumn, which stores it.
class FieldIds {
 public:
  explicit FieldIds(sqlite3* db) : db_(db) {
    DbStatement rows(db, u"SELECT table_name, column_name, field_id FROM _dbb_fields ORDER BY rowid;");
    while (rows.Row())
      ids_.try_emplace(Key(DbColumnText(rows.get(), 0), DbColumnText(rows.get(), 1)), DbColumnText(rows.get(), 2));
  }
  std::u16string Get(const std::u16string& table, const std::u16string& column) {
    std::u16string key = Key(table, column);
    if (const auto it = ids_.find(key); it != ids_.end()) return it->second;
    std::u16string id = DBB_GetFieldIdForColumn(db_, table, column);
    if (!id.empty()) ids_.emplace(std::move(key), id);
    return id;
  }

 private:
  // SQLite's NOCASE folds ASCII letters only, as AsciiUpperCopy does.
  static std::u16string Key(const std::u16string& table, const std::u16string& column) {
    return AsciiUpperCopy(table) + u'\0' + AsciiUpperCopy(column);
  }
  sqlite3* db_;
  std::unordered_map<std::u16string, std::u16string> ids_;
};

// Undoes the sync's writes and reports why.
bool FailSync(sqlite3* db, const std::u16string& message) {
  DbExec(db, u"ROLLBACK TO sync_relationships;");
  DbExec(db, u"RELEASE sync_relationships;");
  SetError(u"Failed to sync relationships: " + message);
  return false;
}

}  // namespace

std::u16string DBB_Relationships_GetLastError() { return g_lastError.Get(); }

bool LoadRelationships(sqlite3* db, std::vector<DbbRelationship>& out) {
  out.clear();
  if (!db) return false;
  {
    DbStatement s(db, std::u16string(kSelectRelationships) + u" ORDER BY r.from_table, r.to_table;");
    if (!s.ok()) {
      SetError(u"Failed to load relationships: " + s.error());
      return false;
    }
    while (s.Row()) out.push_back(ReadRelationship(s.get()));
  }
  for (DbbRelationship& r : out) AddForeignKeyActions(db, r);
  return true;
}

bool LoadRelationshipById(sqlite3* db, const std::u16string& relId, DbbRelationship* out) {
  if (!db || relId.empty() || !out) return false;
  {
    DbStatement s(db, std::u16string(kSelectRelationships) + u" WHERE r.rel_id = ?;", {relId});
    if (!s.ok()) {
      SetError(u"Failed to load relationship by ID: " + s.error());
      return false;
    }
    if (!s.Row()) return false;
    *out = ReadRelationship(s.get());
  }
  AddForeignKeyActions(db, *out);
  return true;
}

std::u16string RelationshipCardinality(sqlite3* db, const std::u16string& fromTable, const std::u16string& fromColumn,
                                       const std::u16string& toTable, const std::u16string& toColumn) {
  if (!db || fromTable.empty() || fromColumn.empty() || toTable.empty() || toColumn.empty()) return u"1:M";
  return DBB_IsKeyOrUniqueColumn(db, fromTable, fromColumn) ? u"1:1" : u"1:M";
}

bool SyncFromSchema(sqlite3* db) {
  SetError(u"");
  if (!db) {
    SetError(u"Null database pointer passed to SyncFromSchema");
    return false;
  }
  std::u16string message;
  if (DbExecReport(db, DbbMetaTableSql(u"_dbb_relationships"), &message) != SQLITE_OK) {
    SetError(u"Failed to ensure _dbb_relationships table: " + message);
    return false;
  }
  std::vector<std::u16string> tables;
  {
    DbStatement list(db,
                     u"SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%' AND "
                     u"substr(name, 1, 5) <> '_dbb_' ORDER BY name;");
    if (!list.ok()) {
      SetError(u"Failed to list user tables: " + list.error());
      return false;
    }
    while (list.Row()) tables.push_back(DbColumnText(list.get(), 0));
    if (list.code() != 0) {
      SetError(u"Failed to list user tables: " + list.error());
      return false;
    }
  }
  if (DbExecReport(db, u"SAVEPOINT sync_relationships;", &message) != SQLITE_OK) {
    SetError(u"Failed to start savepoint for sync: " + message);
    return false;
  }

  std::vector<RelationshipKey> keys;
  FieldIds fieldIds(db);
  for (const std::u16string& table : tables) {
    std::vector<DbbForeignKeyInfo> fks;
    DBB_LoadForeignKeys(db, table, fks);
    for (const DbbForeignKeyInfo& fk : fks) {
      if (fk.from.empty() || fk.table.empty() || fk.to.empty()) continue;
      std::u16string fromId, toId;
      {
        DbLock lock(db);  // the message of a failed insert stays the one read here
        fromId = fieldIds.Get(table, fk.from);
        if (!fromId.empty()) toId = fieldIds.Get(fk.table, fk.to);
        if (toId.empty()) return FailSync(db, DbErrorMessage(db));
      }
      const std::u16string cardinality = RelationshipCardinality(db, table, fk.from, fk.table, fk.to);
      const int64_t cascade = AsciiUpperCopy(TrimBlanks(fk.on_delete)) == u"CASCADE" ? 1 : 0;
      keys.push_back({table, fromId, fk.table, toId});

      std::u16string existing;
      bool current = false;  // the row already says what the key says: nothing to write
      {
        DbStatement find(db,
                         u"SELECT rel_id, cardinality IS ?5 AND cascade_delete IS ?6 FROM _dbb_relationships WHERE "
                         u"from_table = ?1 AND from_field_id = ?2 AND to_table = ?3 AND to_field_id = ?4;",
                         {table, fromId, fk.table, toId, cardinality});
        DbBindInt(find.get(), 6, cascade);
        if (find.Row()) {
          existing = DbColumnText(find.get(), 0);
          current = DbColumnInt(find.get(), 1) != 0;
        }
        if (find.code() != 0) return FailSync(db, find.error());
      }
      if (current) continue;
      if (!existing.empty()) {
        DbStatement update(db, u"UPDATE _dbb_relationships SET cardinality = ?, cascade_delete = ? WHERE rel_id = ?;",
                           {cardinality});
        DbBindInt(update.get(), 2, cascade);
        DbBindText(update.get(), 3, existing);
        if (!update.Run()) return FailSync(db, update.error());
      } else {
        DbStatement insert(db,
                           u"INSERT INTO _dbb_relationships (rel_id, from_table, from_field_id, to_table, to_field_id, "
                           u"cardinality, cascade_delete, portal_defaults_json) VALUES (?, ?, ?, ?, ?, ?, ?, '{}');",
                           {u"rel_" + NewUuid(), table, fromId, fk.table, toId, cardinality});
        DbBindInt(insert.get(), 7, cascade);
        if (!insert.Run()) return FailSync(db, insert.error());
      }
    }
  }

  std::vector<std::u16string> unbacked;
  {
    DbStatement rows(db, u"SELECT rel_id, from_table, from_field_id, to_table, to_field_id FROM _dbb_relationships;");
    while (rows.Row()) {
      sqlite3_stmt* s = rows.get();
      const RelationshipKey row{DbColumnText(s, 1), DbColumnText(s, 2), DbColumnText(s, 3), DbColumnText(s, 4)};
      bool backed = false;
      for (const RelationshipKey& k : keys)
        backed = backed || (k.fromTable == row.fromTable && k.fromId == row.fromId && k.toTable == row.toTable &&
                            k.toId == row.toId);
      if (!backed) unbacked.push_back(DbColumnText(s, 0));
    }
    if (rows.code() != 0) return FailSync(db, rows.error());
  }
  for (const std::u16string& id : unbacked) {
    DbStatement del(db, u"DELETE FROM _dbb_relationships WHERE rel_id = ?;", {id});
    if (!del.Run()) return FailSync(db, del.error());
  }
  if (DbExecReport(db, u"RELEASE sync_relationships;", &message) != SQLITE_OK) return FailSync(db, message);
  return true;
}

}  // namespace Dbb
